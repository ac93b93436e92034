#include "emf_xml/core/xml_fragments.h"

#include <charconv>
#include <cstring>

#include "emf_xml/core/xml_text.h"
#include "support/core/byte_reader.h"

namespace tessik {
namespace {

// Writes a literal into a character buffer; the caller keeps room for it.
template <std::size_t N>
char* Put(char* at, const char (&literal)[N]) {
    std::memcpy(at, literal, N - 1);
    return at + N - 1;
}

char* PointText(char* at, std::int32_t x, std::int32_t y) {
    at = Put(at, "\t<point x=\"");
    at = std::to_chars(at, at + 11, x).ptr;
    at = Put(at, "\" y=\"");
    at = std::to_chars(at, at + 11, y).ptr;
    return Put(at, "\" />\n");
}

constexpr std::size_t kPointTextMax = 48;  // tab, tags and two 11-character numbers

}  // namespace

void AppendPoint(std::string& out, std::int32_t x, std::int32_t y) {
    char text[kPointTextMax];
    out.append(text, PointText(text, x, y));
}

void AppendFloatPoint(std::string& out, float x, float y) {
    out += "\t<point x=\"";
    AppendFixed6(out, x);
    out += "\" y=\"";
    AppendFixed6(out, y);
    out += "\" />\n";
}

void AppendRect(std::string& out, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    out += "\t<rect left=\"";
    AppendInt(out, left);
    out += "\" right=\"";
    AppendInt(out, right);
    out += "\" top=\"";
    AppendInt(out, top);
    out += "\" bottom=\"";
    AppendInt(out, bottom);
    out += "\" />\n";
}

void AppendPoints32(std::string& out, std::span<const std::uint8_t> points) {
    const std::size_t count = points.size() / 8;
    const std::size_t start = out.size();
    out.resize(start + count * kPointTextMax);
    char* at = out.data() + start;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = points.data() + 8 * i;
        at = PointText(at, support::ByteReader::load_le<std::int32_t>(p),
                       support::ByteReader::load_le<std::int32_t>(p + 4));
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
}

void AppendPoints16(std::string& out, std::span<const std::uint8_t> points) {
    const std::size_t count = points.size() / 4;
    const std::size_t start = out.size();
    out.resize(start + count * kPointTextMax);
    char* at = out.data() + start;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = points.data() + 4 * i;
        at = PointText(at, support::ByteReader::load_le<std::int16_t>(p),
                       support::ByteReader::load_le<std::int16_t>(p + 2));
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
}

void AppendPline32(std::string& out, std::span<const std::uint8_t> points) {
    out += "<pline>\n";
    AppendPoints32(out, points);
    out += "</pline>\n";
}

void AppendPline16(std::string& out, std::span<const std::uint8_t> points) {
    out += "<pline>\n";
    AppendPoints16(out, points);
    out += "</pline>\n";
}

void AppendColorAttributes(std::string& out, Color color) {
    out += " red=\"";
    AppendInt(out, color.red);
    out += "\" green=\"";
    AppendInt(out, color.green);
    out += "\" blue=\"";
    AppendInt(out, color.blue);
    out += '"';
}

}  // namespace tessik
