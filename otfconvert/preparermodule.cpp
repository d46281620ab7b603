// The module's table: each entry runs one conversion and hands its font over as a malloc block.
#include "otfconvert/preparermodule.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "otfconvert/bitmapfont.h"
#include "otfconvert/instance.h"
#include "otfconvert/type1.h"
#include "otfconvert/webfont.h"

namespace tovan {

namespace {

using Conversion = bool (*)(const char*, std::uint32_t, ConvertedFont&, ConversionFailure&);

// Hands the converted font over as a malloc block: null and empty after a failure, which
// leaves `converted` empty.
void handOver(ConvertedFont& converted, PreparedFont* font) {
    font->size = converted.bytes.size();
    font->glyphCount = converted.glyphCount;
    font->outlinesConverted = converted.outlinesConverted;
    font->strikeWidth = converted.strikeWidth;
    font->strikeHeight = converted.strikeHeight;
    font->bytes = converted.bytes.release();
}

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

bool convertType1Face(const char* path, std::uint32_t, ConvertedFont& font, ConversionFailure& failure) {
    return convertType1File(path, font, failure);
}

template <class T>
T* allocateArray(std::size_t count) {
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
    record->axisCount = static_cast<std::uint32_t>(axes);
    record->instanceCount = static_cast<std::uint32_t>(instances);
    record->axes = allocateArray<VariationAxis>(axes);
    record->names = allocateArray<char*>(instances);
    record->coordinates = allocateArray<double>(instances * axes);
    bool whole = record->axes != nullptr && record->names != nullptr && record->coordinates != nullptr;
    for (std::size_t a = 0; whole && a < axes; ++a) record->axes[a] = space.axes[a];
    for (std::size_t i = 0; whole && i < instances; ++i) {
        const NamedInstance& instance = space.instances[i];
        record->names[i] = allocateArray<char>(instance.name.size() + 1);
        whole = record->names[i] != nullptr;
        if (whole) std::memcpy(record->names[i], instance.name.c_str(), instance.name.size() + 1);
        for (std::size_t a = 0; whole && a < axes; ++a) {
            record->coordinates[i * axes + a] = a < instance.coordinates.size() ? instance.coordinates[a] : 0;
        }
    }
    if (whole) return true;
    releaseDesignSpace(record);
    *failure = {ConversionError::outOfMemory};
    return false;
}

bool prepareInstance(const char* path, std::uint32_t faceIndex, std::uint32_t namedInstance, const double* coordinates,
                     std::uint32_t coordinateCount, PreparedFont* font, ConversionFailure* failure) {
    ConvertedFont converted;
    bool done = false;
    try {
        const InstanceRequest request{namedInstance, std::vector<double>(coordinates, coordinates + coordinateCount)};
        done = instanceFontFile(path, faceIndex, request, converted, *failure);
    } catch (const std::bad_alloc&) {
        *failure = {ConversionError::outOfMemory};
    }
    handOver(converted, font);
    return done;
}

constexpr FontPreparer preparer{
    fontPreparerInterface,   prepare<convertFontFile>, prepare<unpackWebFontFile>, prepare<convertType1Face>,
    readDesignSpace,         releaseDesignSpace,       prepareInstance,            conversionErrorText,
    conversionErrorNamesGlyph, convertBitmaps,
};

}  // namespace

}  // namespace tovan

extern "C" [[gnu::visibility("default")]] const tovan::FontPreparer* tovanFontPreparer() { return &tovan::preparer; }
