#include "emf_xml/win/text_pages.h"

#include <windows.h>

#include <functional>
#include <map>

#include "emf_xml/core/page_metafile.h"
#include "emf_xml/core/text_layout.h"
#include "emf_xml/win/reference_device.h"
#include "emf_xml/win/source_loaders.h"
#include "support/win/text_encoding.h"

namespace tessik {
namespace {

// A text file larger than this is not laid out (a 32-bit process holds it
// twice, as bytes and as 16-bit text).
constexpr std::size_t kLargestTextFile = std::size_t{256} << 20;

std::u16string DecodeAnsi(std::string_view bytes) {
    const std::wstring wide = support::ansi_to_wide(bytes);
    return std::u16string(wide.begin(), wide.end());
}

// The style plain text takes: the stock default GUI font, as the rich-edit
// control shows plain text.
TextStyle PlainTextStyle() {
    TextStyle style;
    LOGFONTW font{};
    if (GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font) == sizeof font) {
        style.face = support::wide_to_ansi(font.lfFaceName);
        support::window_dc screen(nullptr);
        const int dpi = GetDeviceCaps(screen.get(), LOGPIXELSY);
        const int pixels = font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
        if (dpi > 0 && pixels > 0) style.half_points = MulDiv(pixels, 144, dpi);
        style.bold = font.lfWeight >= FW_BOLD;
    }
    return style;
}

}  // namespace

// The reference device, the fonts of the document's styles on it, and the
// paginator that measures with them.
struct TextPageSource::Device : TextMeasurer {
    ReferenceDevice reference;
    std::int32_t dpi_x = 96, dpi_y = 96;
    std::int32_t page_width = 0, page_height = 0;  // device units
    std::map<std::size_t, support::unique_hfont> fonts;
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
        paginator = std::make_unique<TextPaginator>(document, *this, frame);
    }

    HFONT FontOf(const TextStyle& style) {
        // Fonts are kept by style index; a style from outside the document (the
        // paginator's default for paragraphs without text) has a slot of its own.
        const std::less<const TextStyle*> before;
        const TextStyle* first = document.styles.data();
        const bool listed = !before(&style, first) && before(&style, first + document.styles.size());
        const std::size_t index = listed ? static_cast<std::size_t>(&style - first) : static_cast<std::size_t>(-1);
        auto found = fonts.find(index);
        if (found != fonts.end()) return found->second.get();
        LOGFONTW font{};
        font.lfHeight = -MulDiv(style.half_points, dpi_y, 144);
        font.lfWeight = style.bold ? FW_BOLD : FW_NORMAL;
        font.lfItalic = style.italic;
        font.lfUnderline = style.underline;
        font.lfCharSet = DEFAULT_CHARSET;
        const std::wstring face = support::ansi_to_wide(style.face);
        lstrcpynW(font.lfFaceName, face.c_str(), LF_FACESIZE);
        support::unique_hfont created(CreateFontIndirectW(&font));
        HFONT handle = created.get();
        fonts.emplace(index, std::move(created));
        return handle;
    }

    FontMetrics Metrics(const TextStyle& style) override {
        support::select_object selected(reference.get(), FontOf(style));
        TEXTMETRICW metrics{};
        if (!GetTextMetricsW(reference.get(), &metrics)) return {style.half_points * dpi_y / 144, 0};
        return {metrics.tmAscent, metrics.tmDescent};
    }

    std::int32_t Width(const TextStyle& style, std::u16string_view text) override {
        support::select_object selected(reference.get(), FontOf(style));
        SIZE size{};
        GetTextExtentPoint32W(reference.get(), reinterpret_cast<const wchar_t*>(text.data()),
                              static_cast<int>(text.size()), &size);
        return size.cx;
    }

    std::optional<std::vector<std::uint8_t>> Record(const TextPage& page) {
        // The frame is the page in 0.01 mm.
        const RECT frame{0, 0, MulDiv(page_width, 2540, dpi_x), MulDiv(page_height, 2540, dpi_y)};
        HDC dc = CreateEnhMetaFileA(reference.get(), nullptr, &frame, nullptr);
        if (!dc) return std::nullopt;
        SetBkMode(dc, TRANSPARENT);
        SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
        HGDIOBJ original = GetCurrentObject(dc, OBJ_FONT);
        std::size_t current_style = static_cast<std::size_t>(-1);
        for (const PlacedText& piece : page.pieces) {
            if (piece.style != current_style) {
                const TextStyle& style = document.styles[piece.style];
                SelectObject(dc, FontOf(style));
                SetTextColor(dc, style.color);
                current_style = piece.style;
            }
            ExtTextOutW(dc, piece.x, piece.baseline, 0, nullptr, reinterpret_cast<const wchar_t*>(piece.text.data()),
                        static_cast<UINT>(piece.text.size()), nullptr);
        }
        SelectObject(dc, original);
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
    TextDocument document = rich ? ReadRichText(text, DecodeAnsi) : ReadPlainText(text, PlainTextStyle(), DecodeAnsi);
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
