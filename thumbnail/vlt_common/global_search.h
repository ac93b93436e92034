// The maker's common library: the search for support files that drawing
// libraries and plug-ins share.
#pragma once

#ifdef VLTCOMMON_BUILDING
#define VLTCOMMON_API __declspec(dllexport)
#else
#define VLTCOMMON_API __declspec(dllimport)
#endif

class VLTCOMMON_API GlobalSearch {
public:
    // Results of Find.
    static constexpr int kFound = 5100;
    static constexpr int kNotFound = -5001;

    // Looks for `name` (a plain file name, or a path) in the library's own folder,
    // then in each folder listed in the "SupportFolders" value (folders separated
    // by ";") under HKEY_CURRENT_USER, then HKEY_LOCAL_MACHINE, "Software\\Tarsel\\VltCommon".
    // Writes the full path to `result` (of `result_size` bytes) and answers kFound,
    // or kNotFound when nothing matches or the path does not fit. `context` is unused.
    static int Find(void* context, const char* name, char* result, int result_size);
};

// The decorated name GetProcAddress finds Find under.
#define VLTCOMMON_FIND_EXPORT "_ZN12GlobalSearch4FindEPvPKcPci"
