// The program's smaller parts in-process under Wine: the link control, the
// name rules, message formats and the web-link error texts.
#include "profile_manager/ui/hyperlink_static.h"
#include "profile_manager/ui/name_dialog.h"
#include "profile_manager/ui/resources.h"
#include "profile_manager/ui/web_link.h"

#include "support/testing/window_capture.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <string>

namespace ostavel::ui {
namespace {

using support::testing::capture_client;
using support::testing::CapturedPixels;

// Packs the COLORREF into the 0x00RRGGBB layout of captured pixels, so that exact matches can be
// counted. For example, kNormalColor RGB(0, 0, 238) becomes 0x0000EE.
int CountColour(const CapturedPixels& pixels, COLORREF colour) {
    std::uint32_t wanted = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    return static_cast<int>(std::count(pixels.pixels.begin(), pixels.pixels.end(), wanted));
}

// The widest run of one colour in any row of the lower half: the underline.
int UnderlineLength(const CapturedPixels& pixels, COLORREF colour) {
    // Uses the same packing as CountColour.
    std::uint32_t wanted = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    int best = 0;
    // Only rows from the middle down are scanned. The run resets on any other colour, so letter
    // strokes give short runs while an underline gives one long run.
    for (int y = pixels.height / 2; y < pixels.height; ++y) {
        int run = 0;
        for (int x = 0; x < pixels.width; ++x) {
            run = pixels.at(x, y) == wanted ? run + 1 : 0;
            best = std::max(best, run);
        }
    }
    return best;
}

// Pumps messages in 10 ms steps until at least `milliseconds` have passed, and always at least
// once. The unsigned subtraction stays right across a GetTickCount wrap.
void Pump(DWORD milliseconds) {
    DWORD start = GetTickCount();
    do {
        support::testing::pump_messages();
        Sleep(10);
    } while (GetTickCount() - start < milliseconds);
}

TEST(OstavelHyperLinkStatic, ColoursUnderlineSizeAndTimer) {
    support::testing::TestWindow parent(420, 120, [](HDC, const RECT&) {});
    ASSERT_TRUE(parent.created());
    // SS_CENTER is set so that the test can check that the control, once fitted to its text, stays
    // centred in its old 340-pixel slot.
    HWND control = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_CENTER, 40, 40, 340, 30,
                                   parent.hwnd(), nullptr, nullptr, nullptr);
    ASSERT_TRUE(control);
    // The font must be set before Attach, which reads it to build the underlined font and to
    // measure the text.
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    const std::string address = "https://www.veltrana.example/";
    HyperLinkStatic link;
    // The control's text is empty, so Attach gives it the address as its text.
    link.Attach(control, address);
    parent.show_and_paint();

    // Its text is the address, and it is as large as the text, still centred.
    char text[128] = {};
    GetWindowTextA(control, text, sizeof(text));
    EXPECT_EQ(std::string(text), address);
    RECT rect;
    GetWindowRect(control, &rect);
    // Converts screen coordinates to the parent's client coordinates, the same frame that
    // FitToText positions in.
    MapWindowPoints(nullptr, parent.hwnd(), reinterpret_cast<POINT*>(&rect), 2);
    SIZE extent{};
    {
        support::window_dc dc(control);
        // The text is measured with the same font the control uses, so the extent matches what
        // FitToText computed.
        support::select_object font(dc.get(), GetStockObject(DEFAULT_GUI_FONT));
        GetTextExtentPoint32A(dc.get(), text, static_cast<int>(address.size()), &extent);
    }
    EXPECT_EQ(rect.right - rect.left, extent.cx);
    EXPECT_EQ(rect.bottom - rect.top, extent.cy);
    // Worked case: a text 180 pixels wide gives 40 + (340 - 180) / 2 = 120. The tolerance of 1
    // allows for integer halving.
    EXPECT_NEAR(rect.left, 40 + (340 - extent.cx) / 2, 1);
    // Attach adds SS_NOTIFY; without it the static sends no STN_CLICKED to its parent.
    EXPECT_TRUE(GetWindowLongPtrA(control, GWL_STYLE) & SS_NOTIFY);

    UpdateWindow(control);
    CapturedPixels normal = capture_client(control);
    // A count above 20 asks only that some pixels carry exactly the link colour. Smoothed glyph
    // edges may take other shades.
    EXPECT_GT(CountColour(normal, HyperLinkStatic::kNormalColor), 20);
    EXPECT_EQ(CountColour(normal, HyperLinkStatic::kVisitedColor), 0);

