// What every font built from a FreeType face shares: the face opened and handed to the
// builder, with running out of memory turned into an error; and the source's own tables
// that go over into the new font byte for byte, with where each of them landed.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "otfconvert/otfconvert.h"
#include "sfnt/writer.h"

namespace tovan {

// The work done on an open face; `request` is the caller's opaque value.
using FaceWork = ConversionError (*)(FT_Face face, void* request, ConversionFailure& failure);

// Opens face `faceIndex` (below 65536: FreeType keeps the named instance of a variable font
// in the index's upper half) of the font `args` describe and runs `work` on it. Memory
// running out anywhere is a failure of its own. True when the work succeeded.
bool runOnFace(const FT_Open_Args& args, std::uint32_t faceIndex, FaceWork work, void* request,
               ConversionFailure& failure);

// Where a copied table lies in the new font.
struct TablePlace {
    std::uint32_t tag;
    std::size_t offset;
    std::size_t length;
};

// The tables of the face's own directory, less those `leftOut` names, sorted, without repeats.
std::vector<std::uint32_t> tablesToCopy(FT_Face face, std::span<const std::uint32_t> leftOut);

// Reads each table of `tags` raw straight into place through `writer`, noting its place.
ConversionError copyTables(FT_Face face, std::span<const std::uint32_t> tags, SfntWriter& writer,
                           std::vector<TablePlace>& places, ConversionFailure& failure);

// The place of a copied table; offset and length 0 when it was not copied.
TablePlace placeOf(const std::vector<TablePlace>& places, std::uint32_t tag);

// True when the face's directory lists the table.
bool hasTable(FT_Face face, std::uint32_t tag);

}  // namespace tovan
