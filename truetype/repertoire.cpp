// The full-repertoire subtable: finding the font's (3, 10) record, checking the subtable's
// header and every group once at registration, and reading groups back through the font's
// callbacks, a frame or a single group at a time.
#include "truetype/repertoire.h"

#include <array>

#include "sfnt/bytes.h"
#include "truetype/cmap.h"
#include "truetype/registry.h"

namespace tovan {

namespace {

constexpr std::uint16_t windowsPlatform = 3;
constexpr std::uint16_t fullRepertoireEncoding = 10;
constexpr std::uint16_t sequentialMapFormat = 12;
constexpr std::uint32_t encodingRecordBytes = 8;
constexpr std::uint32_t subtableHeaderBytes = 16;  // format, reserved, length, language, numGroups
constexpr std::uint32_t groupBytes = 12;

CodeGroup groupAt(const ByteView& bytes, std::size_t at) {
    return CodeGroup{*bytes.u32(at), *bytes.u32(at + 4), *bytes.u32(at + 8)};
}

// The subtable's offset within the cmap table, from the first (3, 10) record; the cmap
// header was checked when the format 4 subtable was loaded.
FullRepertoire findSubtable(const FontRecord& record, std::uint32_t& subtableOffset) {
    const SeekCallback seek = record.seekCallback;
    const ReadCallback read = record.readCallback;
    std::uint16_t numTables = 0;
    const auto countAt = offsetPlus(record.tables.cmap.offset, 2);
    if (!countAt || !seekFont(seek, read, record.fileHandle, *countAt) ||
        !readUint16(seek, read, record.fileHandle, numTables)) {
        return fullRepertoireTruncated;
    }
    for (std::uint16_t i = 0; i < numTables; ++i) {
        std::array<std::uint8_t, encodingRecordBytes> entry{};
        if (!readFont(seek, read, record.fileHandle, entry.size(), entry.data())) return fullRepertoireTruncated;
        const ByteView fields(entry);
        if (*fields.u16(0) == windowsPlatform && *fields.u16(2) == fullRepertoireEncoding) {
            subtableOffset = *fields.u32(4);
            return fullRepertoireRead;
        }
    }
    return fullRepertoireAbsent;
}

// The header of the subtable at `subtableOffset`: where its groups start and how many.
FullRepertoire checkHeader(const FontRecord& record, std::uint32_t subtableOffset, std::uint32_t& groupsOffset,
                           std::uint32_t& groupCount) {
    const TableLocation cmap = record.tables.cmap;
    const auto position = offsetPlus(cmap.offset, subtableOffset);
    if (!position || std::uint64_t{subtableOffset} + subtableHeaderBytes > cmap.length) return fullRepertoireTruncated;
    std::array<std::uint8_t, subtableHeaderBytes> frame{};
    if (!seekFont(record.seekCallback, record.readCallback, record.fileHandle, *position) ||
        !readFont(record.seekCallback, record.readCallback, record.fileHandle, frame.size(), frame.data())) {
        return fullRepertoireTruncated;
    }
    const ByteView header(frame);
    const std::uint32_t length = *header.u32(4);
    const std::uint32_t count = *header.u32(12);
    if (*header.u16(0) != sequentialMapFormat || length < subtableHeaderBytes || *header.u32(8) != 0) {
        return fullRepertoireMalformed;
    }
    if (count > fullRepertoireMaxGroups) return fullRepertoireTooLarge;
    // The groups must lie within the subtable's length, and the subtable within its table.
    if (subtableHeaderBytes + std::uint64_t{groupBytes} * count > length ||
        std::uint64_t{subtableOffset} + length > cmap.length) {
        return fullRepertoireTruncated;
    }
    groupsOffset = *position + subtableHeaderBytes;  // within the cmap table, so within 32 bits
    groupCount = count;
    return fullRepertoireRead;
}

// Every group in turn: ascending without overlaps, within the code points, its glyphs
// within the font. Notes the first group that reaches above U+FFFF.
FullRepertoire checkGroups(const FontRecord& record, std::uint32_t groupsOffset, std::uint32_t groupCount,
                           std::uint32_t& firstUpperGroup) {
    if (!seekFont(record.seekCallback, record.readCallback, record.fileHandle, groupsOffset)) {
        return fullRepertoireTruncated;
    }
    std::array<std::uint8_t, groupFrame * groupBytes> frame{};
    std::uint64_t nextFree = 0;  // the lowest code a further group may start at
    firstUpperGroup = groupCount;
    for (std::uint32_t index = 0; index < groupCount;) {
        const std::uint32_t count = std::min(groupFrame, groupCount - index);
        if (!readFont(record.seekCallback, record.readCallback, record.fileHandle,
                      static_cast<std::uint16_t>(count * groupBytes), frame.data())) {
            return fullRepertoireTruncated;
        }
        const ByteView groups(frame);
        for (std::uint32_t i = 0; i < count; ++i, ++index) {
            const CodeGroup group = groupAt(groups, std::size_t{groupBytes} * i);
            if (group.first < nextFree || group.last < group.first) return fullRepertoireUnordered;
            if (group.last > lastCodePoint) return fullRepertoirePastLastCode;
            if (std::uint64_t{group.firstGlyph} + (group.last - group.first) > record.lastGlyph) {
                return fullRepertoireBadGlyph;
            }
            if (group.last >= firstUpperCode && firstUpperGroup == groupCount) firstUpperGroup = index;
            nextFree = std::uint64_t{group.last} + 1;
        }
    }
    return fullRepertoireRead;
}

FullRepertoire readRepertoire(const FontRecord& record, RepertoireInfo& info) {
    std::uint32_t subtableOffset = 0;
    FullRepertoire status = findSubtable(record, subtableOffset);
    if (status == fullRepertoireRead) status = checkHeader(record, subtableOffset, info.groupsOffset, info.groupCount);
    if (status == fullRepertoireRead) status = checkGroups(record, info.groupsOffset, info.groupCount, info.firstUpperGroup);
    return status;
}

}  // namespace

void loadFullRepertoire(FontRecord& record) {
    // A fault of this subtable is reported by its status, never as the library's error.
    const int lastError = libraryState.lastError;
    RepertoireInfo info{fullRepertoireAbsent, 0, 0, 0};
    // Codes above U+FFFF are Unicode code points: a font of another mapping has none.
    if (record.cmapInfo.mapping == unicodeMapping) info.status = readRepertoire(record, info);
    if (info.status != fullRepertoireRead) info = RepertoireInfo{info.status, 0, 0, 0};
    record.repertoire = info;
    libraryState.lastError = lastError;
}

bool readGroups(const FontRecord& record, std::uint32_t from, std::span<CodeGroup> groups) {
    std::array<std::uint8_t, groupFrame * groupBytes> frame{};
    const std::size_t count = std::min<std::size_t>(groups.size(), groupFrame);
    // Within the subtable that registration read, so within 32 bits.
    const auto position = offsetPlus(record.repertoire.groupsOffset, std::uint64_t{groupBytes} * from);
    if (!position) return fail(EInvalidFont);
    if (!seekFont(record.seekCallback, record.readCallback, record.fileHandle, *position) ||
        !readFont(record.seekCallback, record.readCallback, record.fileHandle,
                  static_cast<std::uint16_t>(count * groupBytes), frame.data())) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) groups[i] = groupAt(ByteView(frame), groupBytes * i);
    return true;
}

