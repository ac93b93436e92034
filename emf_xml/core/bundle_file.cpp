/*
 * Parses profile-style text into an ordered list of entries plus a map from each folded section
 * and key name to the index of its first entry, so every lookup is case-blind and the first
 * duplicate wins. Get, Has and GetInt all go through Find on that map, while Keys scans the list
 * in file order. ReadBundlePages builds on IniText: it collects the "File" keys of [Files] below
 * NbFiles, sorts, dedupes and caps their indexes, then joins each file name to the folder and
 * reads the matching Page section. The path helpers split a path at its last backslash, slash or
 * colon.
 */
#include "emf_xml/core/bundle_file.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>

namespace tessik {
namespace {

// Sizes are compared first so std::equal never reads past b; each byte goes through unsigned char
// to keep tolower's argument in range.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// The NUL between the parts keeps section "ab" with key "c" apart from section "a" with key "bc",
// which would otherwise both fold to "abc".
std::string FoldedName(std::string_view section, std::string_view key) {
    std::string name;
    name.reserve(section.size() + key.size() + 1);
    for (char c : section) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    name += '\0';  // cannot occur in a name read from a line
    for (char c : key) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// The index of a "File%d" key as the profile functions would find it by that
// name: decimal digits without a leading zero, at most 10 of them.
std::optional<std::int64_t> FileKeyIndex(std::string_view key) {
    // A length of 5 to 14 is "File" plus 1 to 10 digits; ten digits stay below 10^10, so the
    // loop's int64 cannot overflow.
    if (key.size() < 5 || key.size() > 14 || !SameName(key.substr(0, 4), "File")) return std::nullopt;
    const std::string_view digits = key.substr(4);
    if (digits.size() > 1 && digits.front() == '0') return std::nullopt;  // "File07" is not "File7"
    std::int64_t index = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        index = index * 10 + (c - '0');
    }
    return index;
}

// The last of the path separators a folder can end with ("\\", "/", or a drive's ":").
std::size_t LastSeparator(std::string_view path) { return path.find_last_of("\\/:"); }

}  // namespace

IniText::IniText(std::string_view text) {
    std::string section;
    bool in_section = false;
    while (!text.empty()) {
        // Lines end at either CR or LF; a CRLF leaves an empty line between them, which the
        // empty-line check drops.
        const std::size_t end = text.find_first_of("\r\n");
        std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // The section name is the text between '[' and the first ']', or the rest of the line
            // without one; "[ Files ]" gives "Files".
            section.assign(Trim(line.substr(1, close == std::string_view::npos ? line.npos : close - 1)));
            in_section = true;
            continue;
        }
        const std::size_t equals = line.find('=');
        // Pairs before the first section header, and lines without '=', are dropped.
        if (!in_section || equals == std::string_view::npos) continue;
        std::string_view value = Trim(line.substr(equals + 1));
        // Only a matching pair is taken off: "'abc'" gives abc, while a lone quote or "'abc\""
        // stays as it is.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        entries_.push_back({section, std::string(Trim(line.substr(0, equals))), std::string(value)});
        // emplace leaves an existing name alone, so the map keeps the first entry; later
        // duplicates still sit in entries_ and are listed by Keys.
        first_of_name_.emplace(FoldedName(entries_.back().section, entries_.back().key), entries_.size() - 1);
    }
}

const IniText::Entry* IniText::Find(std::string_view section, std::string_view key) const {
    const auto found = first_of_name_.find(FoldedName(section, key));
    return found == first_of_name_.end() ? nullptr : &entries_[found->second];
}

std::string IniText::Get(std::string_view section, std::string_view key, std::string_view fallback,
                         std::size_t max_length) const {
    const Entry* entry = Find(section, key);
    std::string value(entry ? std::string_view(entry->value) : fallback);
    // The cut counts bytes; with the default 259 a longer value keeps its first 259.
    if (value.size() > max_length) value.resize(max_length);
    return value;
}

bool IniText::Has(std::string_view section, std::string_view key) const { return Find(section, key) != nullptr; }

std::vector<std::string_view> IniText::Keys(std::string_view section) const {
    std::vector<std::string_view> keys;
    for (const Entry& entry : entries_)
        if (SameName(entry.section, section)) keys.push_back(entry.key);
    return keys;
}

std::int32_t IniText::GetInt(std::string_view section, std::string_view key) const {
    const Entry* entry = Find(section, key);
    if (!entry) return 0;
    std::string_view text = entry->value;
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    // The value is trimmed when read, so only a sign comes before the digits: "12abc" gives 12,
    // "abc" gives 0, and digits past INT32_MAX clamp it, so "-99999999999" gives -2147483647.
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<std::int32_t>::max()) {
            value = std::numeric_limits<std::int32_t>::max();
            break;
        }
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

bool IsBundle(const IniText& ini) { return SameName(ini.Get("General", "ID"), "BGP"); }

std::vector<BundlePage> ReadBundlePages(const IniText& ini, std::string_view folder) {
    // A missing, zero or negative count lets no index pass the test below, so the bundle has no
    // pages.
    const std::int64_t count = ini.GetInt("General", "NbFiles");
    // The indexes come from the keys the file holds, never from counting up to
    // the count: one page per key present.
    std::vector<std::int64_t> indexes;
    for (std::string_view key : ini.Keys("Files")) {
        const std::optional<std::int64_t> index = FileKeyIndex(key);
        if (index && *index < count) indexes.push_back(*index);
    }
    // Sorting then unique drops an index given twice, as by "File1" and "file1"; the cap then
    // keeps the lowest indexes.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    if (indexes.size() > kMostBundlePages) indexes.resize(kMostBundlePages);
    std::vector<BundlePage> pages;
    pages.reserve(indexes.size());
    for (const std::int64_t i : indexes) {
        const std::string index = std::to_string(i);
        BundlePage page;
        page.path.assign(folder);
        // FileNameOf drops any folder the entry names, so every page path lies inside `folder`.
        page.path += FileNameOf(ini.Get("Files", "File" + index));
        page.url = ini.Get("Page" + index, "URL", {}, 1023);
        page.credit = ini.Get("Page" + index, "Credit", {}, 1023);
        page.comment = ini.Get("Page" + index, "Comment", {}, 1023);
        pages.push_back(std::move(page));
    }
    return pages;
}

std::string_view FolderOf(std::string_view path) {
    const std::size_t separator = LastSeparator(path);
    // The separator is kept: "c:x.bmp" gives "c:", and a path without one gives an empty folder.
    return separator == std::string_view::npos ? std::string_view{} : path.substr(0, separator + 1);
}

std::string_view FileNameOf(std::string_view path) {
    const std::size_t separator = LastSeparator(path);
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::size_t ExtensionStart(std::string_view path) {
    const std::size_t name = path.size() - FileNameOf(path).size();
    const std::size_t dot = path.find_last_of('.');
    // A dot at or before the name's start, in the folder part or opening the name, starts no
    // extension: "a.b\\c" has none.
    if (dot == std::string_view::npos || dot <= name) return std::string_view::npos;
    return dot;
}

std::string ReplaceExtension(std::string_view path, std::string_view extension) {
    const std::size_t dot = ExtensionStart(path);
    std::string result(dot == std::string_view::npos ? path : path.substr(0, dot));
    result += extension;
    return result;
}

}  // namespace tessik
