/*
 * Loads texts from the library given to Use and builds messages from them: String copies a
 * string-table entry, Format fills it through FillFormat, and Message shows a box captioned with
 * the program title.
 */
#include "profile_manager/ui/resources.h"

#include "profile_manager/res/kaltrem_ids.h"

namespace ostavel::ui {

std::string Resources::String(int id) {
    // The texts of the library are short; a string table entry cannot exceed 4097 characters anyway.
    char buffer[4100];
    int copied = LoadStringA(library_, static_cast<UINT>(id), buffer, sizeof(buffer));
    // LoadStringA returns 0 for a missing string, which gives an empty text.
    return copied > 0 ? std::string(buffer, static_cast<std::size_t>(copied)) : std::string();
}

std::string FillFormat(const std::string& format, const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A lone "%" at the end, or before any other character, is copied as it is, e.g. "50%d %s"
        // with "A" gives "50%d A".
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == 's') {
                out += value;
                ++i;
                continue;
            }
            if (format[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

std::string Resources::Format(int id, const std::string& value) { return FillFormat(String(id), value); }

int Resources::Message(HWND owner, const std::string& text, UINT type) {
    std::string caption = String(IDS_PROGRAM_TITLE);
    return MessageBoxA(owner, text.c_str(), caption.c_str(), type);
}

}  // namespace ostavel::ui