bool findGroup(const FontRecord& record, std::uint32_t code, std::uint32_t& index) {
    std::uint32_t low = record.repertoire.firstUpperGroup, high = record.repertoire.groupCount;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        CodeGroup group{};
        if (!readGroups(record, middle, std::span(&group, 1))) return false;
        if (group.last < code) low = middle + 1;
        else high = middle;
    }
    index = low;
    return true;
}

bool GroupCursor::glyphOf(std::uint32_t code, std::uint16_t& glyph) {
    const std::uint32_t count = record_.repertoire.groupCount;
    if (!started_) {
        started_ = true;
        if (!findGroup(record_, code, index_)) return false;
        if (index_ < count && !readGroups(record_, index_, std::span(&group_, 1))) return false;
    }
    while (index_ < count && group_.last < code) {
        if (++index_ < count && !readGroups(record_, index_, std::span(&group_, 1))) return false;
    }
    const bool inGroup = index_ < count && code >= group_.first && !isPlaneClosingCode(code);
    glyph = inGroup ? static_cast<std::uint16_t>(group_.firstGlyph + (code - group_.first)) : 0;
    return true;
}

bool tovanttlib_GetFullRepertoire(std::uint8_t fontHandle, FullRepertoire* status) {
    if (status == nullptr) return fail(EInvalidWidthsPtr);
    const FontRecord* record = findFontRecord(fontHandle);
    if (!record) return false;
    *status = record->repertoire.status;
    return true;
}

}  // namespace tovan
