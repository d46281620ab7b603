// The module's table: each entry runs one conversion and hands its font over as a malloc block.
#include "otfconvert/preparermodule.h"

#include "otfconvert/type1.h"
#include "otfconvert/webfont.h"

namespace tovan {

namespace {

using Conversion = bool (*)(const char*, std::uint32_t, ConvertedFont&, ConversionFailure&);

template <Conversion conversion>
bool prepare(const char* path, std::uint32_t faceIndex, PreparedFont* font, ConversionFailure* failure) {
    ConvertedFont converted;
    const bool done = conversion(path, faceIndex, converted, *failure);
    font->size = converted.bytes.size();
    font->glyphCount = converted.glyphCount;
    font->outlinesConverted = converted.outlinesConverted;
    font->bytes = converted.bytes.release();
    return done;
}

bool convertType1Face(const char* path, std::uint32_t, ConvertedFont& font, ConversionFailure& failure) {
    return convertType1File(path, font, failure);
}

constexpr FontPreparer preparer{
    fontPreparerInterface,  prepare<convertFontFile>, prepare<unpackWebFontFile>, prepare<convertType1Face>,
    conversionErrorText,    conversionErrorNamesGlyph,
};

}  // namespace

}  // namespace tovan

extern "C" [[gnu::visibility("default")]] const tovan::FontPreparer* tovanFontPreparer() { return &tovan::preparer; }
