#include "emf_xml/win/text_pages.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

#include "emf_xml/core/page_metafile.h"
#include "emf_xml/core/text_layout.h"
#include "emf_xml/win/reference_device.h"
#include "emf_xml/win/source_loaders.h"
#include "emf_xml/win/text_pictures.h"
#include "support/win/text_encoding.h"

namespace tessik {
namespace {

// A text file larger than this is not laid out (a 32-bit process holds it
// twice, as bytes and as 16-bit text).
constexpr std::size_t kLargestTextFile = std::size_t{256} << 20;

// Bytes in a code page (0: the system's) to UTF-16; a code page the system
// does not have reads as the system's.
std::u16string Decode(std::string_view bytes, std::uint32_t code_page) {
    if (bytes.empty()) return {};
    if (code_page != 0 && !IsValidCodePage(code_page)) code_page = 0;
    const UINT from = code_page ? code_page : CP_ACP;
    const int count = MultiByteToWideChar(from, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (count <= 0) return std::u16string(bytes.begin(), bytes.end());
    std::u16string text(static_cast<std::size_t>(count), u'\0');
    MultiByteToWideChar(from, 0, bytes.data(), static_cast<int>(bytes.size()), reinterpret_cast<wchar_t*>(text.data()), count);
    return text;
}

// The style plain text takes: the stock default GUI font, as the rich-edit
// control shows plain text.
TextStyle PlainTextStyle() {
    TextStyle style;
    LOGFONTW font{};
    if (GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font) == sizeof font) {
        style.face = support::wide_to_utf8(font.lfFaceName);
        support::window_dc screen(nullptr);
        const int dpi = GetDeviceCaps(screen.get(), LOGPIXELSY);
        const int pixels = font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
        if (dpi > 0 && pixels > 0) style.half_points = MulDiv(pixels, 144, dpi);
        style.bold = font.lfWeight >= FW_BOLD;
    }
    return style;
}

// What makes one font: styles that differ in colour, highlight or raise share it.
struct FontKey {
    std::string face;
    std::int32_t half_points;
    std::uint8_t flags, charset;
    bool operator<(const FontKey& other) const {
        return std::tie(face, half_points, flags, charset) < std::tie(other.face, other.half_points, other.flags, other.charset);
    }
    explicit FontKey(const TextStyle& style)
        : face(style.face), half_points(style.half_points),
          flags(static_cast<std::uint8_t>(style.bold | style.italic << 1 | style.underline << 2 | style.strike << 3)),
          charset(style.charset) {}
};

struct Font {
    support::unique_hfont handle;
    std::optional<FontMetrics> metrics;
};

}  // namespace

// The reference device, one font per distinct font of the document's styles,
// and the paginator that measures with them.
struct TextPageSource::Device : TextMeasurer {
    ReferenceDevice reference;
    std::int32_t dpi_x = 96, dpi_y = 96;
    std::int32_t page_width = 0, page_height = 0;  // device units
    std::map<FontKey, Font> fonts;
    const TextStyle* last_style = nullptr;  // the style asked for last, and its font
    Font* last_font = nullptr;
    HGDIOBJ selected = nullptr;
    const TextDocument& document;
    std::unique_ptr<TextPaginator> paginator;

    explicit Device(const TextDocument& text) : document(text) {
        HDC dc = reference.get();
        dpi_x = std::max(1, GetDeviceCaps(dc, LOGPIXELSX));
        dpi_y = std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
        if (reference.is_printer()) {
            page_width = GetDeviceCaps(dc, PHYSICALWIDTH);
            page_height = GetDeviceCaps(dc, PHYSICALHEIGHT);
        } else {
            page_width = MulDiv(794, dpi_x, 96);
            page_height = MulDiv(1123, dpi_y, 96);
        }
        LayoutFrame frame;
        frame.left = TwipsToDevice(kPageMarginTwips, dpi_x);
        frame.top = TwipsToDevice(kPageMarginTwips, dpi_y);
        // The layout rectangle is the page in twips less the margins, back in device units.
        const std::int64_t width_twips = static_cast<std::int64_t>(page_width) * 1440 / dpi_x;
        const std::int64_t height_twips = static_cast<std::int64_t>(page_height) * 1440 / dpi_y;
        frame.right = TwipsToDevice(width_twips - kPageMarginTwips, dpi_x);
        frame.bottom = TwipsToDevice(height_twips - kPageMarginTwips, dpi_y);
        frame.tab_stop = TwipsToDevice(720, dpi_x);  // default tab stops every half inch
        frame.dpi_x = dpi_x;
        frame.dpi_y = dpi_y;
        frame.header_top = std::max(1, TwipsToDevice(document.header_distance, dpi_y));
        frame.footer_bottom = page_height - TwipsToDevice(document.footer_distance, dpi_y);
        paginator = std::make_unique<TextPaginator>(document, *this, frame);
    }

    ~Device() override {
        if (selected) SelectObject(reference.get(), selected);
    }