    link.SetVisited(true);
    UpdateWindow(control);
    CapturedPixels visited = capture_client(control);
    EXPECT_GT(CountColour(visited, HyperLinkStatic::kVisitedColor), 20);
    EXPECT_EQ(CountColour(visited, HyperLinkStatic::kNormalColor), 0);
    // When not hovering there is no underline, so the longest run stays under half the text width.
    EXPECT_LT(UnderlineLength(visited, HyperLinkStatic::kVisitedColor), extent.cx / 2);

    // The mouse over it: red and underlined, until the timer sees it gone.
    SetCursorPos(0, 0);
    // Sending WM_MOUSEMOVE directly starts hovering whatever the real cursor position is.
    SendMessageA(control, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(link.hovering());
    UpdateWindow(control);
    CapturedPixels hover = capture_client(control);
    EXPECT_GT(CountColour(hover, HyperLinkStatic::kHoverColor), 20);
    // While hovering, the underlined font draws a line across more than three quarters of the text
    // width.
    EXPECT_GT(UnderlineLength(hover, HyperLinkStatic::kHoverColor), extent.cx * 3 / 4);
    // 400 ms gives the 100 ms hover timer several ticks, and pumping delivers its WM_TIMER.
    Pump(400);
    EXPECT_FALSE(link.hovering());
    UpdateWindow(control);
    EXPECT_EQ(CountColour(capture_client(control), HyperLinkStatic::kHoverColor), 0);
    // Destroying the control first makes its WM_NCDESTROY clear the link's handle, so the link's
    // destructor does not touch it.
    DestroyWindow(control);
}

TEST(OstavelHyperLinkStatic, ToolTipGoesWithItsDialog) {
    // The tool tip belongs to the link's parent window, which destroys it
    // with itself; the link must not destroy it again afterwards.
    HyperLinkStatic link;
    HWND tooltip = nullptr;
    {
        // The parent lives only inside this block, so it is destroyed while the link still exists.
        support::testing::TestWindow parent(300, 80, [](HDC, const RECT&) {});
        ASSERT_TRUE(parent.created());
        HWND control = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 20, parent.hwnd(),
                                       nullptr, nullptr, nullptr);
        ASSERT_TRUE(control);
        link.Attach(control, "https://www.veltrana.example/");
        tooltip = link.tooltip();
        ASSERT_TRUE(tooltip && IsWindow(tooltip));
        // The tool tip is created with the control's parent as owner.
        EXPECT_EQ(GetWindow(tooltip, GW_OWNER), parent.hwnd());
    }
    // Destroying the parent took the tool tip with it, and the tool tip's WM_NCDESTROY cleared the
    // link's handle.
    EXPECT_FALSE(IsWindow(tooltip));
    EXPECT_EQ(link.tooltip(), nullptr);
}

TEST(OstavelNameRules, ForbiddenCharacters) {
    const std::string forbidden = "&@*?^:;.,\"\\|/!~`'$%(){}[]+=";
    // The size check catches a character dropped from or doubled in the literal.
    EXPECT_EQ(forbidden.size(), 27u);
    // Each character is placed between letters, so it must be found inside a name and not only at
    // its ends.
    for (char c : forbidden) EXPECT_TRUE(HoldsForbiddenCharacter(std::string("a") + c + "b")) << c;
    // Names that must pass: spaces, hyphens, underscores, a byte above 127, and '#', '<' and '>'.
    for (const char* name : {"Survey", "Survey 2", "Plan-B_final", "Caf\xe9", "#1 <draft>"})
        EXPECT_FALSE(HoldsForbiddenCharacter(name)) << name;
}

TEST(OstavelMessages, FormatsAndWebLinkTexts) {
    EXPECT_EQ(FillFormat("A profile named \"%s\" exists.", "Survey"), "A profile named \"Survey\" exists.");
    // Every %s is replaced with the same argument.
    EXPECT_EQ(FillFormat("(*.%s)|*.%s||", "arg"), "(*.arg)|*.arg||");
    // A name is text, never a format.
    EXPECT_EQ(FillFormat("'%s' 100%%", "%s%d%n"), "'%s%d%n' 100%");

    // Pins the texts for the codes 0, 2, 26, 31 and 32, including their embedded line breaks and
    // the trailing space.
    EXPECT_EQ(WebLinkErrorText(0), "The operating system is out\nof memory or resources.");
    EXPECT_EQ(WebLinkErrorText(2), "The specified file was not found.");
    EXPECT_EQ(WebLinkErrorText(26), "A sharing violation occurred. ");
    EXPECT_EQ(WebLinkErrorText(31), "There is no application associated\nwith the given filename extension.");
    EXPECT_EQ(WebLinkErrorText(32), "The specified dynamic-link library was not found.");
    // A code outside the table gives the fallback text with the number filled in.
    EXPECT_EQ(WebLinkErrorText(7), "Unknown Error (7) occurred.");
}

}  // namespace
}  // namespace ostavel::ui
