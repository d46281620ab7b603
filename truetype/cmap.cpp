// The character map: choosing the font's Windows subtable, checking and copying it, the
// mapping number of its encoding, and the segment walk that maps a code to a glyph.
#include "truetype/cmap.h"

#include <iterator>

#include "sfnt/bytes.h"
#include "truetype/registry.h"

namespace tovan {

namespace {

// Turns a font's cmap table into a checked copy of one format 4 subtable and answers code-to-glyph
// lookups from such copies. Loading runs from loadCmap through loadWindowsSubtable to
// takeSubtable, which reads the header fields in file order, copies the remainder and has
// validateCmap accept it before anything is stored. Positions used after that are relative to the
// copy, so the array offsets are worked out in SegmentLayout alone. Lookups decode segments from
// the bytes on each call, and the order flag chooses between a binary search and a linear walk.
constexpr std::uint16_t windowsPlatform = 3;
// The shortest subtable accepted; one segment would fit in 24 bytes, but 26 is the fixed
// lower bound of the subtable length.
constexpr std::uint16_t shortestSubtable = 26;

// Positions in the copy (which starts at segCountX2) of the segment arrays' entries.
struct SegmentLayout {
    std::size_t segCount;
    std::size_t endCode(std::size_t i) const { return 8 + 2 * i; }
    // The base is 10 rather than 8 because a 16-bit pad separates the end codes from the start
    // codes. With 2 segments the end codes lie at 8 and 10, the pad at 12, start codes from 14,
    // deltas from 18, range offsets from 22 and glyph ids from 26.
    std::size_t startCode(std::size_t i) const { return 10 + 2 * segCount + 2 * i; }
    std::size_t idDelta(std::size_t i) const { return 10 + 4 * segCount + 2 * i; }
    std::size_t idRangeOffset(std::size_t i) const { return 10 + 6 * segCount + 2 * i; }
    std::size_t bytesBeforeGlyphIds() const { return 10 + 8 * segCount; }
};

// The font file as a source of a subtable: its fields and bytes through its callbacks.
struct FileSource {
    SeekCallback seekCallback;
    ReadCallback readCallback;
    void* fileHandle;

