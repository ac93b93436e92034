// Bundles: INI files that list several source files as the pages of one
// document. [General] ID=BGP marks one, NbFiles counts its pages, [Files]
// File0... name them, [Page0]... carry URL, Credit and Comment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessik {

// The part of the profile-file format bundles use: [sections] and key=value
// lines, names compared without regard to case, the first key of a name
// winning, blanks around names and values dropped, one pair of matching quotes
// around a value taken off, lines starting with ";" ignored.
class IniText {
public:
    explicit IniText(std::string_view text);
    // The value, cut to `max_length` characters; `fallback` when the key is missing.
    std::string Get(std::string_view section, std::string_view key, std::string_view fallback = {},
                    std::size_t max_length = 259) const;
    bool Has(std::string_view section, std::string_view key) const;
    // The key names of a section, in file order.
    std::vector<std::string_view> Keys(std::string_view section) const;
    // A decimal integer as the profile functions read one: blanks, a sign,
    // digits up to the first other character; 0 when missing or not a number.
    std::int32_t GetInt(std::string_view section, std::string_view key) const;

private:
    struct Entry {
        std::string section, key, value;
    };
    const Entry* Find(std::string_view section, std::string_view key) const;
    std::vector<Entry> entries_;
    // The first entry of each section and key, by their names folded to lower
    // case: a bundle of thousands of pages asks for several keys per page.
    std::unordered_map<std::string, std::size_t> first_of_name_;
};

// Bytes of a file read to test for a bundle or to read one: no bundle is
// larger, and a file is never read whole to classify it.
inline constexpr std::size_t kBundleReadLimit = 256 * 1024;

bool IsBundle(const IniText& ini);

struct BundlePage {
    std::string path;  // the bundle's folder followed by the entry's file name
    std::string url, credit, comment;
};

// A bundle never has more pages than this, whatever its count and keys say.
inline constexpr std::size_t kMostBundlePages = 10000;

// The pages of a bundle: one per "File%d" key present below "NbFiles", in index
// order, at most kMostBundlePages (the lowest indexes). A count larger than the
// keys present makes no empty pages, so a crafted count or a key like
// "File1999999999" costs nothing. A page's strings come from the "Page%d"
// section of its key's index. `folder` ends with a separator (or is empty).
std::vector<BundlePage> ReadBundlePages(const IniText& ini, std::string_view folder);

// The drive and folder of a path, separator included ("c:\\a\\" of "c:\\a\\b.bgp").
std::string_view FolderOf(std::string_view path);
// The file name and extension of a path.
std::string_view FileNameOf(std::string_view path);
// Where the extension's dot stands in the file-name part of `path`, or npos; a
// dot that opens the name (".fonts") starts no extension.
std::size_t ExtensionStart(std::string_view path);
// The path with its extension replaced (appended when it has none).
std::string ReplaceExtension(std::string_view path, std::string_view extension);

}  // namespace tessik
