// The conversion step of a run with a font of PostScript outlines, and the line that
// names the missing package in a build without the converter.
#include "tovanchart/conversion.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "sfnt/directory.h"

#ifdef TOVAN_CONVERTS_POSTSCRIPT
#include "otfconvert/otfconvert.h"
#endif

namespace tovan {

namespace {

// The `count` bytes at `at` of the font file, read in pieces as large as a read takes;
// nothing when they are not all there.
std::optional<std::vector<std::uint8_t>> bytesAt(FontFile& font, std::uint64_t at, std::size_t count) {
    if (at > UINT32_MAX || !font.seek(static_cast<std::uint32_t>(at))) return std::nullopt;
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t done = 0; done < count;) {
        const auto piece = static_cast<std::uint16_t>(std::min<std::size_t>(count - done, UINT16_MAX));
        if (!font.read(piece, bytes.data() + done)) return std::nullopt;
        done += piece;
    }
    return bytes;
}

// Where the offset table of face `faceIndex` begins: at the start of a single font, where
// the collection header's list says in a collection.
std::optional<std::uint64_t> offsetTableOf(FontFile& font, std::uint32_t faceIndex) {
    const auto tag = bytesAt(font, 0, collectionTagBytes);
    if (!tag) return std::nullopt;
    if (!isCollection(ByteView(*tag))) return 0;
    const auto header = bytesAt(font, 0, collectionHeaderBytes);
    const auto collection = header ? readCollectionHeader(ByteView(*header)) : std::nullopt;
    if (!collection || faceIndex >= collection->faceCount) return std::nullopt;
    const auto offset = bytesAt(font, faceOffsetAt(faceIndex), faceOffsetBytes);
    if (!offset) return std::nullopt;
    return *ByteView(*offset).u32(0);
}

}  // namespace

bool hasPostScriptOutlines(FontFile& font, std::uint32_t faceIndex) {
    const auto at = offsetTableOf(font, faceIndex);
    const auto front = at ? bytesAt(font, *at, offsetTableBytes) : std::nullopt;
    const auto offsetTable = front ? readOffsetTable(ByteView(*front)) : std::nullopt;
    if (!offsetTable) return false;
    if (offsetTable->sfntVersion == postScriptSfntVersion) return true;
    const auto directoryBytes = bytesAt(font, *at, offsetTable->directoryBytes());
    const auto directory = directoryBytes ? TableDirectory::read(ByteView(*directoryBytes)) : std::nullopt;
    return directory && (directory->find(tableTag("CFF ")) || directory->find(tableTag("CFF2")));
}

bool convertPostScriptOutlines(FontFile& font, const Options& options, std::uint32_t faceIndex) {
    if (!hasPostScriptOutlines(font, faceIndex)) return true;
#ifdef TOVAN_CONVERTS_POSTSCRIPT
    ConvertedFont converted;
    ConversionFailure failure;
    if (!convertFontFile(options.trueTypeName, faceIndex, converted, failure)) {
        if (conversionErrorNamesGlyph(failure.error)) {
            std::printf("client: %s: glyph %u %s\n", options.trueTypeName, static_cast<unsigned>(failure.glyph),
                        conversionErrorText(failure.error));
        } else {
            std::printf("client: %s %s\n", options.trueTypeName, conversionErrorText(failure.error));
        }
        return false;
    }
    std::printf("%s: PostScript outlines converted for download, %u glyphs\n", options.trueTypeName,
                static_cast<unsigned>(converted.glyphCount));
    const std::size_t size = converted.bytes.size();
    font.serve(converted.bytes.release(), size);
    return true;
#else
    std::printf("client: %s has PostScript outlines; converting them needs FreeType (Debian package libfreetype-dev)\n",
                options.trueTypeName);
    return false;
#endif
}

}  // namespace tovan
