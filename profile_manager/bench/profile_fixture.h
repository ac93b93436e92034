// A large profile as the registry editor exports it: 2,000 keys of 10 values
// each (20,000 values), every key line naming the profile's path.
#pragma once

#include <string>

namespace ostavel::bench {

inline constexpr int kKeys = 2000;
inline constexpr int kValuesPerKey = 10;

inline std::string ProfileExportText(const std::string& profile_path) {
    std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
    text += "[HKEY_CURRENT_USER\\" + profile_path + "]\r\n@=\"A profile of many settings\"\r\n\r\n";
    for (int key = 0; key < kKeys; ++key) {
        text += "[HKEY_CURRENT_USER\\" + profile_path + "\\Group" + std::to_string(key / 100) + "\\Key" +
                std::to_string(key) + "]\r\n";
        for (int value = 0; value < kValuesPerKey; ++value)
            text += "\"Setting" + std::to_string(value) + "\"=\"value " + std::to_string(key * kValuesPerKey + value) +
                    " with some text\"\r\n";
        text += "\r\n";
    }
    return text;
}

inline std::string AsUtf16File(const std::string& ascii) {
    std::string out("\xFF\xFE", 2);
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

}  // namespace ostavel::bench
