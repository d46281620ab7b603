// Feeds arbitrary bytes to the conversions: the kind the font-file layer tells from the first
// bytes chooses the unpacking of a web font (WOFF, WOFF2), the conversion of a Type 1 font,
// the outlines of a bitmap font's pixels (PCF or BDF, gzip-compressed or not), or the
// conversion of PostScript outlines of an sfnt (FreeType opening them from memory, as the
// first face or, steered by the input's last byte, the second; an sfnt is also tried as a
// font of bitmap strikes), then registers whatever
// converts with the TrueType library and downloads the whole font into a memory stream. An
// input that is a variable font is also made into one of its named instances (which one
// steered by the input's first byte), and the instance registered and downloaded the same
// way. Any crash, out-of-bounds access, undefined behaviour or leaked block is a fault: a
// hostile font must only ever be refused, by the conversion or the library.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "fuzz/memoryfont.h"
#include "otfconvert/bitmapfont.h"
#include "otfconvert/instance.h"
#include "otfconvert/otfconvert.h"
#include "otfconvert/type1.h"
#include "otfconvert/webfont.h"
#include "sfnt/filekind.h"
#include "streamwriter/stream.h"
#include "truetype/registry.h"
#include "truetype/tovanttlib.h"

using namespace tovan::fuzzing;

namespace {

// Registers the font made from the input and downloads all of it.
void downloadMade(const tovan::ConvertedFont& font) {
    if (font.bytes.size() < 12 || (font.outlinesConverted && font.glyphCount == 0)) std::abort();
    tovan::libraryState.handleCounter = 0;
    tovan::tovanttlib_Initialize(allocate, release);
    File file{font.bytes.data(), font.bytes.size(), 0};
    tovan::FontInfo info{};
    if (tovan::tovanttlib_RegisterFont(seek, read, &file, &info)) {
        std::int64_t written = 0;
        tovan::Stream* stream = tovan::createStream(4096, countBytes, &written);
        if (stream == nullptr) std::abort();
        tovan::tovanttlib_DownloadFont(stream, info.fontHandle, "Fuzz");
        tovan::closeStream(stream);
    }
    tovan::tovanttlib_Terminate();
    if (liveBlocks != 0) std::abort();
}

// What a conversion gave: the font downloaded, or a refusal that leaves no font and names its error.
void checkOutcome(bool made, const tovan::ConvertedFont& font, const tovan::ConversionFailure& failure) {
    if (made) {
        downloadMade(font);
    } else if (failure.error == tovan::ConversionError::none || !font.bytes.empty()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint32_t face = size > 0 && data[size - 1] == 0xFF ? 1 : 0;
    tovan::ConvertedFont font;
    tovan::ConversionFailure failure;
    const std::span bytes(data, size);
    bool made = false;
    const auto kind = tovan::fontFileKindOf(tovan::ByteView(bytes.first(std::min(size, tovan::fontFileKindBytes))));
    switch (kind) {
        case tovan::FontFileKind::woff:
        case tovan::FontFileKind::woff2: made = tovan::unpackWebFontBytes(bytes, face, font, failure); break;
        case tovan::FontFileKind::type1: made = tovan::convertType1Bytes(bytes, font, failure); break;
        case tovan::FontFileKind::pcf:
        case tovan::FontFileKind::bdf:
        case tovan::FontFileKind::gzip: made = tovan::convertBitmapFontBytes(bytes, face, {}, font, failure); break;
        default: made = tovan::convertFontBytes(bytes, face, font, failure); break;
    }
    checkOutcome(made, font, failure);
    if (kind == tovan::FontFileKind::sfnt || kind == tovan::FontFileKind::collection) {
        checkOutcome(tovan::convertBitmapFontBytes(bytes, face, {}, font, failure), font, failure);
    }

    tovan::DesignSpace space;
    if (!tovan::readDesignSpaceBytes(bytes, face, space, failure) || space.instances.empty()) return 0;
    const auto named = static_cast<std::uint32_t>(data[0] % space.instances.size() + 1);
    checkOutcome(tovan::instanceFontBytes(bytes, face, {named, {}}, font, failure), font, failure);
    return 0;
}
