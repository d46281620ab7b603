// Font registration: the table directory and the checks of the table headers that the
// downloads rely on.
#pragma once

#include <cstdint>

#include "truetype/fontrecord.h"

namespace tovan {

// Fills `tables` from the directory of the offset table at `directoryOffset` (0 for a
// single font, the face's offset in a collection); fails when a required table is missing.
bool readTableDirectory(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle,
                        std::uint32_t directoryOffset, FontTables& tables);

// Each check reads the header of one table at `offset` and writes its outputs only on success.
bool checkMaxp(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle, std::uint32_t offset,
               std::uint32_t length, std::uint16_t& numGlyphs, std::uint16_t& maxComponentDepth);
bool checkHead(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle, std::uint32_t offset,
               std::uint32_t length, std::uint16_t& unitsPerEm, std::int16_t& indexToLocFormat);
bool checkOS2(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle, std::uint32_t offset,
              std::uint32_t length, std::int16_t& typoDescender);

// hhea and vhea share their layout; they differ in the versions accepted.
enum class MetricsDirection { horizontal, vertical };
bool checkMetricsHeader(MetricsDirection direction, SeekCallback seekCallback, ReadCallback readCallback,
                        void* fileHandle, std::uint32_t offset, std::uint32_t length,
                        std::uint16_t& numberOfMetrics);

}  // namespace tovan
