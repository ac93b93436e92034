#include "emf_xml/core/bundle_file.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace tessik {
namespace {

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

// The last of the path separators a folder can end with ("\\", "/", or a drive's ":").
std::size_t LastSeparator(std::string_view path) { return path.find_last_of("\\/:"); }

}  // namespace

IniText::IniText(std::string_view text) {
    std::string section;
    bool in_section = false;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            section.assign(Trim(line.substr(1, close == std::string_view::npos ? line.npos : close - 1)));
            in_section = true;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!in_section || equals == std::string_view::npos) continue;
        std::string_view value = Trim(line.substr(equals + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        entries_.push_back({section, std::string(Trim(line.substr(0, equals))), std::string(value)});
    }
}

const IniText::Entry* IniText::Find(std::string_view section, std::string_view key) const {
    for (const Entry& entry : entries_)
        if (SameName(entry.section, section) && SameName(entry.key, key)) return &entry;
    return nullptr;
}

std::string IniText::Get(std::string_view section, std::string_view key, std::string_view fallback,
                         std::size_t max_length) const {
    const Entry* entry = Find(section, key);
    std::string value(entry ? std::string_view(entry->value) : fallback);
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
    std::vector<BundlePage> pages;
    const std::int32_t count = std::max<std::int32_t>(ini.GetInt("General", "NbFiles"), 0);
    // Pages stop after the last file entry present, found among the keys the
    // file holds rather than by asking for every index up to the count.
    std::int32_t last_present = -1;
    for (std::string_view key : ini.Keys("Files")) {
        if (key.size() < 5 || key.size() > 14 || !SameName(key.substr(0, 4), "File")) continue;
        const std::string_view digits = key.substr(4);
        if (digits.size() > 1 && digits.front() == '0') continue;  // "File07" is not "File7"
        std::int64_t index = 0;
        bool number = true;
        for (char c : digits) {
            if (c < '0' || c > '9') number = false;
            index = index * 10 + (c - '0');
        }
        if (number && index < count && index > last_present) last_present = static_cast<std::int32_t>(index);
    }
    for (std::int32_t i = 0; i <= last_present; ++i) {
        const std::string index = std::to_string(i);
        BundlePage page;
        page.path.assign(folder);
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
    return separator == std::string_view::npos ? std::string_view{} : path.substr(0, separator + 1);
}

std::string_view FileNameOf(std::string_view path) {
    const std::size_t separator = LastSeparator(path);
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::size_t ExtensionStart(std::string_view path) {
    const std::size_t name = path.size() - FileNameOf(path).size();
    const std::size_t dot = path.find_last_of('.');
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
