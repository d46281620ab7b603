// The module's table: each entry runs one conversion and hands its font over as a malloc block.
#include "otfconvert/preparermodule.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "otfconvert/bitmapfont.h"
#include "otfconvert/freetypeface.h"
#include "otfconvert/instance.h"
#include "otfconvert/type1.h"
#include "otfconvert/webfont.h"

namespace tovan {

namespace {

using Conversion = bool (*)(const char*, std::uint32_t, ConvertedFont&, ConversionFailure&);

// Hands the converted font over as a malloc block: null and empty after a failure, which
// leaves `converted` empty.
void handOver(ConvertedFont& converted, PreparedFont* font) {
    // The size is read before release() gives the malloc block away; from then on the module's
    // caller owns it and frees it.
    font->size = converted.bytes.size();
    font->glyphCount = converted.glyphCount;
    font->outlinesConverted = converted.outlinesConverted;
    font->strikeWidth = converted.strikeWidth;
    font->strikeHeight = converted.strikeHeight;
    font->bytes = converted.bytes.release();
}

// Taking the conversion as a template argument gives each instance the plain PrepareFaceFunction
// signature the table needs. `font` is filled after a failure too, with null bytes, so the caller
// never sees stale values.
template <Conversion conversion>
bool prepare(const char* path, std::uint32_t faceIndex, PreparedFont* font, ConversionFailure* failure) {
    ConvertedFont converted;
    const bool done = conversion(path, faceIndex, converted, *failure);
    handOver(converted, font);
    return done;
}

bool convertBitmaps(const char* path, std::uint32_t faceIndex, std::uint32_t strikePixels, PreparedFont* font,
                    ConversionFailure* failure) {
    ConvertedFont converted;
    const bool done = convertBitmapFontFile(path, faceIndex, {strikePixels}, converted, *failure);
    handOver(converted, font);
    return done;
}

// Drops the face index to fit the Conversion signature, so every index gives the same result.
bool convertType1Face(const char* path, std::uint32_t, ConvertedFont& font, ConversionFailure& failure) {
    return convertType1File(path, font, failure);
}

template <class T>
T* allocateArray(std::size_t count) {
    // calloc may return null for zero bytes, which callers would take for lack of memory, so an
    // empty array gets one element. The zeroed memory also lets a release run over a half-filled
    // pointer array, since freeing null does nothing.
    return static_cast<T*>(std::calloc(count == 0 ? 1 : count, sizeof(T)));
}

void releaseDesignSpace(DesignSpaceRecord* space) {
    for (std::uint32_t i = 0; space->names != nullptr && i < space->instanceCount; ++i) std::free(space->names[i]);
    std::free(space->names);
    std::free(space->axes);
    std::free(space->coordinates);
    *space = DesignSpaceRecord{};
}

bool readDesignSpace(const char* path, std::uint32_t faceIndex, DesignSpaceRecord* record, ConversionFailure* failure) {
    *record = DesignSpaceRecord{};
    DesignSpace space;  // read inside the conversion's frame, where running out of memory is a failure
    if (!readDesignSpaceFile(path, faceIndex, space, *failure)) return false;
    const std::size_t axes = space.axes.size(), instances = space.instances.size();
    // The counts go in before the arrays are filled, because releaseDesignSpace needs
    // instanceCount to free the names of a partly built record.
    record->axisCount = static_cast<std::uint32_t>(axes);
    record->instanceCount = static_cast<std::uint32_t>(instances);
    record->axes = allocateArray<VariationAxis>(axes);
    record->names = allocateArray<char*>(instances);
    // One row per instance: with 2 axes, instance 3's value on axis 1 is at 3 * 2 + 1 = 7.
    record->coordinates = allocateArray<double>(instances * axes);
    bool whole = record->axes != nullptr && record->names != nullptr && record->coordinates != nullptr;
    for (std::size_t a = 0; whole && a < axes; ++a) record->axes[a] = space.axes[a];
    for (std::size_t i = 0; whole && i < instances; ++i) {
        const NamedInstance& instance = space.instances[i];
        record->names[i] = allocateArray<char>(instance.name.size() + 1);
        // Once this is false no loop goes on, and the names not reached stay null for the release
        // below.
        whole = record->names[i] != nullptr;
        if (whole) std::memcpy(record->names[i], instance.name.c_str(), instance.name.size() + 1);
        for (std::size_t a = 0; whole && a < axes; ++a) {
            // An instance with fewer coordinates than axes gets 0 for the rest instead of a read
            // past its vector's end.
            record->coordinates[i * axes + a] = a < instance.coordinates.size() ? instance.coordinates[a] : 0;
        }
    }
    if (whole) return true;
    releaseDesignSpace(record);
    *failure = {ConversionError::outOfMemory};
    return false;
}

void releaseGlyphNames(GlyphNamesRecord* record) {
    for (std::uint32_t g = 0; record->names != nullptr && g < record->glyphCount; ++g) std::free(record->names[g]);
    std::free(record->names);
    std::free(record->codes);
    std::free(record->glyphs);
    *record = GlyphNamesRecord{};
}

bool readGlyphNames(const char* path, const std::uint8_t* bytes, std::size_t size, std::uint32_t faceIndex,
                    GlyphNamesRecord* record, ConversionFailure* failure) {
    *record = GlyphNamesRecord{};
    const FreeTypeFace face = path != nullptr ? FreeTypeFace(path, static_cast<FT_Long>(faceIndex))
                                              : FreeTypeFace(std::span<const std::uint8_t>(bytes, size), 0);
    if (!face) {
        *failure = {ConversionError::unreadableFont};
        return false;
    }
    const auto glyphCount = static_cast<std::uint32_t>(std::max<FT_Long>(face->num_glyphs, 0));
    // The Unicode map where the face has one, else its own (a symbol font's codes at 0xF000).
    if (FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE) != 0 && face->charmap == nullptr && face->num_charmaps > 0) {
        FT_Set_Charmap(face.get(), face->charmaps[0]);
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> codes;  // code, glyph
    FT_UInt glyph = 0;
    // FreeType marks the end of the map with glyph 0, not code 0, which can itself be mapped. It
    // goes through the codes in ascending order, the order GlyphNamesRecord promises; a glyph
    // reached by several codes appears once for each.
    for (FT_ULong code = FT_Get_First_Char(face.get(), &glyph); glyph != 0; code = FT_Get_Next_Char(face.get(), code, &glyph)) {
        codes.emplace_back(static_cast<std::uint32_t>(code), glyph);
    }
    record->glyphCount = glyphCount;
    record->names = allocateArray<char*>(glyphCount);
    record->codeCount = static_cast<std::uint32_t>(codes.size());
    record->codes = allocateArray<std::uint32_t>(codes.size());
    record->glyphs = allocateArray<std::uint32_t>(codes.size());
    bool whole = record->names != nullptr && record->codes != nullptr && record->glyphs != nullptr;
    char name[256];
    for (std::uint32_t g = 0; whole && g < glyphCount; ++g) {
        // A face without names, or a glyph whose name cannot be read, gets an empty text; FreeType
        // cuts a longer name to the buffer, 255 characters and the terminator.
        if (!FT_HAS_GLYPH_NAMES(face.get()) || FT_Get_Glyph_Name(face.get(), g, name, sizeof name) != 0) name[0] = '\0';
        const std::size_t length = std::strlen(name);
        record->names[g] = allocateArray<char>(length + 1);
        whole = record->names[g] != nullptr;
        if (whole) std::memcpy(record->names[g], name, length + 1);
    }
    for (std::size_t i = 0; whole && i < codes.size(); ++i) {
        record->codes[i] = codes[i].first;
        record->glyphs[i] = codes[i].second;
    }
    if (whole) return true;
    releaseGlyphNames(record);
    *failure = {ConversionError::outOfMemory};
    return false;
}

bool prepareInstance(const char* path, std::uint32_t faceIndex, std::uint32_t namedInstance, const double* coordinates,
                     std::uint32_t coordinateCount, PreparedFont* font, ConversionFailure* failure) {
    ConvertedFont converted;
    bool done = false;
    try {
        // Copying the coordinates can throw before instanceFontFile is entered; the catch turns
        // that into a failure, so that it does not cross into the caller of a plain function
        // table. With a count of 0 `coordinates` is not read.
        const InstanceRequest request{namedInstance, std::vector<double>(coordinates, coordinates + coordinateCount)};
        done = instanceFontFile(path, faceIndex, request, converted, *failure);
    } catch (const std::bad_alloc&) {
        *failure = {ConversionError::outOfMemory};
    }
    handOver(converted, font);
    return done;
}

// The initialisers go by position and must follow the field order of FontPreparer. Several entries
// share one type, so a swap, say of the web font and Type 1 conversions, would still compile.
constexpr FontPreparer preparer{
    fontPreparerInterface,   prepare<convertFontFile>, prepare<unpackWebFontFile>, prepare<convertType1Face>,
    readDesignSpace,         releaseDesignSpace,       prepareInstance,            conversionErrorText,
    conversionErrorNamesGlyph, convertBitmaps,         readGlyphNames,           releaseGlyphNames,
};

}  // namespace

}  // namespace tovan

// C linkage keeps the symbol's name equal to fontPreparerSymbol, and default visibility exports it
// even in a build that hides symbols. The table is static, so the pointer holds as long as the
// module stays loaded.
extern "C" [[gnu::visibility("default")]] const tovan::FontPreparer* tovanFontPreparer() { return &tovan::preparer; }
