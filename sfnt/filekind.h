// What a font file holds, told from its own bytes: the kind of file from its first bytes (an
// sfnt font, a collection of them, a web font wrapping one, a Type 1 font, a bitmap font of
// the X Window System, a compressed file, or none of these), and the outlines a face of an sfnt carries, told
// from its table directory. Nothing here opens a file or decodes a table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "sfnt/bytes.h"
#include "sfnt/directory.h"
#include "sfnt/tags.h"

namespace tovan {

enum class FontFileKind : std::uint8_t {
    empty,       // no bytes at all
    unknown,     // bytes that begin no font file known here
    sfnt,        // a TrueType or OpenType font: sfnt version 1.0, 'true' or 'OTTO'
    collection,  // 'ttcf': several sfnt faces
    woff,        // 'wOFF': an sfnt's tables, each compressed on its own
    woff2,       // 'wOF2': an sfnt's tables compressed together, glyf and loca transformed
    type1,       // a Type 1 font: its text form (.pfa, .t1) or the segments of a .pfb
    pcf,         // a bitmap font of the X Window System, binary (.pcf)
    bdf,         // and its text form (.bdf)
    gzip,        // a gzip-compressed file (.pcf.gz, as X11 ships its fonts): its kind is that of what it holds
};

// A web font wraps an sfnt, which must be unpacked before its tables can be read.
constexpr bool isWebFont(FontFileKind kind) { return kind == FontFileKind::woff || kind == FontFileKind::woff2; }
// A bitmap font of the X Window System, whose pixels are made outlines before a download.
constexpr bool isBitmapFontFile(FontFileKind kind) { return kind == FontFileKind::pcf || kind == FontFileKind::bdf; }

// Enough of the start of a file to tell its kind.
inline constexpr std::size_t fontFileKindBytes = 32;

// The kind of the file whose first bytes (up to fontFileKindBytes of them, fewer when the
// file is shorter) are `start`.
FontFileKind fontFileKindOf(ByteView start);

// The sfnt version of a web font's tables, in its header: trueTypeSfntVersion,
// postScriptSfntVersion or collectionTag. Empty when `start` is no web font's header.
std::optional<std::uint32_t> webFontFlavor(ByteView start);

enum class FaceOutlines : std::uint8_t {
    trueType,     // a glyf table
    postScript,   // sfnt version 'OTTO', or a CFF or CFF2 table
    bitmapsOnly,        // no outlines, but monochrome or grey bitmap strikes (EBDT or bdat): a bitmap font
    colourBitmapsOnly,  // no outlines and no such strikes, but colour images (CBDT or sbix): a colour bitmap font
    none,         // neither outlines nor bitmaps
};

// The outlines of the face whose table directory is `directory`.
FaceOutlines faceOutlinesOf(const TableDirectory& directory);

}  // namespace tovan
