// Real fonts with PostScript outlines converted and checked against FreeType's reading of
// the source: the same glyphs, advances and character map, the same pictures at 64 pixels
// per em within a one-pixel band along the edges, and contours turned the TrueType way.
#include <gtest/gtest.h>

#include <filesystem>

#include "likesource.h"
#include "otfconvert/otfconvert.h"

namespace tovan::testing {
namespace {

constexpr const char* cantarellPath = "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf";
constexpr const char* notoSansCjkPath = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

#define SKIP_WITHOUT(path)                                                                              \
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not installed (fonts-cantarell, " \
                                                                "fonts-noto-cjk)"

// The face converted from the file, against the file.
void expectConvertedLikeSource(const char* path, long faceIndex, std::uint32_t imageStep) {
    ConvertedFont font;
    ConversionFailure failure;
    ASSERT_TRUE(convertFontFile(path, static_cast<std::uint32_t>(faceIndex), font, failure))
        << conversionErrorText(failure.error) << " (glyph " << failure.glyph << ")";
    expectFontLikeSource(path, faceIndex, font, imageStep);
}

TEST(ConvertedFont, CantarellRegularEveryGlyphDrawsLikeTheSource) {
    SKIP_WITHOUT(cantarellPath);
    expectConvertedLikeSource(cantarellPath, 0, 1);
}

// All 65,535 glyphs of one face of the collection.
TEST(ConvertedFont, NotoSansCjkFaceEveryGlyphKeepsItsMetricsAndCodes) {
    SKIP_WITHOUT(notoSansCjkPath);
    expectConvertedLikeSource(notoSansCjkPath, 2, 1);
}

}  // namespace
}  // namespace tovan::testing
