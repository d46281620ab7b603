// The frame of every conversion: FreeType opens the face, the conversion proper runs on it,
// and every failure (FreeType's, a refused glyph, memory that cannot be had) leaves the
// result empty with the reason noted.
#pragma once

#include <new>
#include <stdexcept>

#include "otfconvert/freetypeface.h"
#include "otfconvert/glyphtables.h"

namespace tovan {

// The conversion of an open sfnt face with PostScript outlines (otfconvert.cpp), for the
// conversions that reach such a face another way (an unpacked web font).
ConversionError convertPostScriptFace(FT_Face face, ConvertedFont& font, ConversionFailure& failure);

// Opens face `faceIndex` of the font `args` describes and hands it to `convertFace`
// (FT_Face -> ConversionError), which fills `font`. True when it succeeded.
template <class ConvertFace>
bool runConversion(const FT_Open_Args& args, std::uint32_t faceIndex, ConvertedFont& font, ConversionFailure& failure,
                   ConvertFace convertFace) {
    font = ConvertedFont{};
    failure = {};
    // FreeType keeps the named instance of a variable font in the index's upper half.
    if (faceIndex > 0xFFFF) {
        fail(failure, ConversionError::unreadableFont);
        return false;
    }
    try {
        const FreeTypeFace face(args, static_cast<FT_Long>(faceIndex));
        if (face.library() == nullptr) {
            fail(failure, ConversionError::outOfMemory);
        } else if (!face) {
            fail(failure, ConversionError::unreadableFont);
        } else {
            convertFace(face.get());
        }
    } catch (const std::bad_alloc&) {
        fail(failure, ConversionError::outOfMemory);
    } catch (const std::length_error&) {
        fail(failure, ConversionError::outOfMemory);
    }
    if (failure.error != ConversionError::none) font = ConvertedFont{};
    return failure.error == ConversionError::none;
}

}  // namespace tovan
