// What every font built from a FreeType face's own tables shares: the tables that go over
// into the new font byte for byte, and where each of them landed.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "otfconvert/otfconvert.h"
#include "sfnt/writer.h"

namespace tovan {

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
