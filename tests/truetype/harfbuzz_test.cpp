// Real fonts whose vertical forms come from GSUB, against HarfBuzz: each glyph of the font
// set alone in vertical text by HarfBuzz with only the vert feature on comes out as the form
// the library pairs with it, or as itself when the library keeps no pair for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "libraryfixture.h"
#include "support/harfbuzzforms.h"

namespace tovan::testing {
namespace {

Bytes readFontFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class GsubFontAgainstHarfBuzz : public LibraryTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(GsubFontAgainstHarfBuzz, PairsAreHarfBuzzsGlyphForGlyph) {
    const char* path = GetParam();
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not installed";
    MemoryFont font(readFontFile(path));
    const std::uint8_t handle = registered(font);
    const FontRecord* record = recordOf(handle);
    ASSERT_NE(record, nullptr);
    const VerticalSubstitution& v = record->vertSubst;
    GlyphPairs pairs;
    for (std::size_t i = 0; i < v.pairCount; ++i) pairs.emplace_back(peek16(v.pairs, 4 * i), peek16(v.pairs, 4 * i + 2));
    const GlyphPairs expected = harfBuzzVerticalPairs(path);
    EXPECT_GT(expected.size(), 10u);
    EXPECT_EQ(pairs, expected);
    ASSERT_NE(v.pairs, nullptr);
    EXPECT_EQ(v.pairBytes, 4 * v.pairCount + 4);
    EXPECT_EQ(Bytes(v.pairs + 4 * v.pairCount, v.pairs + v.pairBytes), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
}

INSTANTIATE_TEST_SUITE_P(Fonts, GsubFontAgainstHarfBuzz,
                         ::testing::Values("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                                           "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
                                           "/usr/share/fonts/truetype/arphic-bkai00mp/bkai00mp.ttf"),
                         [](const ::testing::TestParamInfo<const char*>& font) {
                             return std::filesystem::path(font.param).stem().string();
                         });

}  // namespace
}  // namespace tovan::testing
