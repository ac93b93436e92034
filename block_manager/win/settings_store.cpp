/*
 * Reads and writes per-user settings in the registry. Each call opens the section key anew, and
 * the key handle closes it again. Reads give the caller's fallback for a missing key, a wrong type
 * or a wrong size. Writes create the section when needed and report whether the value was stored.
 * read_insert_settings combines these calls into the insertion settings, parsing the texts as
 * numbers.
 */
#include "block_manager/win/settings_store.h"

#include <windows.h>

#include <vector>

#include "block_manager/core/setting_text.h"
#include "support/win/unique_handle.h"

namespace grimbal {
namespace {

support::unique_hkey open_section(const char* section, bool create) {
    const std::string path = std::string(kSettingsKey) + "\\" + section;
    support::unique_hkey key;
    // Only writes create the section; a read of a section that is absent leaves no empty key
    // behind.
    if (create)
        RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, key.put(), nullptr);
    else
        RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.put());
    return key;
}

}  // namespace

int read_setting_int(const char* section, const char* key, int fallback) {
    support::unique_hkey handle = open_section(section, false);
    if (!handle) return fallback;
    DWORD type = 0, value = 0, size = sizeof value;
    // A value of another type or size, such as an eight-byte number, gives the fallback rather
    // than part of a number.
    if (RegQueryValueExA(handle.get(), key, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return fallback;
    return static_cast<int>(value);
}

std::string read_setting_text(const char* section, const char* key, const std::string& fallback) {
    support::unique_hkey handle = open_section(section, false);
    if (!handle) return fallback;
    DWORD type = 0, size = 0;
    // This first query passes no buffer and only learns the type and the size in bytes.
    if (RegQueryValueExA(handle.get(), key, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
        return fallback;
    // Settings are short texts; a value larger than a path is not one of ours.
    if (size > 32768) return fallback;
    // One extra zero byte: REG_SZ data need not end in a terminator, and std::string stops at the
    // first zero.
    std::vector<char> text(size + 1, '\0');
    if (RegQueryValueExA(handle.get(), key, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS)
        return fallback;
    return std::string(text.data());
}

bool write_setting_int(const char* section, const char* key, int value) {
    support::unique_hkey handle = open_section(section, true);
    const DWORD data = static_cast<DWORD>(value);
    return handle && RegSetValueExA(handle.get(), key, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data) ==
                         ERROR_SUCCESS;
}

bool write_setting_text(const char* section, const char* key, const std::string& value) {
    support::unique_hkey handle = open_section(section, true);
    // The size counts the terminating zero, as REG_SZ data carry it.
    return handle && RegSetValueExA(handle.get(), key, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                    static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

InsertSettings read_insert_settings() {
    InsertSettings settings;
    // Any nonzero stored number counts as on; a missing value counts as off.
    settings.input_scale = read_setting_int(kInsertSection, "InputScale", 0) != 0;
    settings.input_angle = read_setting_int(kInsertSection, "InputAngle", 0) != 0;
    // Numbers are stored as text; the defaults "0.0" and "1.0" go through the same parsing as
    // stored values.
    settings.angle = parse_setting_number(read_setting_text(kInsertSection, "Angle", "0.0"));
    settings.x_scale = parse_setting_number(read_setting_text(kInsertSection, "XScale", "1.0"));
    settings.y_scale = parse_setting_number(read_setting_text(kInsertSection, "YScale", "1.0"));
    return settings;
}

}  // namespace grimbal
