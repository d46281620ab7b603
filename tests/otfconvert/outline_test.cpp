// A glyph's outline as FreeType hands it over, in 64ths of a font unit, turned into TrueType
// contours: points between whole units keep their fraction until the end, where each is
// rounded once to the nearest unit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "otfconvert/glyphoutline.h"

namespace tovan::testing {
namespace {

// One contour in 26.6 fixed point, built by hand as FreeType builds it.
struct HandOutline {
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> contours;

    HandOutline& point(double x, double y, char tag) {
        points.push_back({std::lround(x * 64), std::lround(y * 64)});
        tags.push_back(tag);
        return *this;
    }
    HandOutline& on(double x, double y) { return point(x, y, FT_CURVE_TAG_ON); }
    HandOutline& cubic(double x, double y) { return point(x, y, FT_CURVE_TAG_CUBIC); }
    HandOutline& close() {
        contours.push_back(static_cast<short>(points.size() - 1));
        return *this;
    }
    FT_Outline outline() {
        FT_Outline o{};
        o.flags = FT_OUTLINE_REVERSE_FILL;  // as FreeType marks the outline of a PostScript glyph
        o.n_contours = static_cast<short>(contours.size());
        o.n_points = static_cast<short>(points.size());
        o.points = points.data();
        o.tags = tags.data();
        o.contours = contours.data();
        return o;
    }
};

TEST(FractionalOutline, EveryCornerIsRoundedOnceToTheNearestUnit) {
    // Corners a truncation would move to the lower left: 110.9 is 111, not 110, and
    // -20.6 is -21; halves go away from zero.
    HandOutline hand;
    hand.on(110.9, -20.6).on(411.35, -20.5).on(411.75, 700.45).cubic(300.2, 760.7).cubic(150.3, 760.1).on(110.2, 699.6).close();
    TrueTypeOutline result;
    ASSERT_TRUE(convertOutline(hand.outline(), 1.0, result));
    ASSERT_EQ(result.contourEnds.size(), 1u);
    // The contour runs the other way from the same first point.
    const GridPoint first = result.points.front();
    EXPECT_EQ(first, (GridPoint{111, -21, true}));
    const GridPoint last = result.points.back();
    EXPECT_EQ(last, (GridPoint{411, -21, true}));
    EXPECT_EQ(result.points[result.points.size() - 2], (GridPoint{412, 700, true}));
    EXPECT_EQ(result.points[1], (GridPoint{110, 700, true}));
}

TEST(FractionalOutline, ALineThatRoundsToNoLengthIsLeftOut) {
    HandOutline hand;
    hand.on(10.2, 10.2).on(10.4, 9.8).on(300, 10).on(300, 300).close();
    TrueTypeOutline result;
    ASSERT_TRUE(convertOutline(hand.outline(), 1.0, result));
    EXPECT_EQ(result.points.size(), 3u);
}

TEST(FractionalOutline, APointThatRoundsBeyond16BitsIsRefused) {
    HandOutline inside, outside;
    inside.on(32767.4, 0).on(0, -32767.9).on(0, 0).close();
    outside.on(32767.6, 0).on(0, 100).on(0, 0).close();
    TrueTypeOutline result;
    EXPECT_TRUE(convertOutline(inside.outline(), 1.0, result));
    EXPECT_FALSE(convertOutline(outside.outline(), 1.0, result));
}

// The edges of the range, a 64th of a unit apart, on either axis and at a curve's control
// point: a value is taken from above -32768 to below 32767.5 (it then rounds into 16 bits).
TEST(FractionalOutline, TheRangeEndsAtTheLast64thThatRoundsInto16Bits) {
    const struct {
        double value;
        bool taken;
    } cases[] = {
        {32767.484375, true}, {32767.5, false}, {-32767.984375, true}, {-32768, false},
    };
    for (const auto& c : cases) {
        HandOutline onX, onY, control;
        onX.on(c.value, 0).on(0, 100).on(0, 0).close();
        onY.on(0, c.value).on(100, 0).on(0, 0).close();
        control.on(0, 0).cubic(c.value, 10).cubic(20, 30).on(40, 0).close();
        TrueTypeOutline result;
        EXPECT_EQ(convertOutline(onX.outline(), 1.0, result), c.taken) << c.value;
        EXPECT_EQ(convertOutline(onY.outline(), 1.0, result), c.taken) << c.value;
        EXPECT_EQ(convertOutline(control.outline(), 1.0, result), c.taken) << c.value;
    }
}

}  // namespace
}  // namespace tovan::testing
