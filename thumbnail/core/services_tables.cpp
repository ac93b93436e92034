/*
 * Answers the drawing library's table lookups. A linear search maps a Windows ANSI code page to
 * the library's identifier. Result codes map to message texts, which can be printf-formatted with
 * the caller's arguments, and support-file names without a dot get an extension. Codes below
 * kMessageCount that lack a row share one neutral text, and codes at or above it get a text with
 * the number.
 */
#include "thumbnail/core/services_tables.h"

#include <cstdio>
#include <vector>

namespace vespari {
namespace {

struct CodePageRow {
    unsigned ansi;
    int library;
};

constexpr CodePageRow kCodePages[] = {
    {874, 37},  {932, 38},  {936, 39},  {949, 40},  {950, 41},  {1200, 43}, {1250, 28},
    {1251, 29}, {1252, 30}, {1253, 32}, {1254, 33}, {1255, 34}, {1256, 35}, {1257, 36},
};

// The library's first result codes. Codes without a row of their own share one
// neutral text; the thumbnail server never shows any of them to the user.
struct MessageRow {
    unsigned code;
    const char* text;
};

constexpr MessageRow kMessages[] = {
    {0, "No error"},
    {1, "Make me proxy"},
    {2, "Invalid Drawing"},
    {3, "Not implemented yet"},
    {4, "Not Applicable"},
    {5, "Invalid input"},
    {6, "Invalid Filer"},
    {7, "Out of memory"},
    {8, "Invalid preview"},
    {9, "Not that kind of class"},
    {10, "Can't open file"},
    {11, "File write error"},
    {12, "File read error"},
    {13, "Invalid version"},
    {14, "Unsupported drawing version"},
    {15, "Object was erased"},
    {16, "Null object id"},
    {17, "Null pointer"},
    {18, "Key not found"},
    {19, "Duplicate key"},
    {20, "Invalid index"},
    {21, "Not opened for read"},
    {22, "Not opened for write"},
    {23, "Was opened for read"},
    {24, "Was opened for write"},
    {25, "Invalid owner object"},
    {26, "Invalid extents"},
    {27, "Invalid symbol table name"},
    {28, "Invalid file name"},
    {29, "Unexpected end of file"},
    {30, "Damaged preview section"},
    {31, "File sharing violation"},
    {32, "File access denied"},
    {33, "No filename"},
    {34, "Decryption failed"},
    {35, "Invalid password"},
    {36, "Buffer too small"},
};

constexpr const char* kUnassignedMessage = "Library message";

// Linear scan; a code without a row, such as 37, gives kUnassignedMessage.
const char* table_text(unsigned code) {
    for (const MessageRow& row : kMessages)
        if (row.code == code) return row.text;
    return kUnassignedMessage;
}

}  // namespace

int library_code_page(unsigned ansi_code_page) {
    for (const CodePageRow& row : kCodePages)
        if (row.ansi == ansi_code_page) return row.library;
    // Returns 0 for any code page that is not in kCodePages, such as 437.
    return 0;
}

std::string format_text(const char* format, va_list arguments) {
    // vsnprintf uses up a va_list, so measuring and writing each take their own copy and the
    // caller's list stays usable.
    va_list measure;
    va_copy(measure, arguments);
    const int needed = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // On an encoding error the format itself is returned unformatted.
    if (needed < 0) return format;
    // One extra byte for the terminator that vsnprintf writes. Example: "Code %d" with 42 needs 7
    // bytes, so the buffer holds 8 and the string keeps 7.
    std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
    va_list write;
    va_copy(write, arguments);
    std::vsnprintf(buffer.data(), buffer.size(), format, write);
    va_end(write);
    return std::string(buffer.data(), static_cast<std::size_t>(needed));
}

std::string message_text(unsigned code) {
    if (code < kMessageCount) return table_text(code);
    char text[64];
    // The code goes through %d, so 600 gives "Unknown message (code: 600)", which fits well within
    // 64 bytes.
    std::snprintf(text, sizeof text, kUnknownMessageFormat, static_cast<int>(code));
    return text;
}

std::string format_message(unsigned code, va_list* arguments) {
    // Table texts carry no conversions of their own, so formatting them is safe
    // whatever the caller passes; only the unknown-code text takes the code.
    if (code >= kMessageCount || !arguments) return message_text(code);
    return format_text(table_text(code), *arguments);
}

std::string support_file_name(const std::string& name) {
    // A dot anywhere counts, even one in a directory part: "Palumen" becomes "Palumen.drx" and
    // "x.dll" stays as it is.
    if (name.find('.') == std::string::npos) return name + ".drx";
    return name;
}

}  // namespace vespari
