#include "thumbnail/extractor/registration.h"

#include <oleauto.h>

#include <cstring>

#include "support/win/text_encoding.h"
#include "support/win/unique_handle.h"

namespace vespari {
namespace {


#define VESPARI_CLSID "{22C88570-8419-4CD6-B37A-5350D847AAF0}"
#define VESPARI_LIBID "{4C207FB9-04D1-422A-9157-D7858EAE8D83}"
#define VESPARI_CLASS_KEY "CLSID\\" VESPARI_CLSID
// The shell's image extraction handler for a file type.
#define IMAGE_HANDLER_KEY ".dwg\\shellex\\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}"
// A 64-bit shell asks a file type's thumbnail provider first. The file type's
// keys are one for both registry views on 64-bit systems, so each build names
// only the handler it is meant for, and removes only that one.
#define THUMBNAIL_PROVIDER_KEY ".dwg\\shellex\\{E357FCCD-A995-4576-B01F-234630154E96}"
#ifdef _WIN64
#define HANDLER_KEY THUMBNAIL_PROVIDER_KEY
#else
#define HANDLER_KEY IMAGE_HANDLER_KEY
#endif
// Shells that load only approved extensions look the class up here (under
// HKEY_LOCAL_MACHINE), by a value named after it.
#define APPROVED_EXTENSIONS_KEY "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved"

constexpr RegistryRow kRows[] = {
    {"ThumbVespari.Extractor.1", nullptr, "Vespari Thumbnail Extractor Class"},
    {"ThumbVespari.Extractor.1\\CLSID", nullptr, VESPARI_CLSID},
    {"ThumbVespari.Extractor", nullptr, "Vespari Thumbnail Extractor Class"},
    {"ThumbVespari.Extractor\\CLSID", nullptr, VESPARI_CLSID},
    {"ThumbVespari.Extractor\\CurVer", nullptr, "ThumbVespari.Extractor.1"},
    {VESPARI_CLASS_KEY, nullptr, "Extractor Class"},
    {VESPARI_CLASS_KEY "\\ProgID", nullptr, "ThumbVespari.Extractor.1"},
    {VESPARI_CLASS_KEY "\\VersionIndependentProgID", nullptr, "ThumbVespari.Extractor"},
    {VESPARI_CLASS_KEY "\\Programmable", nullptr, nullptr},
    {VESPARI_CLASS_KEY "\\InprocServer32", nullptr, "%MODULE%"},
    {VESPARI_CLASS_KEY "\\InprocServer32", "ThreadingModel", "Apartment"},
    {VESPARI_CLASS_KEY "\\TypeLib", nullptr, VESPARI_LIBID},
    {HANDLER_KEY, nullptr, VESPARI_CLSID},
};

constexpr const char* kRemovedKeys[] = {
    HANDLER_KEY, VESPARI_CLASS_KEY, "ThumbVespari.Extractor", "ThumbVespari.Extractor.1",
};

constexpr const char* kParentsWhenEmpty[] = {".dwg\\shellex", ".dwg"};

// {4C207FB9-04D1-422A-9157-D7858EAE8D83}
// The type library is registered under the platform it was compiled for.
#ifdef _WIN64
constexpr SYSKIND kTypeLibraryPlatform = SYS_WIN64;
#else
constexpr SYSKIND kTypeLibraryPlatform = SYS_WIN32;
#endif
constexpr GUID kTypeLibraryId = {0x4C207FB9, 0x04D1, 0x422A, {0x91, 0x57, 0xD7, 0x85, 0x8E, 0xAE, 0x8D, 0x83}};

LSTATUS write_row(const RegistryRow& row, const std::string& module_path) {
    support::unique_hkey key;
    LSTATUS status = RegCreateKeyExA(HKEY_CLASSES_ROOT, row.key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                                     nullptr, key.put(), nullptr);
    if (status != ERROR_SUCCESS || !row.data) return status;
    const std::string data = std::string(row.data) == "%MODULE%" ? module_path : std::string(row.data);
    return RegSetValueExA(key.get(), row.value_name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>(data.size() + 1));
}

bool key_is_empty(const char* path) {
    support::unique_hkey key;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path, 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) return false;
    DWORD subkeys = 0, values = 0;
    if (RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    return subkeys == 0 && values == 0;
}

// Whether the ".dwg" handler still names this server's class (a missing
// key counts as ours: there is nothing of another product's to keep).
bool handler_is_ours() {
    support::unique_hkey key;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, HANDLER_KEY, 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS)
        return true;
    char value[64] = {};
    DWORD size = sizeof(value) - 1, type = 0;
    if (RegQueryValueExA(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    return lstrcmpiA(value, VESPARI_CLSID) == 0;
}

#ifdef _WIN64
// Writes or removes the class's value among the approved extensions, in the
// 64-bit view. The key itself belongs to the system and stays.
LSTATUS set_approval(bool approved) {
    support::unique_hkey key;
    LSTATUS status = RegCreateKeyExA(HKEY_LOCAL_MACHINE, APPROVED_EXTENSIONS_KEY, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, key.put(), nullptr);
    if (status != ERROR_SUCCESS) return status;
    if (!approved) {
        status = RegDeleteValueA(key.get(), VESPARI_CLSID);
        return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
    }
    static constexpr char kName[] = "Vespari Thumbnail Extractor Class";
    return RegSetValueExA(key.get(), VESPARI_CLSID, 0, REG_SZ, reinterpret_cast<const BYTE*>(kName), sizeof kName);
}
#endif

HRESULT register_type_library(const std::string& module_path) {
    std::wstring path = support::ansi_to_wide(module_path);
    support::com_ptr<ITypeLib> library;
    if (HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.put()); FAILED(hr)) return hr;
    return RegisterTypeLib(library.get(), path.data(), nullptr);
}

// Removes what registration wrote unless registration ran to its end, so that
// a failure on the way, reported or raised, leaves nothing half-registered.
class RegistrationRollback {
public:
    RegistrationRollback() = default;
    RegistrationRollback(const RegistrationRollback&) = delete;
    RegistrationRollback& operator=(const RegistrationRollback&) = delete;
    ~RegistrationRollback() {
        if (!kept_) unregister_server();
    }
    void Keep() { kept_ = true; }

private:
    bool kept_ = false;
};

}  // namespace

std::span<const RegistryRow> registration_rows() { return kRows; }
std::span<const char* const> removed_keys() { return kRemovedKeys; }
std::span<const char* const> parents_removed_when_empty() { return kParentsWhenEmpty; }

HRESULT register_server(const std::string& module_path) {
    if (module_path.empty()) return E_UNEXPECTED;
    RegistrationRollback rollback;
    for (const RegistryRow& row : kRows)
        if (LSTATUS status = write_row(row, module_path); status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
    if (HRESULT hr = register_type_library(module_path); FAILED(hr)) return hr;
#ifdef _WIN64
    if (LSTATUS status = set_approval(true); status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
#endif
    rollback.Keep();
    return S_OK;
}

HRESULT unregister_server() noexcept {
    HRESULT result = S_OK;
    for (const char* key : kRemovedKeys) {
        // The file type's handler may since have been given to another product.
        if (std::strcmp(key, HANDLER_KEY) == 0 && !handler_is_ours()) continue;
        const LSTATUS status = RegDeleteTreeA(HKEY_CLASSES_ROOT, key);
        // What is not there is already removed.
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) result = HRESULT_FROM_WIN32(status);
    }
    for (const char* parent : kParentsWhenEmpty)
        if (key_is_empty(parent)) RegDeleteKeyA(HKEY_CLASSES_ROOT, parent);
#ifdef _WIN64
    if (const LSTATUS status = set_approval(false); status != ERROR_SUCCESS && SUCCEEDED(result))
        result = HRESULT_FROM_WIN32(status);
#endif
    // A type library that is not registered is already removed.
    support::unique_hkey type_library_key;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "TypeLib\\" VESPARI_LIBID, 0, KEY_READ, type_library_key.put()) !=
        ERROR_SUCCESS)
        return result;
    type_library_key.reset();
    const HRESULT type_library = UnRegisterTypeLib(kTypeLibraryId, 1, 0, LANG_NEUTRAL, kTypeLibraryPlatform);
    if (FAILED(type_library) && SUCCEEDED(result)) result = type_library;
    return result;
}

}  // namespace vespari
