// Copying the source face's tables that go over unchanged.
#include "otfconvert/sourcetables.h"

#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <limits>

#include "otfconvert/glyphtables.h"

namespace tovan {

// Lists a face's tables and copies them raw through FreeType into the writer's buffer, recording
// where each one starts. The tags from tablesToCopy can be handed to copyTables, and placeOf then
// searches the places it recorded. A load with length 0 only asks for a table's size, which serves
// here as the test that the table exists.
bool hasTable(FT_Face face, std::uint32_t tag) {
    FT_ULong length = 0;
    return FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0;
}

std::vector<std::uint32_t> tablesToCopy(FT_Face face, std::span<const std::uint32_t> leftOut) {
    std::vector<std::uint32_t> tags;
    FT_ULong tag = 0, length = 0;
    for (FT_UInt i = 0; FT_Sfnt_Table_Info(face, i, &tag, &length) == 0; ++i) {
        const auto t = static_cast<std::uint32_t>(tag);
        if (std::ranges::find(leftOut, t) == leftOut.end()) tags.push_back(t);
    }
    // unique drops only adjacent repeats, so the sort has to come first.
    std::ranges::sort(tags);
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    return tags;
}

TablePlace placeOf(const std::vector<TablePlace>& places, std::uint32_t tag) {
    const auto it = std::ranges::find(places, tag, &TablePlace::tag);
    return it == places.end() ? TablePlace{tag, 0, 0} : *it;
}

namespace {

ConversionError copyTable(FT_Face face, std::uint32_t tag, SfntWriter& writer, std::vector<TablePlace>& places,
                          ConversionFailure& failure) {
    FT_ULong length = 0;
    // A length beyond the whole file cannot be read; it is refused before the room is made.
    if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0 || length > face->stream->size) {
        return fail(failure, ConversionError::unreadableTable);
    }
    ByteBuffer& out = writer.bytes();
    const std::size_t at = writer.beginTable(tag);
    if (length > std::numeric_limits<std::uint32_t>::max() - out.size()) return fail(failure, ConversionError::fontTooLarge);
    out.resize(at + length);
    // A length of 0 would make FreeType report the size instead of loading, so an empty table
    // skips the read. The address is taken only after resize has made the room.
    if (length != 0 && FT_Load_Sfnt_Table(face, tag, 0, out.data() + at, &length) != 0) {
        return fail(failure, ConversionError::unreadableTable);
    }
    places.push_back({tag, at, length});
    writer.endTable();
    return ConversionError::none;
}

}  // namespace

// Stops at the first failure; tables copied before it stay in the buffer and in places.
ConversionError copyTables(FT_Face face, std::span<const std::uint32_t> tags, SfntWriter& writer,
                           std::vector<TablePlace>& places, ConversionFailure& failure) {
    for (const std::uint32_t tag : tags) {
        if (const auto error = copyTable(face, tag, writer, places, failure); error != ConversionError::none) return error;
    }
    return ConversionError::none;
}

}  // namespace tovan
