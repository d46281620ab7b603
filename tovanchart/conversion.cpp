// The conversion step of a run with a font of PostScript outlines, and the line that
// names the missing package in a build without the converter.
#include "tovanchart/conversion.h"

#include <cstdio>
#include <optional>

#ifdef TOVAN_CONVERTS_POSTSCRIPT
#include "otfconvert/otfconvert.h"
#endif

namespace tovan {

namespace {

constexpr std::uint32_t tagOf(const char (&name)[5]) {
    return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16 |
           std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint32_t(std::uint8_t(name[3]));
}

std::optional<std::uint32_t> readNumber(FontFile& font, std::uint64_t at, std::uint16_t bytes) {
    std::uint8_t buffer[4] = {};
    if (at > 0xFFFFFFFFu || !font.seek(static_cast<std::uint32_t>(at)) || !font.read(bytes, buffer)) return std::nullopt;
    std::uint32_t value = 0;
    for (std::uint16_t i = 0; i < bytes; ++i) value = value << 8 | buffer[i];
    return value;
}

}  // namespace

bool hasPostScriptOutlines(FontFile& font, std::uint32_t faceIndex) {
    std::uint64_t directory = 0;
    auto version = readNumber(font, 0, 4);
    if (version == tagOf("ttcf")) {
        const auto faces = readNumber(font, 8, 4);
        if (!faces || faceIndex >= *faces) return false;
        const auto offset = readNumber(font, 12 + 4ull * faceIndex, 4);
        if (!offset) return false;
        directory = *offset;
        version = readNumber(font, directory, 4);
    }
    if (!version) return false;
    if (*version == tagOf("OTTO")) return true;
    const auto tables = readNumber(font, directory + 4, 2);
    for (std::uint32_t i = 0; tables && i < *tables; ++i) {
        const auto tag = readNumber(font, directory + 12 + 16ull * i, 4);
        if (!tag) return false;
        if (*tag == tagOf("CFF ") || *tag == tagOf("CFF2")) return true;
    }
    return false;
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
