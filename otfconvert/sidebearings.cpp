// Reading and writing a glyph's side bearing in a metrics table of the converted font.
#include "otfconvert/sidebearings.h"

#include <algorithm>
#include <optional>

#include "otfconvert/glyphtables.h"
#include "sfnt/writer.h"

namespace tovan {

namespace {

// Describes a metrics table once from its header's count, then sends reads and writes of bearings
// through one position lookup, which checks each glyph against the table's length.
constexpr std::size_t longMetricsCountAt = 34;

std::optional<std::size_t> bearingAt(const BearingTable& table, std::uint32_t glyph) {
    if (!table.present) return std::nullopt;
    const std::uint64_t n = table.longMetrics;
    // With 3 long metrics, glyph 1 has its bearing at 4 * 1 + 2 = 6, past its advance, and glyph 5
    // at 4 * 3 + 2 * 2 = 16. In 64 bits a large glyph index cannot wrap round and pass the length
    // check.
    const std::uint64_t at = glyph < n ? 4u * std::uint64_t(glyph) + 2 : 4u * n + 2u * (glyph - n);
    if (at + 2 > table.length) return std::nullopt;
    return table.offset + static_cast<std::size_t>(at);
}

}  // namespace

BearingTable bearingTableOf(const ByteBuffer& font, std::size_t offset, std::size_t length,
                            std::size_t headerOffset, std::size_t headerLength) {
    if (length == 0 || headerLength < metricsHeaderLength) return {};
    const auto longMetrics = font.view().u16(headerOffset + longMetricsCountAt);
    if (!longMetrics) return {};
    return {offset, length, *longMetrics, true};
}

void setBearing(ByteBuffer& font, const BearingTable& table, std::uint32_t glyph, std::int32_t bearing) {
    const auto at = bearingAt(table, glyph);
    if (!at) return;
    // A bearing beyond 16 bits is held to the nearest limit: 40000 is stored as 32767.
    poke16(font, *at, static_cast<std::uint16_t>(std::clamp(bearing, -32768, 32767)));
}

std::int32_t bearingOf(const ByteBuffer& font, const BearingTable& table, std::uint32_t glyph) {
    const auto at = bearingAt(table, glyph);
    if (!at) return 0;
    return font.view().s16(*at).value_or(0);
}

}  // namespace tovan
