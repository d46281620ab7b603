// Builds a font file in one buffer: the tables are written one after the other in any
// order, and finish() puts the offset table and the directory (sorted by tag) in front of
// them, with every table's checksum and head's checksum adjustment. Each table starts on a
// 4-byte boundary and is padded with zeros to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sfnt/bytebuffer.h"
#include "sfnt/tags.h"

namespace tovan {

// Big-endian numbers appended to a buffer (put) or written over bytes already in it (poke);
// the low 16 or 32 bits of `value` are written.
void put16(ByteBuffer& out, std::uint32_t value);
void put32(ByteBuffer& out, std::uint32_t value);
void poke16(ByteBuffer& out, std::size_t at, std::uint32_t value);
void poke32(ByteBuffer& out, std::size_t at, std::uint32_t value);

class SfntWriter {
public:
    // Room for the offset table and `tableCount` directory entries is kept at the start of
    // `out`, which must be empty.
    SfntWriter(ByteBuffer& out, std::uint16_t tableCount);

    // A table starts at the end of the buffer; its bytes are appended to bytes() until
    // endTable(), which pads it to a multiple of 4. Returns where the table starts.
    std::size_t beginTable(std::uint32_t tag);
    void endTable();
    // A whole table at once.
    void addTable(std::uint32_t tag, std::span<const std::uint8_t> body);
    ByteBuffer& bytes() { return out_; }

    // Fills in the offset table and directory and the checksums, and head's checksum
    // adjustment unless it is to be kept as it was written (a font unpacked from a web font
    // keeps its source's head byte for byte). False when the tables written are not the
    // count announced, or the file outgrows 32-bit offsets.
    enum class HeadAdjustment { computed, kept };
    bool finish(HeadAdjustment adjustment = HeadAdjustment::computed);

private:
    struct Entry {
        std::uint32_t tag;
        std::size_t offset;
        std::size_t length;
    };
    ByteBuffer& out_;
    std::uint16_t tableCount_;
    std::vector<Entry> entries_;
};

}  // namespace tovan
