// Glyphs drawn from fonts rebuilt out of the job's bytes, against the source font drawn by
// FreeType at the same size and place: each sampled cell's ink box lies within a pixel of
// FreeType's, in pages painted by the printer's rule and in smooth ones, plane fonts' among
// them. With vertical substitution, the cells of glyphs with a vertical form match that form.
// Where the printer stands a glyph elsewhere than FreeType does, FreeType's ink is moved as
// far: a vertical form by the side bearing of the code's own glyph, a composite taking its
// metrics from a component by that component's side bearing, and under vertical rotation
// every glyph's ink to the origin. Undefined codes of a Win31J chart print the character
// sent under 0xA5.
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

    // Where FreeType puts the left edge of the glyph's ink, in font units from the origin: its
    // left side bearing.
    FT_Pos bearing(FT_UInt glyph) const {
        if (FT_Load_Glyph(face(), glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return 0;
        return face_->glyph->metrics.horiBearingX;
    }
    // The component of a composite glyph that carries USE_MY_METRICS, if one does.
    std::optional<FT_UInt> metricsComponent(FT_UInt glyph) const {
        if (FT_Load_Glyph(face(), glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE) != 0) return {};
        for (FT_UInt i = 0; i < face_->glyph->num_subglyphs; ++i) {
            FT_Int index = 0, arg1 = 0, arg2 = 0;
            FT_UInt flags = 0;
            FT_Matrix transform{};
            FT_Get_SubGlyph_Info(face_->glyph, i, &index, &flags, &arg1, &arg2, &transform);
            if ((flags & FT_SUBGLYPH_FLAG_USE_MY_METRICS) != 0) return static_cast<FT_UInt>(index);
        }
        return {};
    }
    // How far right of where FreeType draws it, in font units, the printer draws `drawn` for a
    // code whose own glyph is `own`: under vertical rotation its ink from the origin; a
    // composite with a metrics component with that component's outline at the origin plus its
    // offset (FreeType adds the component's side bearing); any other glyph by the side bearing
    // of the code's own glyph.
    FT_Pos printerShift(FT_UInt own, FT_UInt drawn, bool rotation) const {
        if (rotation) return -bearing(drawn);
        if (const auto component = metricsComponent(drawn)) return -bearing(*component);
        return bearing(own) - bearing(drawn);
    }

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

// The glyph of each code the job's font was sent a character under.
std::map<std::uint16_t, FT_UInt> sentCodes(const std::string& jobPath) {
    const std::string bytes = readFile(jobPath);
    FontCollector collector;
    readJob(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), collector);
    std::map<std::uint16_t, FT_UInt> codes;
    if (collector.fonts().empty()) return codes;
    for (const DownloadedCharacter& c : collector.fonts()[0].characters) codes[c.code] = c.record.glyphIndex;
    return codes;
}

struct Sample {
    const char* font;
    int block;
    bool vertical;
    int every;  // every n-th cell
    bool smooth = false;
    bool rotation = false;
    bool win31j = false;  // codes of mapping 619, glyphs as the job sent them
};

struct Compared {
    int cells = 0;        // compared
    int substituted = 0;  // of them, printing a vertical form
    int moved = 0;        // of them, standing elsewhere than FreeType stands them
    int undefined = 0;    // of them, of codes the job sent no character under
};

// The glyph a code prints: in a Unicode chart the source's; in a Win31J chart the one sent
// under the code, and for a code from 0x00 to 0xFF sent none that sent under 0xA5.
FT_UInt glyphOfCode(const Sample& s, const Reference& reference, const std::map<std::uint16_t, FT_UInt>& sent, int code) {
    if (!s.win31j) return FT_Get_Char_Index(reference.face(), static_cast<FT_ULong>(code));
    const auto own = sent.find(static_cast<std::uint16_t>(code));
    if (own != sent.end()) return own->second;
    const auto dot = sent.find(0xA5);
    return code <= 0xFF && dot != sent.end() ? dot->second : 0;
}

// Compares the sampled cells of one chart.
Compared compareCells(const Sample& s) {
    ScratchDir dir;
    std::vector<std::string> args{"-f", "Font", "-t", s.font, "-a", std::to_string(s.block), "-z", std::to_string(s.block)};
    if (s.vertical) args.push_back("-v");
    if (s.rotation) args.push_back("-r");
    if (s.win31j) args.insert(args.end(), {"-m", "619"});
    const std::string job = chartJob(dir, args);
    std::vector<std::string> view{job, "-o", dir.file("page.png")};
    if (s.smooth) view.push_back("--smooth");
    const ToolRun run = runView(view);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const PageImage page(dir.file("page.png"));
    EXPECT_TRUE(page.loaded());
    const Reference reference(s.font);
    EXPECT_NE(reference.face(), nullptr);
    if (!page.loaded() || reference.face() == nullptr) return {};
    const auto forms = s.vertical ? verticalForms(job) : std::map<FT_UInt, VerticalForm>{};
    const auto sent = sentCodes(job);
    const ChartPlace place;
    const double em = place.scale * 150 * place.dpi / 600;
    Compared compared;
    for (int cell = 0; cell < 256; cell += s.every) {
        const int r = cell / 16, k = cell % 16;
        const std::string what = std::string(s.font) + ", code " + std::to_string(s.block * 256 + cell);
        const FT_UInt own = glyphOfCode(s, reference, sent, s.block * 256 + cell);
        FT_UInt glyph = own;
        const auto form = forms.find(glyph);
        const bool vertical = form != forms.end();
        if (vertical && !form->second.downloaded) {
            EXPECT_EQ(page.inkCount(cellInside(place, k, r)), 0) << what << ": its vertical form was not sent";
            continue;
        }
        if (vertical) glyph = form->second.glyph;
        const FT_Pos shift = reference.printerShift(own, glyph, s.rotation);
        const auto expected = reference.inkBox(glyph, em, place.x(935 + 217.0 * k) + shift * em / reference.face()->units_per_EM,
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
        ++compared.cells;
        compared.substituted += vertical ? 1 : 0;
        compared.moved += std::abs(shift * em / reference.face()->units_per_EM) >= 2 ? 1 : 0;
        compared.undefined += sent.count(static_cast<std::uint16_t>(s.block * 256 + cell)) == 0 ? 1 : 0;
    }
    return compared;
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
            const Compared compared = compareCells(s);
            EXPECT_GT(compared.cells, 20) << s.font << " block " << s.block << (smooth ? ", smooth" : "");
            EXPECT_EQ(compared.substituted, 0);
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
        const Compared compared = compareCells(c.sample);
        EXPECT_GE(compared.cells, c.least) << c.sample.font << " block " << c.sample.block;
        EXPECT_EQ(compared.substituted, 0);
    }
}

TEST(RebuiltGlyphs, WithVerticalSubstitutionCellsMatchTheVerticalFormsStoodByTheCodesOwnSideBearing) {
    // gbsn00lp's vertical pairs start from the glyphs of accented Latin letters (U+00A8,
    // U+00E9, U+0101, ...): their forms stand a quarter em right of where their own side
    // bearings would stand them, most against the cell's right line, where their ink is not
    // told apart from the line's. IPA Gothic's pairs start from punctuation and small kana,
    // the brackets' forms far from their own side bearings (U+3008: 1,094 units, its form's 106).
    const struct {
        Sample sample;
        int least, substituted, moved;
    } cases[] = {
        {{gbsn00lp, 0x00, true, 1}, 100, 2, 2},
        {{ipaGothic, 0x30, true, 1}, 240, 40, 30},
    };
    for (const auto& c : cases) {
        const Compared compared = compareCells(c.sample);
        const std::string what = std::string(c.sample.font) + " block " + std::to_string(c.sample.block);
        EXPECT_GE(compared.cells, c.least) << what;
        EXPECT_GE(compared.substituted, c.substituted) << what << ": " << compared.cells << " compared";
        EXPECT_GE(compared.moved, c.moved) << what;
    }
}

// Under vertical rotation each glyph's ink starts at the origin, vertical forms' too; and a
// composite whose component carries USE_MY_METRICS stands with that component at its offset
// from the origin (DejaVu Sans's accented capitals: E in È from the origin, not 201 units on).
TEST(RebuiltGlyphs, CellsStandWhereThePrinterStandsThemUnderRotationAndWithMetricsComponents) {
    const struct {
        Sample sample;
        int least, moved;
    } cases[] = {
        {{dejaVuSans, 0x00, false, 1}, 240, 40},
        {{dejaVuSans, 0x00, false, 1, false, true}, 240, 130},
        {{dejaVuSans, 0x00, false, 1, true, true}, 240, 130},
        {{ipaGothic, 0x30, false, 1, false, true}, 240, 230},
        {{ipaGothic, 0x30, true, 1, false, true}, 240, 220},
    };
    for (const auto& c : cases) {
        const Compared compared = compareCells(c.sample);
        const std::string what = std::string(c.sample.font) + " block " + std::to_string(c.sample.block) +
                                 (c.sample.vertical ? " -v" : "") + (c.sample.rotation ? " -r" : "") +
                                 (c.sample.smooth ? ", smooth" : "");
        EXPECT_GE(compared.cells, c.least) << what;
        EXPECT_GE(compared.moved, c.moved) << what;
    }
}

// A Win31J font's header gives the codes 0x00 to 0xFF the character 0xA5: in IPA Gothic's
// block 0 the codes it does not map print its half-width middle dot, the others their own.
TEST(RebuiltGlyphs, UndefinedCodesOfAWin31JBlockPrintTheCharacterSentUnderA5) {
    const Compared compared = compareCells({ipaGothic, 0x00, false, 1, false, false, true});
    EXPECT_GE(compared.cells, 200);
    EXPECT_GE(compared.undefined, 90);
}

}  // namespace
}  // namespace tovan::testing
