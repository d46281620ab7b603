// The one place where a written font's file structure is laid out: offsets, lengths,
// padding and checksums.
#include "sfnt/writer.h"

#include <algorithm>
#include <limits>

#include "sfnt/directory.h"

namespace tovan {

namespace {

// Builds an sfnt file in one buffer: the constructor makes room for the offset table and records,
// table bodies are appended in the caller's order, and finish fills in the front once offsets and
// lengths are known. Each beginTable needs its endTable before the next table starts, because
// endTable measures from the last entry. Sorting by tag orders the records only; the bodies stay
// where they were written.
constexpr std::size_t checksumAdjustmentAt = 8;  // in head
constexpr std::uint32_t checksumMagic = 0xB1B0AFBA;

// The sum of the big-endian 32-bit words of bytes [from, from + length), the last word
// filled up with zeros.
std::uint32_t checksumOf(const ByteBuffer& bytes, std::size_t from, std::size_t length) {
    const auto byteAt = [&](std::size_t i) { return i < length ? std::uint32_t{bytes[from + i]} : 0u; };
    // The sum wraps modulo 2^32, as sfnt checksums are defined.
    std::uint32_t sum = 0;
    const std::size_t whole = length - length % 4;
    for (std::size_t i = 0; i < whole; i += 4) {
        const std::uint8_t* word = bytes.data() + from + i;
        sum += std::uint32_t{word[0]} << 24 | std::uint32_t{word[1]} << 16 | std::uint32_t{word[2]} << 8 | word[3];
    }
    // For length 5, byte 4 becomes the top byte of the last word and the other three count as
    // zero, whatever the buffer holds there.
    if (whole < length) sum += byteAt(whole) << 24 | byteAt(whole + 1) << 16 | byteAt(whole + 2) << 8 | byteAt(whole + 3);
    return sum;
}

}  // namespace

void put16(ByteBuffer& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void put32(ByteBuffer& out, std::uint32_t value) {
    put16(out, value >> 16);
    put16(out, value & 0xFFFF);
}

void poke16(ByteBuffer& out, std::size_t at, std::uint32_t value) {
    out[at] = static_cast<std::uint8_t>(value >> 8);
    out[at + 1] = static_cast<std::uint8_t>(value);
}

void poke32(ByteBuffer& out, std::size_t at, std::uint32_t value) {
    poke16(out, at, value >> 16);
    poke16(out, at + 2, value & 0xFFFF);
}

SfntWriter::SfntWriter(ByteBuffer& out, std::uint16_t tableCount) : out_(out), tableCount_(tableCount) {
    out_.clear();
    out_.resize(offsetTableBytes + tableRecordBytes * tableCount);
    entries_.reserve(tableCount);
}

std::size_t SfntWriter::beginTable(std::uint32_t tag) {
    // The offset is a multiple of 4, since the directory is 12 + 16n bytes and endTable pads each
    // body. The length stays 0 until endTable.
    entries_.push_back({tag, out_.size(), 0});
    return out_.size();
}

void SfntWriter::endTable() {
    Entry& entry = entries_.back();
    entry.length = out_.size() - entry.offset;
    // The length was taken before padding, so the record holds the true size. A length of 5 adds 3
    // bytes; the outer % 4 makes a length of 8 add none.
    out_.resize(out_.size() + (4 - entry.length % 4) % 4);
}

void SfntWriter::addTable(std::uint32_t tag, std::span<const std::uint8_t> body) {
    beginTable(tag);
    out_.append(body.data(), body.size());
    endTable();
}

bool SfntWriter::finish(HeadAdjustment adjustment) {
    // The room for records was fixed by tableCount, so the number of tables must match it exactly.
    // The size limit lets offsets and lengths fit their 32-bit fields.
    if (entries_.size() != tableCount_ || out_.size() > std::numeric_limits<std::uint32_t>::max()) return false;
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });

    const SearchFields search = searchFieldsFor(tableCount_, tableRecordBytes);
    poke32(out_, 0, trueTypeSfntVersion);
    poke16(out_, 4, tableCount_);
    poke16(out_, 6, search.searchRange);
    poke16(out_, 8, search.entrySelector);
    poke16(out_, 10, search.rangeShift);

    // Kept for the step after the loop: the adjustment comes from a sum over the whole file,
    // records included, so they must all be filled in first.
    const Entry* head = nullptr;
    std::size_t at = offsetTableBytes;
    for (const Entry& entry : entries_) {
        if (adjustment == HeadAdjustment::computed && entry.tag == tableTag("head") &&
            entry.length >= checksumAdjustmentAt + 4) {
            head = &entry;
            // The field must be zero before head's checksum is taken below, as both that checksum
            // and the file's sum are defined with it zero.
            poke32(out_, entry.offset + checksumAdjustmentAt, 0);
        }
        poke32(out_, at, entry.tag);
        poke32(out_, at + 4, checksumOf(out_, entry.offset, entry.length));
        poke32(out_, at + 8, static_cast<std::uint32_t>(entry.offset));
        poke32(out_, at + 12, static_cast<std::uint32_t>(entry.length));
        at += tableRecordBytes;
    }
    // Every table is padded to whole words, so the file's sum is the sum of its words.
    if (head != nullptr) poke32(out_, head->offset + checksumAdjustmentAt, checksumMagic - checksumOf(out_, 0, out_.size()));
    return true;
}

}  // namespace tovan
