// tovanview on the tool's -v job of a font whose vertical forms come from GSUB: the cells of
// IPA Gothic's block 0x30 draw the vertical form HarfBuzz gives each code's glyph, and the
// same job without -v draws the glyphs themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "recording.h"
#include "support/harfbuzzforms.h"
#include "viewruns.h"

namespace tovan::testing {
namespace {

constexpr const char* ipaGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// The glyph drawn in each cell of the chart (row x 16 + column), in the downloaded font.
std::map<int, std::uint32_t> cellGlyphs(bool vertical) {
    ScratchDir dir;
    std::vector<std::string> args{"-f", "Gothic", "-t", ipaGothic, "-a", "0x30", "-z", "0x30"};
    if (vertical) args.push_back("-v");
    const std::string job = readFile(chartJob(dir, args));
    Rendered r;
    render(r, Bytes(job.begin(), job.end()), ReadMode::job);
    EXPECT_FALSE(r.fault) << describe(r.fault);
    std::map<int, std::uint32_t> cells;
    if (r.device.pages.size() != 1) return cells;
    for (const RecordedRun& run : r.device.pages[0].runs) {
        if (run.typeface->familyName() != "Gothic") continue;  // the name the job downloads the font under
        for (const PlacedGlyph& g : run.glyphs) {
            // A cell's character stands at (935 + 217 k, 1596 + 236 r) from the chart's origin at (100, 100).
            const int k = static_cast<int>(std::lround((g.x - 1035) / 217)), row = static_cast<int>(std::lround((g.y - 1696) / 236));
            cells[row * 16 + k] = g.index;
        }
    }
    return cells;
}

std::uint32_t glyphOfCode(hb_codepoint_t code) {
    hb_blob_t* blob = hb_blob_create_from_file(ipaGothic);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    hb_codepoint_t glyph = 0;
    hb_font_get_nominal_glyph(font, code, &glyph);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return glyph;
}

TEST(VerticalForms, TheCellsOfIpaGothicDrawTheVerticalFormsHarfBuzzGives) {
    if (!std::filesystem::exists(ipaGothic)) GTEST_SKIP() << ipaGothic << " is not installed (fonts-ipafont-gothic)";
    const GlyphPairs pairs = harfBuzzVerticalPairs(ipaGothic);
    const std::map<std::uint32_t, std::uint32_t> forms(pairs.begin(), pairs.end());
    const auto upright = cellGlyphs(false);
    const auto vertical = cellGlyphs(true);
    int substituted = 0;
    for (int cell = 0; cell < 256; ++cell) {
        const std::uint32_t glyph = glyphOfCode(0x3000 + static_cast<hb_codepoint_t>(cell));
        if (glyph == 0 || upright.count(cell) == 0) continue;
        EXPECT_EQ(upright.at(cell), glyph) << "code " << 0x3000 + cell;
        const auto form = forms.find(glyph);
        if (form == forms.end()) {
            EXPECT_EQ(vertical.at(cell), glyph) << "code " << 0x3000 + cell;
        } else if (vertical.count(cell) != 0) {
            EXPECT_EQ(vertical.at(cell), form->second) << "code " << 0x3000 + cell;
            ++substituted;
        }
    }
    // The ideographic comma and full stop, the corner brackets, the long vowel mark.
    for (const int cell : {0x01, 0x02, 0x0C, 0x0D, 0xFC}) {
        ASSERT_EQ(vertical.count(cell), 1u) << cell;
        EXPECT_EQ(vertical.at(cell), forms.at(glyphOfCode(0x3000 + static_cast<hb_codepoint_t>(cell)))) << cell;
    }
    EXPECT_GT(substituted, 40);
}

}  // namespace
}  // namespace tovan::testing
