/*
 * Keeps only DWG and DXF names, judged by extension. It orders them with DWG first, then by a
 * comparison that folds ASCII case. It also joins paths, walking multibyte text by lead bytes so a
 * trail byte is never taken for a separator.
 */
#include "block_manager/core/drawing_names.h"

#include <algorithm>

namespace grimbal {
namespace {

// Only ASCII letters fold, so bytes above 0x7F compare by raw value.
unsigned char lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

bool less_ignoring_case(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return lower(static_cast<unsigned char>(x)) < lower(static_cast<unsigned char>(y));
    });
}

bool ends_with_ignoring_case(const std::string& name, const char* suffix) {
    const std::string tail(suffix);
    // Because of `<=`, a bare ".dwg" has no stem and counts as other.
    if (name.size() <= tail.size()) return false;
    return std::equal(tail.begin(), tail.end(), name.end() - static_cast<std::ptrdiff_t>(tail.size()),
                      [](char x, char y) { return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y)); });
}

}  // namespace

DrawingKind drawing_kind(const std::string& name) {
    if (ends_with_ignoring_case(name, ".dwg")) return DrawingKind::dwg;
    if (ends_with_ignoring_case(name, ".dxf")) return DrawingKind::dxf;
    return DrawingKind::other;
}

std::vector<std::string> order_drawing_names(std::vector<std::string> names) {
    // Erasing first means the sort only ever compares DWG and DXF names.
    std::erase_if(names, [](const std::string& name) { return drawing_kind(name) == DrawingKind::other; });
    // Being stable, names equal apart from case, like "A.dwg" and "a.dwg", keep their input order.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const DrawingKind ka = drawing_kind(a), kb = drawing_kind(b);
        // Kinds differ only as one dwg and one dxf here; answering ka == dwg puts DWG first.
        if (ka != kb) return ka == DrawingKind::dwg;
        return less_ignoring_case(a, b);
    });
    return names;
}

bool ends_with_backslash(const std::string& text, const LeadBytePredicate& is_lead_byte) {
    bool last_is_backslash = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        last_is_backslash = byte == '\\' || byte == '/';
        // A lead byte skips the byte after it, so a following 0x5C is treated as a trail byte and
        // not a backslash. A lead byte at the very end has nothing to skip.
        if (is_lead_byte && is_lead_byte(byte) && i + 1 < text.size()) ++i;
    }
    return last_is_backslash;
}

std::string join_path(const std::string& folder, const std::string& name, const LeadBytePredicate& is_lead_byte) {
    std::string joined = folder;
    while (!joined.empty() && ends_with_backslash(joined, is_lead_byte)) joined.pop_back();
    std::size_t first = 0;
    while (first < name.size() && (name[first] == '\\' || name[first] == '/')) ++first;
    joined += '\\';
    joined.append(name, first, std::string::npos);
    return joined;
}

}  // namespace grimbal
