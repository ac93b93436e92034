#include "image_library/grid/core/number_edit_filter.h"

#include <gtest/gtest.h>

using namespace zandor::grid;

TEST(NumberEditFilter, TakesDigitsOneLeadingSignAndOneDecimalPoint) {
    struct Case {
        unsigned char ch;
        bool decimals;
        const char* text;
        std::size_t from, to;
        bool accepted;
    } cases[] = {
        {'7', false, "12", 2, 2, true},
        {'.', false, "12", 2, 2, false},  // integers: no decimal point
        {'.', true, "12", 2, 2, true},
        {'.', true, "1.2", 3, 3, false},  // one decimal point per text
        {'.', true, "1.2", 1, 2, true},   // ... unless the typed one replaces it
        {'-', false, "12", 0, 0, true},
        {'-', false, "-12", 0, 0, false},  // a second sign
        {'+', true, "-12", 0, 1, true},    // replacing the sign
        {'-', false, "12", 1, 1, false},   // a sign only at the start
        {'-', false, "", 0, 0, true},
        {8, false, "12", 2, 2, true},      // backspace
        {9, true, "12", 2, 2, true},       // tab
        {22, true, "12", 2, 2, true},      // control+V
        {'#', true, "", 0, 0, false},
        {'$', true, "", 0, 0, false},
        {'%', true, "", 0, 0, false},
        {'\'', true, "", 0, 0, false},
        {'a', true, "", 0, 0, false},
        {' ', true, "", 0, 0, false},
        {',', true, "1", 1, 1, false},
        {'5', true, "12", 9, 1, true},  // a selection given backwards or past the end is clamped
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberEditAccepts(c.ch, c.decimals, c.text, c.from, c.to), c.accepted)
            << "'" << c.ch << "' into \"" << c.text << "\" [" << c.from << "," << c.to << ")";
}

TEST(NumberEditFilter, FirstKeyCodes32To40MeanNavigationOnlyWhenPassedOnByIt) {
    using A = FirstKeyAction;
    struct Case {
        unsigned key;
        bool from_navigation;
        FirstKeyAction action;
    } cases[] = {
        {kFirstKeyFromMouse, false, A::kCaretAtEnd},
        {13, false, A::kCaretAtEnd},
        {8, false, A::kCaretAtEndThenBackspace},
        {9, true, A::kSelectAll},
        {9, false, A::kSelectAll},
        {37, true, A::kSelectAll},   // Left arrow moved on from the previous cell
        {40, true, A::kSelectAll},   // Down arrow
        {32, false, A::kSelectAllThenType},  // a typed space
        {'%', false, A::kSelectAllThenType},
        {'\'', false, A::kSelectAllThenType},
        {'(', false, A::kSelectAllThenType},
        {'x', false, A::kSelectAllThenType},
        {41, true, A::kSelectAllThenType},
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifyFirstKey(c.key, c.from_navigation), c.action) << c.key;
}
