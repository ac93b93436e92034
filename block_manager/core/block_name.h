// The block name of a drawing file: the file name without folder and
// extension, cut in the ANSI code page. In double-byte code pages a trail
// byte may be 0x5C or 0x2E, which is then part of a character, not a
// backslash or a dot.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace grimbal {

using LeadBytePredicate = std::function<bool(unsigned char)>;

// Cut after the last backslash and before the last dot of the name; no
// backslash keeps the whole path, no dot keeps the whole name.
std::string block_name_from_path(std::string_view path, const LeadBytePredicate& is_lead_byte);

}  // namespace grimbal
