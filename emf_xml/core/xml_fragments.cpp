/*
 * Writes the XML fragments that record blocks share: integer and float points, rectangles, point
 * runs read from packed little-endian bytes, polylines and colour attributes, each appended to a
 * caller's std::string. Integer point text is built in char buffers by PointText, which advances a
 * write pointer and needs each caller to keep kPointTextMax bytes free per point. Point runs fill
 * a stack buffer with up to 64 points before each append. Numbers are formatted by the xml_text
 * helpers.
 */
#include "emf_xml/core/xml_fragments.h"

#include <algorithm>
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
    at = WriteInt(at, x);
    at = Put(at, "\" y=\"");
    at = WriteInt(at, y);
    return Put(at, "\" />\n");
}

// The literals take 11 + 5 + 5 = 21 bytes, so two 11-character numbers such as -2147483648 make a
// point 43 bytes long, within 48.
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
    // Attributes come out as left, right, top, bottom, which is not the order of the arguments.
    out += "\" right=\"";
    AppendInt(out, right);
    out += "\" top=\"";
    AppendInt(out, top);
    out += "\" bottom=\"";
    AppendInt(out, bottom);
    out += "\" />\n";
}

namespace {

// Point text goes through a small stack buffer, so the string grows by plain
// appends instead of being zero-filled and cut back.
template <std::size_t PointSize>
void AppendPointRun(std::string& out, std::span<const std::uint8_t> points) {
    constexpr std::size_t kChunkPoints = 64;
    // 64 points of at most 48 bytes each fit the 3072 bytes, so no chunk can be overrun.
    char chunk[kChunkPoints * kPointTextMax];
    // Trailing bytes that do not make a whole point are ignored: 10 bytes of 32-bit points give
    // one point.
    const std::size_t count = points.size() / PointSize;
    // 30 bytes a point is an estimate of typical point text, not a bound; longer text still grows
    // the string as it is appended.
    out.reserve(out.size() + count * 30);
    for (std::size_t first = 0; first < count; first += kChunkPoints) {
        const std::size_t last = std::min(count, first + kChunkPoints);
        char* at = chunk;
        for (std::size_t i = first; i < last; ++i) {
            const std::uint8_t* p = points.data() + PointSize * i;
            // 16-bit coordinates widen to int32 with their sign: the bytes FF FF 02 00 give x=-1,
            // y=2.
            if constexpr (PointSize == 8)
                at = PointText(at, support::ByteReader::load_le<std::int32_t>(p),
                               support::ByteReader::load_le<std::int32_t>(p + 4));
            else
                at = PointText(at, support::ByteReader::load_le<std::int16_t>(p),
                               support::ByteReader::load_le<std::int16_t>(p + 2));
        }
        out.append(chunk, at);
    }
}

}  // namespace

void AppendPoints32(std::string& out, std::span<const std::uint8_t> points) { AppendPointRun<8>(out, points); }

void AppendPoints16(std::string& out, std::span<const std::uint8_t> points) { AppendPointRun<4>(out, points); }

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
