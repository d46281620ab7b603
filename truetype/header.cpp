// The font header: descriptor, the "GT" segment (offset table, directory and the bodies of
// cvt, fpgm, head, maxp and prep, with an empty gdir entry), then the "GC", "VE", "VR",
// optional "VT" and terminating segments. Numbers inside the header are big-endian. The
// header of a plane font differs in its descriptor's code count, its "GC" and its "VE".
#include "truetype/header.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "sfnt/directory.h"
#include "streamwriter/operators.h"
#include "streamwriter/tokens.h"
#include "truetype/characters.h"
#include "truetype/cmap.h"
#include "truetype/horizontal.h"
#include "truetype/registry.h"
#include "truetype/repertoire.h"

namespace tovan {

namespace {

// A piece assembled in a fixed buffer before it is written.
template <std::size_t capacity>
class Piece {
public:
    Piece& u8(std::uint8_t value) {
        if (size_ < capacity) bytes_[size_++] = value;
        return *this;
    }
    Piece& u16(std::uint16_t value) { return u8(static_cast<std::uint8_t>(value >> 8)).u8(static_cast<std::uint8_t>(value)); }
    Piece& u32(std::uint32_t value) { return u16(static_cast<std::uint16_t>(value >> 16)).u16(static_cast<std::uint16_t>(value)); }
    Piece& tag(std::string_view text) {
        for (const char c : text) u8(static_cast<std::uint8_t>(c));
        return *this;
    }
    void write(Stream* stream) const { writeHeaderPiece(stream, bytes_.data(), size_); }

private:
    std::array<std::uint8_t, capacity> bytes_{};
    std::uint16_t size_ = 0;
};

// The tables of the reduced font, in directory order. gdir is an empty entry with no body;
// the optional tables appear only when the font has them.
struct GtTable {
    std::uint32_t tag;
    TableLocation FontTables::*location;  // null for gdir
    bool optional;
};

constexpr GtTable gtTables[] = {
    {tableTag("cvt "), &FontTables::cvt, true},   {tableTag("fpgm"), &FontTables::fpgm, true},
    {tableTag("gdir"), nullptr, false},           {tableTag("head"), &FontTables::head, false},
    {tableTag("maxp"), &FontTables::maxp, false}, {tableTag("prep"), &FontTables::prep, true},
};
constexpr std::size_t gtTableCount = std::size(gtTables);

constexpr std::uint64_t padded(std::uint64_t length) { return (length + 3) & ~std::uint64_t{3}; }

// The place of one table in the reduced font.
struct GtEntry {
    const GtTable* table;
    TableLocation source;  // in the font file; 0, 0 for gdir
    std::uint32_t offset;  // from the start of the offset table; 0 for gdir
    std::uint32_t paddedLength;
};

struct GtLayout {
    std::array<GtEntry, gtTableCount> entries;
    std::uint16_t count;
    std::uint32_t length;  // of the whole segment's data
};

// Lays out the reduced font; false (EInvalidFont) when its length does not fit 32 bits.
bool layOutGt(const FontTables& tables, GtLayout& layout) {
    layout.count = 0;
    for (const GtTable& table : gtTables) {
        const TableLocation source = table.location ? tables.*table.location : TableLocation{0, 0};
        if (table.optional && source.length == 0) continue;
        layout.entries[layout.count++] = GtEntry{&table, source, 0, 0};
    }
    std::uint64_t next = offsetTableBytes + std::uint64_t{tableRecordBytes} * layout.count;
    for (GtEntry& entry : std::span(layout.entries.data(), layout.count)) {
        if (!entry.table->location) continue;
        // Every value here is at most the final length, which is checked below.
        entry.offset = static_cast<std::uint32_t>(next);
        entry.paddedLength = static_cast<std::uint32_t>(padded(entry.source.length));
        next += padded(entry.source.length);
    }
    if (next > UINT32_MAX) return fail(EInvalidFont);
    layout.length = static_cast<std::uint32_t>(next);
    return true;
}

// Reads the last byte of every table the header carries, so that a directory placing a
// table outside the file is refused before the header declares its length.
bool tablesReadable(const FontRecord& record, const GtLayout& layout) {
    for (const GtEntry& entry : std::span(layout.entries.data(), layout.count)) {
        if (!entry.table->location) continue;
        const auto last = offsetPlus(entry.source.offset, entry.source.length - 1u);
        if (!last) return fail(EInvalidFont);
        std::uint8_t byte = 0;
        if (!seekFont(record.seekCallback, record.readCallback, record.fileHandle, *last) ||
            !readFont(record.seekCallback, record.readCallback, record.fileHandle, 1, &byte)) {
            return false;
        }
    }
    return true;
}

void writeDescriptor(Stream* stream, std::uint32_t mapping, std::uint16_t codeCount) {
    Piece<8>()
        .u16(0)
        .u16(static_cast<std::uint16_t>(mapping))
        .u8(1)
        .u8(0)
        .u16(codeCount)
        .write(stream);
}

// The codes the groups cover in a plane above the BMP, at most 65,535.
bool planeCodeCount(const FontRecord& record, std::uint8_t plane, std::uint16_t& codeCount) {
    const std::uint32_t first = std::uint32_t{plane} << 16, last = first | 0xFFFF;
    std::uint32_t from = 0, count = 0;
    if (!findGroup(record, first, from)) return false;
    const bool read = forEachGroup(record, from, [&](const CodeGroup& group) {
        if (group.first > last) return false;
        count += std::min(group.last, last) - std::max(group.first, first) + 1;
        return true;
    });
    codeCount = static_cast<std::uint16_t>(std::min<std::uint32_t>(count, UINT16_MAX));
    return read;
}

void writeGtFrame(Stream* stream, const GtLayout& layout) {
    Piece<6>().tag("GT").u32(layout.length).write(stream);

    const SearchFields search = searchFieldsFor(layout.count, tableRecordBytes);
    Piece<offsetTableBytes>()
        .u32(trueTypeSfntVersion)
        .u16(layout.count)
        .u16(static_cast<std::uint16_t>(search.searchRange))
        .u16(static_cast<std::uint16_t>(search.entrySelector))
        .u16(static_cast<std::uint16_t>(search.rangeShift))
        .write(stream);

    Piece<tableRecordBytes * gtTableCount> directory;
    for (const GtEntry& entry : std::span(layout.entries.data(), layout.count)) {
        directory.u32(entry.table->tag).u32(0).u32(entry.offset).u32(entry.paddedLength);
    }
    directory.write(stream);
}

// "GC": the 18-byte form for ShiftJIS, which adds the code range of the yen character.
constexpr std::uint8_t gcShiftJis[] = {0x47, 0x43, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0xFF,
                                       0xFF, 0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xA5};
constexpr std::uint8_t gcOther[] = {0x47, 0x43, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00};

// "VE": the count of code ranges kept horizontal, then each range's first and last code.
void writeHorizontalSegment(Stream* stream, std::uint32_t mapping, std::uint8_t plane) {
    const auto ranges = horizontalCodes(mapping, plane);
    Piece<6 + 2 + 4 * mostHorizontalRanges> segment;
    segment.tag("VE").u32(static_cast<std::uint32_t>(2 + 4 * ranges.size())).u16(static_cast<std::uint16_t>(ranges.size()));
    for (const CodeRange& range : ranges) segment.u16(range.first).u16(range.last);
    segment.write(stream);
}

void writeSegments(Stream* stream, const FontRecord& record, std::uint8_t plane) {
    // A plane font's codes are code points, never ShiftJIS codes.
    if (record.cmapInfo.mapping == shiftJisMapping && plane == 0) writeHeaderPiece(stream, gcShiftJis, sizeof gcShiftJis);
    else writeHeaderPiece(stream, gcOther, sizeof gcOther);
    writeHorizontalSegment(stream, record.cmapInfo.mapping, plane);
    Piece<10>().tag("VR").u32(4).u16(0).u16(static_cast<std::uint16_t>(record.typoDescender)).write(stream);
    if (record.vertSubst.pairs != nullptr) {
        Piece<6>().tag("VT").u32(record.vertSubst.pairBytes).write(stream);
        writeHeaderPiece(stream, record.vertSubst.pairs, record.vertSubst.pairBytes);
    }
    Piece<6>().u16(0xFFFF).u32(0).write(stream);
}

// A piece of zero bytes, standing in for font bytes that could not be read.
void writeZeroPiece(Stream* stream, std::uint16_t length) {
    static constexpr std::array<std::uint8_t, 4096> zeros{};
    writeFontHeaderData(stream, length);
    writeDataLength(stream, length);
    for (std::uint16_t left = length; left > 0;) {
        const auto n = static_cast<std::uint16_t>(std::min<std::size_t>(left, zeros.size()));
        writeRawBytes(stream, zeros.data(), n);
        left = static_cast<std::uint16_t>(left - n);
    }
}

}  // namespace

void writeHeaderPiece(Stream* stream, const std::uint8_t* bytes, std::uint16_t length) {
    writeFontHeaderData(stream, length);
    writeDataLength(stream, length);
    writeRawBytes(stream, bytes, length);
}

bool copyFontTable(Stream* stream, SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle,
                   std::uint32_t tableOffset, std::uint32_t tableLength) {
    OwnedBytes buffer = allocBytes(static_cast<std::uint16_t>(std::min<std::uint32_t>(tableLength, maxPieceBytes)));
    bool readable = buffer && seekFont(seekCallback, readCallback, fileHandle, tableOffset);
    for (std::uint32_t left = tableLength; left > 0;) {
        const auto chunk = static_cast<std::uint16_t>(std::min<std::uint32_t>(left, maxPieceBytes));
        readable = readable && readFont(seekCallback, readCallback, fileHandle, chunk, buffer.get());
        if (readable) writeHeaderPiece(stream, buffer.get(), chunk);
        else writeZeroPiece(stream, chunk);
        left -= chunk;
    }
    if (tableLength % 4 != 0) writeZeroPiece(stream, static_cast<std::uint16_t>(4 - tableLength % 4));
    return readable;
}

bool sendFontHeader(Stream* stream, const FontRecord& record, const char* fontName, std::uint8_t plane) {
    GtLayout layout{};
    if (!layOutGt(record.tables, layout) || !tablesReadable(record, layout)) return false;
    std::uint16_t codeCount = record.cmapInfo.codeCount;
    if (plane != 0 && !planeCodeCount(record, plane, codeCount)) return false;

    beginFontHeader(stream, reinterpret_cast<const std::uint8_t*>(fontName), fontNameLength(fontName), 0);
    writeDescriptor(stream, record.cmapInfo.mapping, codeCount);
    writeGtFrame(stream, layout);
    // The first failure is the one reported; later ones of other tables do not replace it.
    int firstError = 0;
    for (const GtEntry& entry : std::span(layout.entries.data(), layout.count)) {
        if (!entry.table->location) continue;
        if (!copyFontTable(stream, record.seekCallback, record.readCallback, record.fileHandle, entry.source.offset,
                           entry.source.length) &&
            firstError == 0) {
            firstError = libraryState.lastError;
        }
    }
    writeSegments(stream, record, plane);
    endFontHeader(stream);
    return firstError == 0 || fail(firstError);
}

}  // namespace tovan
