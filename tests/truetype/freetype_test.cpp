// A real font against FreeType: DejaVu Sans registers with mapping 590 and its header
// values, and every code 0 to 0xFFFF maps to the glyph that FreeType's lookup in the
// font's (3, 1) character map gives.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <fstream>
#include <iterator>

#include "truetype/cmap.h"
#include "libraryfixture.h"

namespace tovan::testing {
namespace {

constexpr const char* dejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

Bytes readFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class FreeTypeFace {
public:
    explicit FreeTypeFace(const char* path) {
        if (FT_Init_FreeType(&library_) == 0) FT_New_Face(library_, path, 0, &face_);
    }
    ~FreeTypeFace() {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }
    FT_Face get() const { return face_; }

    bool selectCharmap(FT_UShort platform, FT_UShort encoding) {
        for (FT_Int i = 0; i < face_->num_charmaps; ++i) {
            FT_CharMap charmap = face_->charmaps[i];
            if (charmap->platform_id == platform && charmap->encoding_id == encoding) {
                return FT_Set_Charmap(face_, charmap) == 0;
            }
        }
        return false;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

using RealFont = LibraryTest;

// DejaVu Sans lists a (3, 1) format 4 subtable before a (3, 10) format 12 one; the first
// Windows record decides, so the font registers as Unicode. Its OS/2 table is version 1.
TEST_F(RealFont, DejaVuSansMapsEveryCodeAsFreeTypeDoes) {
    MemoryFont font(readFile(dejaVuSans));
    ASSERT_FALSE(font.bytes.empty()) << dejaVuSans;
    FreeTypeFace face(dejaVuSans);
    ASSERT_NE(face.get(), nullptr);
    ASSERT_TRUE(face.selectCharmap(3, 1));

    FontInfo info{};
    ASSERT_TRUE(font.registerFont(info)) << "error " << tovanttlib_GetLastError();
    EXPECT_EQ(info.mapping, 590u);
    const FontRecord* record = findFontRecord(info.fontHandle);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->lastGlyph, face.get()->num_glyphs - 1);
    EXPECT_EQ(record->unitsPerEm, face.get()->units_per_EM);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face.get(), FT_SFNT_OS2));
    ASSERT_NE(os2, nullptr);
    EXPECT_EQ(record->typoDescender, os2->sTypoDescender);
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face.get(), FT_SFNT_HHEA));
    ASSERT_NE(hhea, nullptr);
    EXPECT_EQ(record->numberOfHMetrics, hhea->number_Of_HMetrics);
    EXPECT_EQ(record->vertSubst.pairs, nullptr);
    EXPECT_EQ(record->numOfLongVerMetrics, 0);

    int mapped = 0;
    for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
        const auto expected = static_cast<std::uint16_t>(FT_Get_Char_Index(face.get(), code));
        const std::uint16_t glyph =
            codeToGlyph(static_cast<std::uint16_t>(code), subtableOf(record->cmapInfo), record->lastGlyph);
        ASSERT_EQ(glyph, expected) << "code " << code;
        mapped += glyph != 0;
    }
    EXPECT_GT(mapped, 3000);
}

}  // namespace
}  // namespace tovan::testing