    // Static with a void* first parameter, so that it fits the function pointers of
    // SubtableSource; `source` must point to a FileSource that outlives the call.
    static bool readField(void* source, std::uint16_t& value) {
        const auto& file = *static_cast<const FileSource*>(source);
        return readUint16(file.seekCallback, file.readCallback, file.fileHandle, value);
    }
    static bool readBytes(void* source, std::uint16_t count, std::uint8_t* bytes) {
        const auto& file = *static_cast<const FileSource*>(source);
        return readFont(file.seekCallback, file.readCallback, file.fileHandle, count, bytes);
    }
};

// The first platform 3 record decides: its encoding, its subtable's header, and the copy.
bool loadWindowsSubtable(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle,
                         std::uint32_t cmapOffset, std::uint32_t cmapLength, std::uint16_t encodingId,
                         std::uint32_t subtableOffset, CmapInfo& cmapInfo) {
    // Guards the table index below. An encoding above 5 ends the whole load, since loadCmap
    // returns this result without trying later records.
    if (encodingId >= std::size(mappingByEncoding)) return fail(EInvalidFont);
    // Summed in 64 bits because an offset near 0xFFFFFFFF would wrap in 32 bits and pass. The
    // check also keeps the subtraction that gives takeSubtable its room from going below zero.
    if (cmapLength < std::uint64_t{subtableOffset} + subtableFieldsNotCopied) return fail(EInvalidFont);
    const auto position = offsetPlus(cmapOffset, subtableOffset);
    if (!position) return fail(EInvalidFont);
    if (!seekFont(seekCallback, readCallback, fileHandle, *position)) return false;
    FileSource file{seekCallback, readCallback, fileHandle};
    return takeSubtable({FileSource::readField, FileSource::readBytes, &file}, cmapLength - subtableOffset,
                        mappingByEncoding[encodingId], cmapInfo);
}

}  // namespace

bool loadCmap(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle, std::uint32_t offset,
              std::uint32_t length, CmapInfo& cmapInfo) {
    if (!seekFont(seekCallback, readCallback, fileHandle, offset)) return false;
    if (length < 4) return fail(EInvalidFont);
    std::uint16_t version = 0, numTables = 0;
    if (!readUint16(seekCallback, readCallback, fileHandle, version)) return false;
    if (version != 0) return fail(EInvalidFont);
    if (!readUint16(seekCallback, readCallback, fileHandle, numTables)) return false;
    if (numTables == 0) return fail(EInvalidFont);
    // The table needs 4 bytes of header and 8 per record, so 3 records need 28 bytes.
    if (length < 8u * numTables + 4) return fail(EInvalidFont);

    // The records are read back to back without seeking. Following a subtable moves the file
    // position, which does no harm because the loop is left at that point.
    for (std::uint16_t i = 0; i < numTables; ++i) {
        std::uint16_t platformId = 0, encodingId = 0;
        std::uint32_t subtableOffset = 0;
        if (!readUint16(seekCallback, readCallback, fileHandle, platformId) ||
            !readUint16(seekCallback, readCallback, fileHandle, encodingId) ||
            !readUint32(seekCallback, readCallback, fileHandle, subtableOffset)) {
            return false;
        }
        if (platformId == windowsPlatform) {
            return loadWindowsSubtable(seekCallback, readCallback, fileHandle, offset, length, encodingId,
                                       subtableOffset, cmapInfo);
        }
    }
    return fail(EInvalidFont);
}

bool takeSubtable(const SubtableSource& source, std::uint32_t room, std::uint32_t mapping, CmapInfo& cmapInfo) {
    std::uint16_t format = 0, length = 0, language = 0;
    if (!source.readField(source.source, format)) return false;
    if (format != segmentMappingFormat) return fail(EInvalidFont);
    if (!source.readField(source.source, length)) return false;
    if (length < shortestSubtable) return fail(EInvalidFont);
    if (!source.readField(source.source, language)) return false;
    if (language != 0) return fail(EInvalidFont);
    if (length > room) return fail(EInvalidFont);

    // Cannot go below zero: the length is at least 26 here, so the copy has at least 20 bytes.
    const auto copyLength = static_cast<std::uint16_t>(length - subtableFieldsNotCopied);
    OwnedBytes copy = allocBytes(copyLength);
    if (!copy) return false;
    if (!source.readBytes(source.source, copyLength, copy.get())) return false;
    const std::span<const std::uint8_t> copied(copy.get(), copyLength);
    std::uint16_t codeCount = 0;
    if (!validateCmap(copied, codeCount)) return false;
    // A copy that declares no segments passes validateCmap with a count of 0, so it has to be
    // turned away here.
    if (codeCount == 0) return fail(EInvalidFont);
    const bool ascending = segmentsAscending(copied);
    // Ownership leaves `copy` only after the last check, so no failing path stores a pointer in
    // `cmapInfo`.
    cmapInfo = CmapInfo{copy.release(), copyLength, format, mapping, codeCount, ascending};
    return true;
}

CmapView cmapViewOf(std::span<const std::uint8_t> subtable) { return {subtable, segmentsAscending(subtable)}; }

bool validateCmap(std::span<const std::uint8_t> copy, std::uint16_t& codeCount) {
    const ByteView reader(copy);
    const auto segCountX2 = reader.u16(0);
    if (!segCountX2 || *segCountX2 % 2 != 0) return fail(EInvalidFont);
    const SegmentLayout layout{*segCountX2 / 2u};
    // This size check is what lets the loop below dereference its reads without testing them: with
    // 2 segments the copy must have at least 26 bytes.
    if (copy.size() < layout.bytesBeforeGlyphIds()) return fail(EInvalidFont);

    std::uint16_t count = 0;
    for (std::size_t i = 0; i < layout.segCount; ++i) {
        const std::uint16_t endCode = *reader.u16(layout.endCode(i));
        const std::uint16_t startCode = *reader.u16(layout.startCode(i));
        if (endCode < startCode) return fail(EInvalidFont);
        // Both ends belong to the segment, hence the 1: codes 0x20 to 0x7E add 95.
        count = static_cast<std::uint16_t>(count + (endCode - startCode + 1));
    }
    codeCount = count;
    return true;
}

// A subtable too short to hold the field counts as having no segments, so the loops over it do not
// run and lookups give 0.
std::size_t segmentCount(std::span<const std::uint8_t> subtable) { return ByteView(subtable).u16(0).value_or(0) / 2u; }

std::optional<CmapSegment> readSegment(std::span<const std::uint8_t> subtable, std::size_t index) {
    const ByteView reader(subtable);
    const SegmentLayout layout{segmentCount(subtable)};
    const auto endCode = reader.u16(layout.endCode(index));
    const auto startCode = reader.u16(layout.startCode(index));
    const auto idDelta = reader.u16(layout.idDelta(index));
    const auto idRangeOffset = reader.u16(layout.idRangeOffset(index));
    if (!endCode || !startCode || !idDelta || !idRangeOffset) return std::nullopt;
    return CmapSegment{*endCode, *startCode, *idDelta, *idRangeOffset, layout.idRangeOffset(index)};
}

std::uint16_t segmentGlyph(std::span<const std::uint8_t> subtable, const CmapSegment& segment, std::uint16_t code,
                           std::uint16_t lastGlyph) {
    std::uint16_t glyph = 0;
    if (segment.idRangeOffset == 0) {
        // The sum is meant to wrap at 16 bits, which is how a delta acts as a negative number:
        // code 65 with delta 65476 gives 65541, kept as glyph 5.
        glyph = static_cast<std::uint16_t>(code + segment.idDelta);
    } else {
        // An entry outside the copy gives no glyph.
        const std::size_t at = segment.idRangeOffsetAt + segment.idRangeOffset + 2u * (code - segment.startCode);
        glyph = ByteView(subtable).u16(at).value_or(0);
        // A stored 0 means no glyph, so the delta must not turn it into a real one.
        if (glyph != 0) glyph = static_cast<std::uint16_t>(glyph + segment.idDelta);
    }
    return glyph <= lastGlyph ? glyph : 0;
}

bool segmentsAscending(std::span<const std::uint8_t> subtable) {
    // Wider than a code on purpose: after a segment ending at 0xFFFF it becomes 0x10000, which no
    // start code reaches. In 16 bits it would wrap to 0 and let any further segment through.
    std::uint32_t nextFree = 0;  // the lowest code a further segment may start at
    for (std::size_t i = 0; i < segmentCount(subtable); ++i) {
        const auto segment = readSegment(subtable, i);
        if (!segment || segment->startCode < nextFree || segment->endCode < segment->startCode) return false;
        nextFree = std::uint32_t{segment->endCode} + 1;
    }
    return true;
}

std::size_t firstSegmentReaching(std::span<const std::uint8_t> subtable, std::uint16_t code) {
    const ByteView reader(subtable);
    const SegmentLayout layout{segmentCount(subtable)};
    // The end codes rise from segment to segment: those before `low` end before the code,
    // those from `high` on reach it.
    std::size_t low = 0, high = layout.segCount;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        // An end code that cannot be read counts as reaching the code, which moves the search
        // down. For end codes 0x7E, 0xFF, 0xFFFF and code 0xA0, the middle 1 sets `high` to 1,
        // then the middle 0 sets `low` to 1, the result.
        if (reader.u16(layout.endCode(middle)).value_or(0xFFFF) < code) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

std::uint16_t walkToGlyph(std::uint16_t code, std::span<const std::uint8_t> subtable, std::uint16_t lastGlyph) {
    std::uint16_t result = 0;
    for (std::size_t i = 0; i < segmentCount(subtable); ++i) {
        const auto segment = readSegment(subtable, i);
        if (!segment) break;
        if (code > segment->endCode) continue;
        if (code < segment->startCode) break;
        // The walk goes on after a match, so a later segment holding the code replaces the result
        // even when it gives 0.
        result = segmentGlyph(subtable, *segment, code, lastGlyph);
    }
    return result;
}

std::uint16_t codeToGlyph(std::uint16_t code, CmapView cmap, std::uint16_t lastGlyph) {
    if (!cmap.ascending) return walkToGlyph(code, cmap.subtable, lastGlyph);
    // The walk passes the segments that end before the code, stops at the next unless it
    // holds the code, and after one that holds it stops at the next, which starts later.
    const std::size_t index = firstSegmentReaching(cmap.subtable, code);
    // Also the way out for an empty subtable, where both values are 0.
    if (index == segmentCount(cmap.subtable)) return 0;
    const auto segment = readSegment(cmap.subtable, index);
    // The segment found only ends at or after the code; a start above it means the code falls in a
    // gap between segments.
    if (!segment || code < segment->startCode) return 0;
    return segmentGlyph(cmap.subtable, *segment, code, lastGlyph);
}

}  // namespace tovan
