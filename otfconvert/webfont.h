// Unpacks a web font (WOFF or WOFF2) into the sfnt font it wraps, in memory. FreeType
// decompresses the tables (zlib for WOFF; Brotli for WOFF2, whose transformed glyf, loca and
// hmtx it rebuilds); each table then goes into the new font as FreeType hands it over. A
// face with PostScript outlines is converted on the way, as from an OpenType file.
#pragma once

#include <cstdint>
#include <span>

#include "otfconvert/otfconvert.h"

namespace tovan {

// Face `faceIndex` of the web font at `path`, or held in `bytes`. A face with TrueType
// outlines comes back as its tables, byte for byte (outlinesConverted false); one with
// PostScript outlines converted (outlinesConverted true). A face the file does not hold
// fails with ConversionError::noFace and the count of its faces.
bool unpackWebFontFile(const char* path, std::uint32_t faceIndex, ConvertedFont& font, ConversionFailure& failure);
bool unpackWebFontBytes(std::span<const std::uint8_t> bytes, std::uint32_t faceIndex, ConvertedFont& font,
                        ConversionFailure& failure);

}  // namespace tovan
