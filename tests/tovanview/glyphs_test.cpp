// Glyphs drawn from fonts rebuilt out of the job's bytes, against the source font drawn by
// FreeType at the same size and place: each sampled cell's ink box lies within a pixel of
// FreeType's, in pages painted by the printer's rule and in smooth ones, plane fonts' among
// them. With vertical substitution, the cells of glyphs with a vertical form match that form.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <map>
#include <string>

#include "jobreader/jobreader.h"
#include "otfconvert/freetypeface.h"
#include "pixels.h"
#include "viewruns.h"

namespace tovan::testing {
namespace {

constexpr const char* dejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* gbsn00lp = "/usr/share/fonts/truetype/arphic-gbsn00lp/gbsn00lp.ttf";
constexpr const char* ipaGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

class Reference {
public:
    explicit Reference(const char* path) : face_(path) {}

    FT_Face face() const { return face_.get(); }

    // The ink box of the glyph drawn unhinted with its em `em` pixels and its origin at
    // (x, y) on the page; nothing for a glyph without ink.
    std::optional<PixelBox> inkBox(FT_UInt glyph, double em, double x, double y) const {
        FT_Set_Char_Size(face(), 0, std::lround(em * 64), 72, 72);
        const double ix = std::floor(x), iy = std::floor(y);
        FT_Vector delta{std::lround((x - ix) * 64), -std::lround((y - iy) * 64)};
        FT_Set_Transform(face(), nullptr, &delta);
        if (FT_Load_Glyph(face(), glyph, FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return {};
        const FT_GlyphSlot slot = face_->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        std::optional<PixelBox> found;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned col = 0; col < bitmap.width; ++col) {
                if (bitmap.buffer[row * bitmap.pitch + col] <= 255 - inkBelow) continue;
                const int px = static_cast<int>(ix) + slot->bitmap_left + static_cast<int>(col);
                const int py = static_cast<int>(iy) - slot->bitmap_top + static_cast<int>(row);
                if (!found) found = PixelBox{px, py, px, py};
                found->left = std::min(found->left, px), found->right = std::max(found->right, px);
                found->top = std::min(found->top, py), found->bottom = std::max(found->bottom, py);
            }
        }
        return found;
    }

private:
    FreeTypeFace face_;
};

// The vertical forms of the job's font, and whether the job downloaded each: the forms of
// glyphs without an outline are not sent.
struct VerticalForm {
    FT_UInt glyph;
    bool downloaded;
};
std::map<FT_UInt, VerticalForm> verticalForms(const std::string& jobPath) {
    const std::string bytes = readFile(jobPath);
    FontCollector collector;
    readJob(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), collector);
    std::map<FT_UInt, VerticalForm> forms;
    if (collector.fonts().empty()) return forms;
    const DownloadedFont& font = collector.fonts()[0];
    for (const GlyphPair& pair : font.header.verticalPairs) {
        forms.emplace(pair.glyph, VerticalForm{pair.substitute, font.glyphsSent[pair.substitute]});
    }
    return forms;
}

struct Sample {
    const char* font;
    int block;
    bool vertical;
    int every;  // every n-th cell
    bool smooth = false;
};

// Compares the sampled cells of one chart; returns how many were compared and how many
// printed a vertical form.
std::pair<int, int> compareCells(const Sample& s) {
    ScratchDir dir;
    std::vector<std::string> args{"-f", "Font", "-t", s.font, "-a", std::to_string(s.block), "-z", std::to_string(s.block)};
    if (s.vertical) args.push_back("-v");
    const std::string job = chartJob(dir, args);
    std::vector<std::string> view{job, "-o", dir.file("page.png")};
    if (s.smooth) view.push_back("--smooth");
    const ToolRun run = runView(view);
    EXPECT_EQ(run.status, 0) << run.err;
    const PageImage page(dir.file("page.png"));
    EXPECT_TRUE(page.loaded());
    const Reference reference(s.font);
    EXPECT_NE(reference.face(), nullptr);
    if (!page.loaded() || reference.face() == nullptr) return {0, 0};
    const auto forms = s.vertical ? verticalForms(job) : std::map<FT_UInt, VerticalForm>{};
    const ChartPlace place;
    int compared = 0, substituted = 0;
    for (int cell = 0; cell < 256; cell += s.every) {
        const int r = cell / 16, k = cell % 16;
        const std::string what = std::string(s.font) + ", code " + std::to_string(s.block * 256 + cell);
        FT_UInt glyph = FT_Get_Char_Index(reference.face(), static_cast<FT_ULong>(s.block * 256 + cell));
        const auto form = forms.find(glyph);
        const bool vertical = form != forms.end();
        if (vertical && !form->second.downloaded) {
            EXPECT_EQ(page.inkCount(cellInside(place, k, r)), 0) << what << ": its vertical form was not sent";
            continue;
        }
        if (vertical) glyph = form->second.glyph;
        const auto expected = reference.inkBox(glyph, place.scale * 150 * place.dpi / 600, place.x(935 + 217.0 * k),
                                               place.y(1596 + 236.0 * r));
        if (!expected) continue;
        // Only cells whose glyph stays clear of the grid lines, so that the ink found is the glyph's.
        const PixelBox inside = cellInside(place, k, r);
        const PixelBox around{expected->left - 3, expected->top - 3, expected->right + 3, expected->bottom + 3};
        if (around.left < inside.left || around.top < inside.top || around.right > inside.right ||
            around.bottom > inside.bottom) {
            continue;
        }
        const auto found = page.inkBox(around);
        EXPECT_TRUE(found.has_value()) << what;
        if (!found) continue;
        EXPECT_NEAR(found->left, expected->left, 1) << what;
        EXPECT_NEAR(found->right, expected->right, 1) << what;
        EXPECT_NEAR(found->top, expected->top, 1) << what;
        EXPECT_NEAR(found->bottom, expected->bottom, 1) << what;
        ++compared;
        substituted += vertical ? 1 : 0;
    }
    return {compared, substituted};
}

TEST(RebuiltGlyphs, CellsMatchTheSourceFontDrawnByFreeTypeWithinAPixel) {
    const Sample samples[] = {
        {dejaVuSans, 0x00, false, 3},   // Latin-1, and glyph 0 for the control codes
        {dejaVuSans, 0x03, false, 5},   // Greek
        {gbsn00lp, 0x4E, false, 7},     // CJK ideographs
        {gbsn00lp, 0xFF, false, 3},     // fullwidth forms
    };
    for (Sample s : samples) {
        for (const bool smooth : {false, true}) {
            s.smooth = smooth;
            const auto [compared, substituted] = compareCells(s);
            EXPECT_GT(compared, 20) << s.font << " block " << s.block << (smooth ? ", smooth" : "");
            EXPECT_EQ(substituted, 0);
        }
    }
}

// A block beyond the BMP is drawn from its plane's font, whose characters travel under the
// codes' low 16 bits: each cell shows the source's glyph of the real code point.
TEST(RebuiltGlyphs, CellsOfAPlaneFontMatchTheSourceAtTheRealCodePoints) {
    const struct {
        Sample sample;
        int least;
    } cases[] = {
        {{dejaVuSans, 0x1D5, false, 2}, 20},  // mathematical alphanumerics, plane 1
        {{ipaGothic, 0x21D, false, 1}, 5},    // 9 ideographs of extension B, plane 2
    };
    for (const auto& c : cases) {
        const auto [compared, substituted] = compareCells(c.sample);
        EXPECT_GE(compared, c.least) << c.sample.font << " block " << c.sample.block;
        EXPECT_EQ(substituted, 0);
    }
}

TEST(RebuiltGlyphs, WithVerticalSubstitutionCellsMatchTheVerticalForms) {
    // gbsn00lp's vertical pairs start from the glyphs of accented Latin letters (U+00A8,
    // U+00E9, U+0101, ...) and of a few Cyrillic, Roman numeral and fullwidth forms.
    for (const int block : {0x00, 0x01}) {
        const auto [compared, substituted] = compareCells({gbsn00lp, block, true, 1});
        EXPECT_GE(compared, 12) << block;
        EXPECT_GE(substituted, 8) << block << ": " << compared << " compared";
    }
}

}  // namespace
}  // namespace tovan::testing
