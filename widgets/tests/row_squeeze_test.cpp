// Pressing a form's rows together: only the gaps shrink, the controls keep their sizes and order.
#include <widgets/row_squeeze.h>

#include <gtest/gtest.h>

namespace ql::ui {
namespace {

// Three rows of 20 with gaps of 10 around them: 100 high, 60 of it covered.
const std::vector<std::pair<int, int>> kRows = {{10, 30}, {40, 60}, {70, 90}};

TEST(RowSqueeze, ALayoutThatFitsStaysAsItIs) {
    for (int wanted : {100, 150}) {
        const RowSqueeze s(kRows, 100, wanted);
        EXPECT_FALSE(s.active());
        for (int y : {0, 10, 35, 100}) EXPECT_EQ(s.map(y), y);
    }
}

TEST(RowSqueeze, TheGapsShrinkAsFarAsNeededAndTheRowsKeepTheirHeight) {
    struct Case {
        int wanted, height; // the pressed height: the room, or the least that the gaps keep
    };
    // Gaps of 40 in all: 80 wanted keeps half of each (90: three quarters, 7 of each 10 in whole units); 60
    // would leave none, so the least part (30 %) stays.
    for (const Case c : {Case{80, 80}, Case{90, 88}, Case{60, 72}, Case{0, 72}}) {
        SCOPED_TRACE(c.wanted);
        const RowSqueeze s(kRows, 100, c.wanted);
        EXPECT_TRUE(s.active());
        EXPECT_EQ(s.height(), c.height);
        int previousBottom = 0;
        for (auto [top, bottom] : kRows) {
            EXPECT_EQ(s.map(bottom) - s.map(top), bottom - top) << "a control keeps its height";
            EXPECT_GT(s.map(top), previousBottom) << "a gap is left between the rows";
            previousBottom = s.map(bottom);
        }
        EXPECT_LT(previousBottom, s.height());
    }
}

TEST(RowSqueeze, OverlappingControlsMoveTogether) {
    // A label beside an edit three units lower, and a button that reaches past both.
    const RowSqueeze s({{52, 75}, {55, 73}, {84, 107}, {87, 105}, {100, 110}}, 130, 100);
    EXPECT_EQ(s.map(55) - s.map(52), 3);
    EXPECT_EQ(s.map(100) - s.map(84), 16);
    EXPECT_EQ(s.map(110) - s.map(87), 23);
    EXPECT_LE(s.height(), 130);
}

TEST(RowSqueeze, ControlsOutsideTheLayoutAreClipped) {
    const RowSqueeze s({{-5, 10}, {90, 200}, {40, 40}}, 100, 70);
    EXPECT_TRUE(s.active());
    EXPECT_EQ(s.map(90), s.height() - 10);
    EXPECT_EQ(s.map(0), 0);
}

} // namespace
} // namespace ql::ui
