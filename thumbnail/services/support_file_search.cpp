#include "thumbnail/services/support_file_search.h"

#include <vector>

#include "thumbnail/vlt_common/global_search.h"

namespace vespari {
namespace {

// A 64-bit server cannot load the 32-bit library; its own build lies beside it
// under a name of its own, so that both builds can share one folder.
#ifdef _WIN64
constexpr const char* kCommonLibraryFile = "VltCommon64.dll";
#else
constexpr const char* kCommonLibraryFile = "VltCommon.dll";
#endif

}  // namespace

std::string this_module_folder() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&this_module_folder), &module);
    std::vector<char> path(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameA(module, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            std::string text(path.data(), n);
            const auto slash = text.find_last_of("\\/");
            return slash == std::string::npos ? std::string() : text.substr(0, slash);
        }
        path.resize(path.size() * 2);
    }
}

void SupportFileSearch::load() {
    loaded_ = true;
    const std::string where = folder_.empty() ? this_module_folder() : folder_;
    const std::string path = where.empty() ? std::string(kCommonLibraryFile) : where + "\\" + kCommonLibraryFile;
    // The library's own folder is searched for its imports too.
    library_.reset(LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (library_)
        find_ = reinterpret_cast<FindFunction>(
            reinterpret_cast<void*>(GetProcAddress(library_.get(), VLTCOMMON_FIND_EXPORT)));
}

std::string SupportFileSearch::find(const std::string& name) {
    if (!loaded_) load();
    if (!find_) return {};
    char result[kResultSize] = {};
    if (find_(nullptr, name.c_str(), result, kResultSize) != 5100) return {};
    result[kResultSize - 1] = '\0';
    return result;
}

}  // namespace vespari
