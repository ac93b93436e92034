// The order in which a folder's drawings are listed: DWG files first, then
// DXF files, each group by name without regard to letter case. A file
// system's own enumeration order differs between file systems; this one
// does not.
#pragma once

#include <string>
#include <vector>

#include "block_manager/core/block_name.h"

namespace grimbal {

enum class DrawingKind { dwg, dxf, other };

// By the name's extension, in any letter case. A search for "*.dwg" also
// finds longer extensions through short names; those are "other".
DrawingKind drawing_kind(const std::string& name);

// The drawings among `names`, in listing order; other names are left out.
std::vector<std::string> order_drawing_names(std::vector<std::string> names);

// Folder and name joined with exactly one backslash (a trail byte 0x5C at the
// folder's end is part of a character and stays).
std::string join_path(const std::string& folder, const std::string& name, const LeadBytePredicate& is_lead_byte);

// Whether the text ends with a real backslash.
bool ends_with_backslash(const std::string& text, const LeadBytePredicate& is_lead_byte);

}  // namespace grimbal
