// The server's entry points, as COM and regsvr32 call them.
#include <windows.h>

#include "thumbnail/extractor/class_factory.h"
#include "thumbnail/extractor/module.h"
#include "thumbnail/extractor/registration.h"
#include "thumbnail/extractor/vespari_extractor.h"

namespace {
const vespari::ServedClass kServedClasses[] = {
    {&vespari::kVespariExtractorClsid, &vespari::VespariExtractor::create},
};
}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        vespari::set_module_instance(instance);
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    return vespari::get_class_object(kServedClasses, clsid, iid, object);
}

STDAPI DllCanUnloadNow() { return vespari::module_lock_count() == 0 ? S_OK : S_FALSE; }

STDAPI DllRegisterServer() {
    try {
        return vespari::register_server(vespari::module_path());
    } catch (...) {
        return E_OUTOFMEMORY;  // the module's path could not be held
    }
}

STDAPI DllUnregisterServer() { return vespari::unregister_server(); }
