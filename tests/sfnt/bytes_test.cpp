// The bounded reader: big- and little-endian numbers at any position, an empty result for
// every read that would reach past the end, and the checked sums of offsets and lengths.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "sfnt/bytes.h"
#include "sfnt/tags.h"

namespace tovan {
namespace {

constexpr std::array<std::uint8_t, 6> sample = {0x12, 0x34, 0xFE, 0xDC, 0x80, 0x01};

TEST(ByteView, ReadsNumbersOfEitherByteOrderAndSign) {
    const ByteView view(sample);
    EXPECT_EQ(view.u8(2), 0xFE);
    EXPECT_EQ(view.u16(0), 0x1234);
    EXPECT_EQ(view.s16(2), std::int16_t{-292});  // 0xFEDC
    EXPECT_EQ(view.s16(4), std::int16_t{-32767});
    EXPECT_EQ(view.u32(1), 0x34FEDC80u);
    EXPECT_EQ(view.u16le(0), 0x3412);
    EXPECT_EQ(view.u32le(2), 0x0180DCFEu);
    EXPECT_EQ(view.read<std::int32_t>(2), std::int32_t(0xFEDC8001));
}

TEST(ByteView, AReadThatWouldReachPastTheEndComesBackEmpty) {
    const ByteView view(sample);
    // Each read is there at the last position where it fits, and at none beyond it, up to
    // positions whose sum with the width would overflow.
    for (const std::size_t at : {std::size_t{0}, std::size_t{2}, std::size_t{3}, std::size_t{4}, std::size_t{5},
                                 std::size_t{6}, std::size_t{7}, SIZE_MAX - 1, SIZE_MAX}) {
        EXPECT_EQ(view.u8(at).has_value(), at < 6) << at;
        EXPECT_EQ(view.u16(at).has_value(), at <= 4) << at;
        EXPECT_EQ(view.u16le(at).has_value(), at <= 4) << at;
        EXPECT_EQ(view.s16(at).has_value(), at <= 4) << at;
        EXPECT_EQ(view.u32(at).has_value(), at <= 2) << at;
        EXPECT_EQ(view.u32le(at).has_value(), at <= 2) << at;
        EXPECT_EQ(view.slice(at, 2).has_value(), at <= 4) << at;
    }
    EXPECT_FALSE(view.has(1, SIZE_MAX));
    EXPECT_FALSE(ByteView().u8(0));
    EXPECT_EQ(view.from(4).u16(0), 0x8001);
    EXPECT_EQ(view.from(9).size(), 0u);
}

TEST(ByteView, SumsOfOffsetsAndLengthsThatOverflowAreRefused) {
    EXPECT_EQ(checkedAdd(SIZE_MAX - 1, 1), SIZE_MAX);
    EXPECT_FALSE(checkedAdd(SIZE_MAX, 1));
    EXPECT_EQ(offsetPlus(0xFFFFFFF0u, 0xF), 0xFFFFFFFFu);
    EXPECT_FALSE(offsetPlus(0xFFFFFFF0u, 0x10));
    EXPECT_FALSE(offsetPlus(1, std::uint64_t{1} << 40));
}

TEST(TableTag, IsTheFourLettersAsOneBigEndianNumber) {
    static_assert(tableTag("OS/2") == 0x4F532F32);
    static_assert(tableTag("cvt ") == 0x63767420);
    constexpr std::array<char, 4> letters = tableTagLetters(tableTag("glyf"));
    EXPECT_EQ(std::string(letters.begin(), letters.end()), "glyf");
}

}  // namespace
}  // namespace tovan
