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

// Opens face `faceIndex` (below 65536: FreeType keeps the named instance of a variable font
// in the index's upper half) of the font `args` describes and hands it to `work`
// (FT_Face -> ConversionError), which notes its failure in `failure`. Memory running out
// anywhere is a failure of its own. True when the work succeeded.
template <class Work>
bool runOnFace(const FT_Open_Args& args, std::uint32_t faceIndex, ConversionFailure& failure, Work work) {
    failure = {};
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
            work(face.get());
        }
    } catch (const std::bad_alloc&) {
        fail(failure, ConversionError::outOfMemory);
    } catch (const std::length_error&) {
        fail(failure, ConversionError::outOfMemory);
    }
    return failure.error == ConversionError::none;
}

// runOnFace for a conversion that fills `font`: left empty on every failure.
template <class ConvertFace>
bool runConversion(const FT_Open_Args& args, std::uint32_t faceIndex, ConvertedFont& font, ConversionFailure& failure,
                   ConvertFace convertFace) {
    font = ConvertedFont{};
    if (runOnFace(args, faceIndex, failure, convertFace)) return true;
    font = ConvertedFont{};
    return false;
}

}  // namespace tovan
