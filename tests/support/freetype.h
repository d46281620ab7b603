// FreeType as the tests' reference for fonts: the one face holder, and what several tests
// ask of a face.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cstdint>
#include <vector>

#include "otfconvert/freetypeface.h"

namespace tovan::testing {

// Selects the face's character map of `platform` and `encoding`; false when it has none.
inline bool selectCharmap(FT_Face face, FT_UShort platform, FT_UShort encoding) {
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
        const FT_CharMap charmap = face->charmaps[i];
        if (charmap->platform_id == platform && charmap->encoding_id == encoding) {
            return FT_Set_Charmap(face, charmap) == 0;
        }
    }
    return false;
}

// The glyph the face's selected character map gives `code`; 0 for a code it does not map.
inline std::uint16_t glyphOf(FT_Face face, std::uint32_t code) {
    return static_cast<std::uint16_t>(FT_Get_Char_Index(face, code));
}

// A table's bytes as FreeType loads them; empty when the font has none.
inline std::vector<std::uint8_t> sfntTable(FT_Face face, FT_ULong tag) {
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0) return {};
    std::vector<std::uint8_t> bytes(length);
    FT_Load_Sfnt_Table(face, tag, 0, bytes.data(), &length);
    return bytes;
}

}  // namespace tovan::testing
