// The layout of a composite glyph's component records in glyf: each record's flags say
// how many argument and scale bytes follow its glyph index, and whether another record
// follows. Shared by the download's component walk and by readers of downloaded records.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovan {

inline constexpr std::uint16_t componentArgumentsAreWords = 0x0001;
inline constexpr std::uint16_t componentHasScale = 0x0008;
inline constexpr std::uint16_t componentHasMore = 0x0020;
inline constexpr std::uint16_t componentHasXYScale = 0x0040;
inline constexpr std::uint16_t componentHasTwoByTwo = 0x0080;

// The contour count and bounding box come before the first component record.
inline constexpr std::size_t firstComponentAt = 10;

// Bytes of one component record: flags and glyph index, the two arguments, the scale.
constexpr std::size_t componentRecordBytes(std::uint16_t flags) {
    std::size_t bytes = 4 + ((flags & componentArgumentsAreWords) ? 4 : 2);
    if (flags & componentHasTwoByTwo) bytes += 8;
    else if (flags & componentHasXYScale) bytes += 4;
    else if (flags & componentHasScale) bytes += 2;
    return bytes;
}

}  // namespace tovan
