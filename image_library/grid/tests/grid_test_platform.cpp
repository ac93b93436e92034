/*
 * Implements the test fakes. FixedMeasurer sizes text from character counts; FakePlatform installs
 * itself as the platform for its lifetime and answers colours and fonts; RecordingCanvas filters
 * its recorded draw operations; RecordingGrid gives the grid a 400 x 300 client area and logs each
 * notification, copying out the cell or range that the notification code implies.
 */
#include "image_library/grid/tests/grid_test_platform.h"

#include <algorithm>

#include "image_library/grid/core/grid_notifications.h"

namespace zandor::grid::testing {
namespace {

// Carries only the logical font it was made from, so tests can read back what was requested.
class FakeFont : public FontObject {
public:
    explicit FakeFont(const LogicalFont& font) : font_(font) {}
    const LogicalFont& Logical() const override { return font_; }

private:
    LogicalFont font_;
};

}  // namespace

Size FixedMeasurer::Measure(const LogicalFont&, std::string_view text) {
    // Font is ignored: "abc" measures 18 x 13.
    return {static_cast<std::int32_t>(text.size()) * kCharWidth, kLineHeight};
}

Size FixedMeasurer::MeasureBlock(const LogicalFont&, std::string_view text, std::int32_t width, std::uint32_t) {
    // Lines split at line feeds, each wrapped at `width`.
    std::int32_t lines = 0, widest = 0;
    std::size_t start = 0;
    // `<=` makes the text after the last line feed a line even when empty: "ab\n" is two lines,
    // and "" is one line of width 0.
    while (start <= text.size()) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        const std::int32_t line_width = static_cast<std::int32_t>(end - start) * kCharWidth;
        // A width below one character is raised to 6, so the division below never divides by zero
        // or a negative.
        const std::int32_t per_line = std::max(width, kCharWidth);
        // Ceiling division: a 20-character line (120 pixels) at width 50 takes 3 lines, and an
        // empty line still takes 1.
        lines += std::max(1, (line_width + per_line - 1) / per_line);
        // A wrapped line is never wider than the wrapping width, so the widest is clamped to it.
        widest = std::max(widest, std::min(line_width, per_line));
        start = end + 1;
    }
    return {widest, lines * kLineHeight};
}

// Installed for exactly the object's lifetime; the destructor installs null.
FakePlatform::FakePlatform(bool with_screen) : with_screen_(with_screen) { InstallPlatform(this); }
FakePlatform::~FakePlatform() { InstallPlatform(nullptr); }

Colour FakePlatform::GetSystemColour(SystemColour which) const {
    // Searched from the back, so the last SetSystemColour for a colour wins over earlier ones and
    // the defaults.
    for (auto it = overrides_.rbegin(); it != overrides_.rend(); ++it)
        if (it->first == which) return it->second;
    switch (which) {
    case SystemColour::kButtonFace: return Rgb(212, 208, 200);
    case SystemColour::kButtonShadow: return Rgb(128, 128, 128);
    case SystemColour::kButtonHighlight: return Rgb(255, 255, 255);
    case SystemColour::kDarkShadow: return Rgb(64, 64, 64);
    case SystemColour::kHighlight: return Rgb(10, 36, 106);
    case SystemColour::kHighlightText: return Rgb(255, 255, 254);
    case SystemColour::kWindow: return Rgb(255, 255, 255);
    case SystemColour::kWindowText: return Rgb(0, 0, 0);
    case SystemColour::kInfoBackground: return Rgb(255, 255, 225);
    }
    // Colours not listed above give 0.
    return 0;
}

bool FakePlatform::GetMessageFont(LogicalFont& font) const {
    font = LogicalFont{};
    font.height = -11;
    font.weight = 400;
    font.SetFaceName("Fake Sans");
    return true;
}

std::unique_ptr<FontObject> FakePlatform::MakeFont(const LogicalFont& font) { return std::make_unique<FakeFont>(font); }

std::vector<DrawOp> RecordingCanvas::Of(DrawOp::Kind kind) const {
    std::vector<DrawOp> found;
    std::copy_if(ops.begin(), ops.end(), std::back_inserter(found), [&](const DrawOp& op) { return op.kind == kind; });
    return found;
}

RecordingGrid::RecordingGrid() {
    Viewport viewport;
    viewport.client = {400, 300};
    SetViewport(viewport);
}

// The header is read as the record its code implies: the range for cache hints, the cell for
// display-information requests (which `fill` may then answer), and row and column for every other
// code. It always returns 0.
std::intptr_t RecordingGrid::SendNotification(NotifyHeader& header) {
    SentNotification note{static_cast<std::int32_t>(header.code)};
    if (note.code == notify::kCacheHint) {
        note.range = reinterpret_cast<CacheHintRecord&>(header).range;
    } else if (note.code == notify::kGetDisplayInfo) {
        auto& info = reinterpret_cast<DisplayInfoRecord&>(header);
        note.row = info.item.row;
        note.column = info.item.column;
        if (fill) fill(info.item);
    } else {
        auto& record = reinterpret_cast<GridNotifyRecord&>(header);
        note.row = record.row;
        note.column = record.column;
    }
    sent.push_back(note);
    return 0;
}

std::vector<std::int32_t> RecordingGrid::Codes() const {
    std::vector<std::int32_t> codes;
    for (const SentNotification& note : sent) codes.push_back(note.code);
    return codes;
}

}  // namespace zandor::grid::testing
