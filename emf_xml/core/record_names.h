// Names of the record types as the record log prints them.
#pragma once

#include <cstdint>
#include <string_view>

namespace tessik {

// "error" for 0 and 69, the format's name for 1 to 122, "EMR_UNKNOWN" otherwise.
std::string_view RecordTypeName(std::int32_t type);

}  // namespace tessik
