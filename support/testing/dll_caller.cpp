/*
 * Prefixes file names with the build-time COMPANIONS_DIST folder when it is defined, and loads a
 * DLL into a LoadedDll.
 */
#include "support/testing/dll_caller.h"

namespace support::testing {

std::string dist_path(const std::string& file_name) {
#ifdef COMPANIONS_DIST
    return std::string(COMPANIONS_DIST) + "/" + file_name;
#else
    return file_name;
#endif
}

LoadedDll::LoadedDll(const std::string& path) : module_(LoadLibraryA(path.c_str())) {}

}  // namespace support::testing
