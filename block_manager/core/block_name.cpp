#include "block_manager/core/block_name.h"

namespace grimbal {

std::string block_name_from_path(std::string_view path, const LeadBytePredicate& is_lead_byte) {
    std::size_t name_start = 0;
    std::size_t last_dot = std::string_view::npos;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto byte = static_cast<unsigned char>(path[i]);
        if (is_lead_byte && is_lead_byte(byte) && i + 1 < path.size()) {
            ++i;  // the trail byte belongs to this character
            continue;
        }
        if (byte == '\\') {
            name_start = i + 1;
            last_dot = std::string_view::npos;  // a dot in a folder name does not count
        } else if (byte == '.') {
            last_dot = i;
        }
    }
    const std::size_t end = last_dot == std::string_view::npos ? path.size() : last_dot;
    return std::string(path.substr(name_start, end - name_start));
}

}  // namespace grimbal
