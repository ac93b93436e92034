// Placeholder entry point until the plug-in lands: the host's call returns at once.
extern "C" void __cdecl SDS_EntryPoint() {}
