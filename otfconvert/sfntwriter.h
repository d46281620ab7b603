// Builds a TrueType font file in one buffer: the tables are written one after the other in
// any order, and finish() puts the offset table and the directory (sorted by tag) in front
// of them, with every table's checksum and head's checksum adjustment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "otfconvert/bytebuffer.h"

namespace tovan {

constexpr std::uint32_t tagOf(const char (&name)[5]) {
    return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16 |
           std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint32_t(std::uint8_t(name[3]));
}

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
    ByteBuffer& bytes() { return out_; }

    // Fills in the offset table and directory and the checksums. False when the tables
    // written are not the count announced, or the file outgrows 32-bit offsets.
    bool finish();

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
