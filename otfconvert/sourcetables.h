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

// The tables every font built from a face's outlines writes anew: its glyphs, their places
// and their limits.
inline constexpr std::array glyphTableTags{tableTag("glyf"), tableTag("loca"), tableTag("maxp")};
// The tables of PostScript outlines, and the signature over the old bytes: no font with
// converted outlines keeps them.
inline constexpr std::array postScriptTableTags{tableTag("CFF "), tableTag("CFF2"), tableTag("VORG"), tableTag("DSIG")};

// Two lists of tags as one, for the tables a build leaves out of its copy.
template <std::size_t first, std::size_t second>
constexpr std::array<std::uint32_t, first + second> joinedTags(const std::array<std::uint32_t, first>& a,
                                                               const std::array<std::uint32_t, second>& b) {
    std::array<std::uint32_t, first + second> tags{};
    for (std::size_t i = 0; i < first; ++i) tags[i] = a[i];
    for (std::size_t i = 0; i < second; ++i) tags[first + i] = b[i];
    return tags;
}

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
