// Numbers, escaping, code page 1252, the output buffer and source detection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "emf_xml/core/source_kind.h"
#include "emf_xml/core/xml_output_buffer.h"
#include "emf_xml/core/xml_text.h"

namespace tessik {
namespace {

std::string Fixed(double v) {
    std::string s;
    AppendFixed6(s, v);
    return s;
}
std::string Padded(std::int32_t v, int width) {
    std::string s;
    AppendPaddedInt(s, v, width);
    return s;
}

// Rounding works on the exact binary value, as printf's %f does: the float 0.1 is a little above
// 0.1 yet prints 0.100000, the float maximum keeps all its digits, and -0 and -nan keep their
// sign.
TEST(Numbers, FixedWithSixDecimalsLikePrintf) {
    EXPECT_EQ(Fixed(0.0), "0.000000");
    EXPECT_EQ(Fixed(-0.0), "-0.000000");
    EXPECT_EQ(Fixed(static_cast<float>(0.1)), "0.100000");
    EXPECT_EQ(Fixed(2.5e-7), "0.000000");
    EXPECT_EQ(Fixed(0.0000005), "0.000000");  // correctly rounded: 5e-7 is slightly below half
    EXPECT_EQ(Fixed(0.0000015), "0.000002");
    EXPECT_EQ(Fixed(2.0000005), "2.000001");
    EXPECT_EQ(Fixed(-1234567.125), "-1234567.125000");
    EXPECT_EQ(Fixed(std::numeric_limits<float>::max()), "340282346638528859811704183484516925440.000000");
    EXPECT_EQ(Fixed(std::nan("")), "nan");
    EXPECT_EQ(Fixed(-std::nan("")), "-nan");
    EXPECT_EQ(Fixed(-INFINITY), "-inf");
    EXPECT_EQ(Fixed(INFINITY), "inf");
}

// The width includes the minus sign, so -5 at width 3 is "-05"; longer numbers are never cut.
TEST(Numbers, PaddedLikePrintf) {
    EXPECT_EQ(Padded(7, 4), "0007");
    EXPECT_EQ(Padded(12345, 4), "12345");
    EXPECT_EQ(Padded(-5, 3), "-05");
    EXPECT_EQ(Padded(-123, 3), "-123");
    EXPECT_EQ(Padded(INT32_MIN, 3), "-2147483648");
    EXPECT_EQ(Padded(0, 3), "000");
}

// &, <, > and the double quote become entities while the apostrophe stays; tab, LF and CR become
// numeric references, other bytes below 0x20 including the embedded zero turn into '?', and 0x7F
// and high bytes pass through.
TEST(Escaping, MarkupAndControlCharacters) {
    std::string out;
    const char raw[] = "a&b<c>d\"e'f\tg\nh\ri\x01j\x1fk\x7f\xe9\0z";
    AppendEscaped(out, std::string_view(raw, sizeof raw - 1));
    EXPECT_EQ(out, "a&amp;b&lt;c&gt;d&quot;e'f&#9;g&#10;h&#13;i?j?k\x7f\xe9?z");
}

// Units 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which code page 1252 leaves undefined, map to the same
// byte; other C1 units, surrogates and anything unmapped give '?'.
TEST(CodePage1252, ExactlyAsWindowsDefinesIt) {
    const struct {
        std::uint16_t unit;
        char byte;
    } cases[] = {
        {0x0041, 'A'},    {0x0000, '\0'},   {0x20AC, '\x80'}, {0x0081, '\x81'}, {0x201A, '\x82'}, {0x0192, '\x83'},
        {0x008D, '\x8D'}, {0x017D, '\x8E'}, {0x008F, '\x8F'}, {0x0090, '\x90'}, {0x2018, '\x91'}, {0x2122, '\x99'},
        {0x009D, '\x9D'}, {0x0178, '\x9F'}, {0x00A0, '\xA0'}, {0x00FF, '\xFF'}, {0x0080, '?'},    {0x0082, '?'},
        {0x009F, '?'},    {0x0100, '?'},    {0x4E2D, '?'},    {0xD800, '?'},    {0xDC00, '?'},    {0xFFFF, '?'},
        {0x0141, '?'},  // no best-fit: L with stroke does not become L
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(CodePage1252Byte(c.unit), c.byte);
    }
    std::string out;
    // Input is read as little-endian UTF-16: the surrogate pair gives one '?' per unit, and 0x0041
    // gives A.
    const std::uint8_t surrogate_pair[] = {0x3D, 0xD8, 0x00, 0xDE, 0x41, 0x00, 0x99};  // odd trailing byte ignored
    EncodeCodePage1252(surrogate_pair, out);
    EXPECT_EQ(out, "??A");
}

// Detach returns null while the buffer is empty; otherwise it returns a block for std::free with a
// zero after the 5003 bytes, and the buffer is left empty.
TEST(OutputBuffer, DetachAddsOneZeroByte) {
    XmlOutputBuffer buffer;
    EXPECT_EQ(buffer.Detach(), nullptr);
    std::string big(5000, 'x');
    ASSERT_TRUE(buffer.Append("abc"));
    ASSERT_TRUE(buffer.Append(big));
    EXPECT_EQ(buffer.size(), 5003u);
    char* text = buffer.Detach();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string_view(text, 3), "abc");
    EXPECT_EQ(text[5003], '\0');
    std::free(text);
    EXPECT_EQ(buffer.size(), 0u);
    EXPECT_EQ(buffer.Detach(), nullptr);
}

// Words are copied in host byte order at 4-byte steps into a zeroed buffer, and any word past its
// end is dropped.
std::vector<std::uint8_t> Head(std::initializer_list<std::uint32_t> words, std::size_t size = kSourceSniffSize) {
    std::vector<std::uint8_t> bytes(size, 0);
    std::size_t at = 0;
    for (std::uint32_t w : words) {
        if (at + 4 <= bytes.size()) std::memcpy(bytes.data() + at, &w, 4);
        at += 4;
    }
    return bytes;
}

// The enhanced header with its signature bytes at offset 40 is not recognized once cut to 60
// bytes; type 1 with 0x0300 and no signature is read as a Windows metafile; and 21 bytes are too
// few even after the placeable word.
TEST(SourceKind, ByContent) {
    auto emf = Head({1, 88});
    std::memcpy(emf.data() + 40, "\x20\x45\x4D\x46", 4);
    auto emf_cut = std::vector<std::uint8_t>(emf.begin(), emf.begin() + 60);
    auto wmf = Head({0x00090001, 0x0000 | (0x0300u)});  // type 1, header size 9, version 0x0300
    auto not_emf_but_wmf_version = Head({1, 0x0300});
    auto gzip = Head({0x00088B1F});
    auto gzip_flags = Head({0x20088B1F});
    const struct {
        const char* name;
        std::vector<std::uint8_t> head;
        std::uint32_t kind;
    } cases[] = {
        {"enhanced metafile", emf, kSourceEnhancedMetafile},
        {"enhanced header cut short", emf_cut, kSourceNone},
        {"placeable", Head({0x9AC6CDD7}), kSourceWindowsMetafile},
        {"windows metafile", wmf, kSourceWindowsMetafile},
        {"1 without signature, version 0x300", not_emf_but_wmf_version, kSourceWindowsMetafile},
        {"gzip", gzip, kSourceGzipEnhancedMetafile},
        {"gzip with reserved flags", gzip_flags, kSourceNone},
        {"21 bytes", Head({0x9AC6CDD7}, 21), kSourceNone},
        {"text", Head({0x6C6C6548}), kSourceNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DetectSourceByContent(c.head), c.kind);
    }
}

// Case is ignored and only the last path component's extension counts, so "dir.png\\file" gives 0;
// .emf also gives 0.
TEST(SourceKind, ByExtension) {
    EXPECT_EQ(SourceKindByExtension("c:\\a\\photo.JPG"), 0x104u);
    EXPECT_EQ(SourceKindByExtension("photo.jpeg"), 0x104u);
    EXPECT_EQ(SourceKindByExtension("x.tif"), 0x144u);
    EXPECT_EQ(SourceKindByExtension("x.Rtf"), 0x215u);
    EXPECT_EQ(SourceKindByExtension("x.txt"), 0x205u);
    EXPECT_EQ(SourceKindByExtension("x.exi"), 0x154u);
    EXPECT_EQ(SourceKindByExtension("x.emf"), 0u);
    EXPECT_EQ(SourceKindByExtension("dir.png\\file"), 0u);
    EXPECT_EQ(SourceKindByExtension("noextension"), 0u);
}

}  // namespace
}  // namespace tessik

namespace tessik {
namespace {

// The digit-count boundaries and both ends of the 32-bit range must match std::to_string.
TEST(Numbers, IntegersLikePrintf) {
    for (std::int32_t v : {0, 1, -1, 9, 10, -10, 99, 100, 101, 12345, -98765, 1000000000, 2147483647, -2147483647 - 1}) {
        std::string s;
        AppendInt(s, v);
        EXPECT_EQ(s, std::to_string(v));
    }
}

}  // namespace
}  // namespace tessik