    Font& FontOf(const TextStyle& style) {
        if (&style == last_style && last_font) return *last_font;
        auto found = fonts.find(FontKey(style));
        if (found == fonts.end()) {
            LOGFONTW font{};
            font.lfHeight = -MulDiv(style.half_points, dpi_y, 144);
            font.lfWeight = style.bold ? FW_BOLD : FW_NORMAL;
            font.lfItalic = style.italic;
            font.lfUnderline = style.underline;
            font.lfStrikeOut = style.strike;
            font.lfCharSet = style.charset;
            const std::wstring face = support::utf8_to_wide(style.face);
            lstrcpynW(font.lfFaceName, face.c_str(), LF_FACESIZE);
            found = fonts.emplace(FontKey(style), Font{support::unique_hfont(CreateFontIndirectW(&font)), std::nullopt}).first;
        }
        last_style = &style;
        last_font = &found->second;
        return found->second;
    }

    // Selects the style's font into the reference device (kept selected between calls).
    void Select(Font& font) {
        HGDIOBJ previous = SelectObject(reference.get(), font.handle.get());
        if (!selected) selected = previous;
    }

    FontMetrics Metrics(const TextStyle& style) override {
        Font& font = FontOf(style);
        if (!font.metrics) {
            Select(font);
            TEXTMETRICW metrics{};
            font.metrics = GetTextMetricsW(reference.get(), &metrics) ? FontMetrics{metrics.tmAscent, metrics.tmDescent}
                                                                      : FontMetrics{style.half_points * dpi_y / 144, 0};
        }
        return *font.metrics;
    }

    std::int32_t Width(const TextStyle& style, std::u16string_view text) override {
        Select(FontOf(style));
        SIZE size{};
        GetTextExtentPoint32W(reference.get(), reinterpret_cast<const wchar_t*>(text.data()), static_cast<int>(text.size()), &size);
        return size.cx;
    }

    static void DrawRects(HDC dc, const std::vector<PlacedRect>& rects) {
        if (rects.empty()) return;
        support::select_object no_pen(dc, GetStockObject(NULL_PEN));
        for (const PlacedRect& rect : rects) {
            support::unique_hbrush brush(CreateSolidBrush(rect.color & 0xFFFFFF));
            support::select_object selected_brush(dc, brush.get());
            // Without a pen the rectangle's right and bottom edges are not filled: one more each.
            Rectangle(dc, rect.left, rect.top, rect.right + 1, rect.bottom + 1);
        }
    }

    std::optional<std::vector<std::uint8_t>> Record(const TextPage& page) {
        // The frame is the page in 0.01 mm.
        const RECT frame{0, 0, MulDiv(page_width, 2540, dpi_x), MulDiv(page_height, 2540, dpi_y)};
        HDC dc = CreateEnhMetaFileA(reference.get(), nullptr, &frame, nullptr);
        if (!dc) return std::nullopt;
        SetBkMode(dc, TRANSPARENT);
        SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
        HGDIOBJ original = GetCurrentObject(dc, OBJ_FONT);
        DrawRects(dc, page.fills);
        for (const PlacedPicture& placed : page.pictures) {
            if (placed.picture >= document.pictures.size()) continue;
            const RECT box{placed.left, placed.top, placed.right, placed.bottom};
            DrawTextPicture(dc, reference.get(), document.pictures[placed.picture], box);
        }
        std::size_t current_style = static_cast<std::size_t>(-1);
        for (const PlacedText& piece : page.pieces) {
            if (piece.style >= document.styles.size()) continue;
            if (piece.style != current_style) {
                const TextStyle& style = document.styles[piece.style];
                SelectObject(dc, FontOf(style).handle.get());
                SetTextColor(dc, style.color & 0xFFFFFF);
                current_style = piece.style;
            }
            // Pieces are laid out in the order they are seen; the system would
            // order right-to-left text again (and, under Wine, shapes Arabic
            // with its letters in the wrong order), so it is told to draw them as they stand.
            const UINT options = HasRightToLeftLetters(piece.text) ? ETO_IGNORELANGUAGE : 0;
            ExtTextOutW(dc, piece.x, piece.baseline, options, nullptr, reinterpret_cast<const wchar_t*>(piece.text.data()),
                        static_cast<UINT>(piece.text.size()), nullptr);
        }
        SelectObject(dc, original);
        DrawRects(dc, page.borders);
        support::unique_henhmetafile metafile(CloseEnhMetaFile(dc));
        std::optional<std::vector<std::uint8_t>> bytes = EnhancedMetafileBytes(metafile.get());
        // Without a printer the page states the size it was laid out for: the
        // page in pixels and A4 in millimetres, whatever the screen measures.
        if (bytes && !reference.is_printer()) SetReferenceDeviceSize(*bytes, page_width, page_height, 210, 297);
        return bytes;
    }
};

TextPageSource::TextPageSource(TextDocument document) : document_(std::move(document)) {}
TextPageSource::~TextPageSource() = default;

std::unique_ptr<TextPageSource> TextPageSource::Open(const std::string& path, bool rich) {
    const std::optional<std::vector<std::uint8_t>> bytes = ReadWholeFile(path, kLargestTextFile);
    if (!bytes) return nullptr;
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    TextDocument document = rich ? ReadRichText(text, Decode) : ReadPlainText(text, PlainTextStyle(), Decode);
    return std::unique_ptr<TextPageSource>(new TextPageSource(std::move(document)));
}

bool TextPageSource::empty() const { return document_.Length() == 0; }

std::optional<std::vector<std::uint8_t>> TextPageSource::NextPage() {
    if (!device_) device_ = std::make_unique<Device>(document_);
    TextPage page;
    if (!device_->paginator->NextPage(page)) return std::nullopt;
    return device_->Record(page);
}

}  // namespace tessik
