// The plug-in's settings, kept per user in the registry under the host's
// key: HKEY_CURRENT_USER\Software\Veltrana\Dravik\Grimbal\<section>, numbers
// as REG_DWORD and texts as REG_SZ. A missing or unreadable value gives the
// caller's default; keys are opened per call and closed on every path.
#pragma once

#include <string>

namespace grimbal {

inline constexpr char kSettingsKey[] = "Software\\Veltrana\\Dravik\\Grimbal";
inline constexpr char kInsertSection[] = "DV_BLKMINS";
inline constexpr char kFolderSection[] = "DV_BLKGETDIR";

int read_setting_int(const char* section, const char* key, int fallback);
std::string read_setting_text(const char* section, const char* key, const std::string& fallback);
bool write_setting_int(const char* section, const char* key, int value);
bool write_setting_text(const char* section, const char* key, const std::string& value);

// The insertion settings as the command reads them.
struct InsertSettings {
    bool input_scale = false;
    bool input_angle = false;
    double angle = 0.0;
    double x_scale = 1.0;
    double y_scale = 1.0;
};
InsertSettings read_insert_settings();

}  // namespace grimbal
