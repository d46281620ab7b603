// FreeType's reading of a font, the reference the tool's TrueType runs are checked against.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>

namespace tovan::testing {

// A font as FreeType reads it, with the (3, 1) character map selected: the reference for
// which code maps to which glyph.
class FreeTypeFace {
public:
    explicit FreeTypeFace(const char* path) {
        if (FT_Init_FreeType(&library_) == 0 && FT_New_Face(library_, path, 0, &face_) == 0) {
            for (FT_Int i = 0; i < face_->num_charmaps; ++i) {
                const FT_CharMap charmap = face_->charmaps[i];
                if (charmap->platform_id == 3 && charmap->encoding_id == 1) FT_Set_Charmap(face_, charmap);
            }
        }
    }
    ~FreeTypeFace() {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;
    std::uint16_t glyphOf(std::uint32_t code) const { return static_cast<std::uint16_t>(FT_Get_Char_Index(face_, code)); }
    bool loaded() const { return face_ != nullptr; }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

}  // namespace tovan::testing
