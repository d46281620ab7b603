// Character download: the metrics lookup in hmtx and vmtx, the class 1 and class 2
// character records, the walk over a composite glyph's components, the vertical
// substitutes, and the characters sent with every font header.
#include "truetype/characters.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "sfnt/bytes.h"
#include "streamwriter/operators.h"
#include "streamwriter/tokens.h"
#include "truetype/cmap.h"
#include "truetype/composite.h"
#include "truetype/registry.h"
#include "truetype/vertical.h"

namespace tovan {

namespace {

// The code under which component glyphs and vertical substitutes travel.
constexpr std::uint16_t glyphOnlyCode = 0xFFFF;
// The ShiftJIS header carries the character of this code along with glyph 0.
constexpr std::uint16_t yenCode = 0xA5;

// Where a glyph's outline lies in the file and how long it is, from its two loca entries.
struct Outline {
    std::uint32_t position;
    std::uint32_t length;
};

bool locateOutline(const FontRecord& record, std::uint16_t glyph, Outline& outline) {
    const SeekCallback seek = record.seekCallback;
    const ReadCallback read = record.readCallback;
    const bool halfOffsets = record.indexToLocFormat == 0;
    const auto entryAt = offsetPlus(record.tables.loca.offset, std::uint64_t{glyph} * (halfOffsets ? 2 : 4));
    if (!entryAt) return fail(EInvalidFont);
    if (!seekFont(seek, read, record.fileHandle, *entryAt)) return false;
    std::uint32_t start = 0, end = 0;
    if (halfOffsets) {
        std::uint16_t halfStart = 0, halfEnd = 0;
        if (!readUint16(seek, read, record.fileHandle, halfStart) || !readUint16(seek, read, record.fileHandle, halfEnd)) {
            return false;
        }
        start = 2u * halfStart;
        end = 2u * halfEnd;
    } else if (!readUint32(seek, read, record.fileHandle, start) || !readUint32(seek, read, record.fileHandle, end)) {
        return false;
    }
    const std::uint32_t length = end > start ? end - start : 0;
    if (length > maxOutlineBytes) return fail(EInvalidFont);
    if (length == 0) {
        outline = Outline{0, 0};
        return true;
    }
    // An outline must lie inside the glyf table.
    const auto position = offsetPlus(record.tables.glyf.offset, start);
    if (end > record.tables.glyf.length || !position) return fail(EInvalidFont);
    outline = Outline{*position, length};
    return true;
}

// The character-data operator and the record's header; the outline bytes follow.
bool writeRecordHeader(Stream* stream, const FontRecord& record, std::uint16_t code, std::uint16_t glyph,
                       std::uint16_t outlineLength) {
    const SeekCallback seek = record.seekCallback;
    const ReadCallback read = record.readCallback;
    std::uint16_t advanceWidth = 0, advanceHeight = 0;
    std::int16_t leftSideBearing = 0, topSideBearing = 0;
    if (!getGlyphMetrics(seek, read, record.fileHandle, glyph, record.numberOfHMetrics, record.tables.hmtx.offset,
                         advanceWidth, leftSideBearing)) {
        return false;
    }
    // Class 2 carries the top side bearing as well, for fonts with vertical metrics.
    const bool vertical = record.tables.vmtx.length != 0;
    if (vertical && !getGlyphMetrics(seek, read, record.fileHandle, glyph, record.numOfLongVerMetrics,
                                     record.tables.vmtx.offset, advanceHeight, topSideBearing)) {
        return false;
    }

    std::array<std::uint8_t, 12> header{};
    std::size_t size = 0;
    const auto put16 = [&](std::uint16_t value) {
        header[size++] = static_cast<std::uint8_t>(value >> 8);
        header[size++] = static_cast<std::uint8_t>(value);
    };
    const std::uint16_t headerBytes = vertical ? 12 : 10;
    const auto recordBytes = static_cast<std::uint16_t>(headerBytes + outlineLength);
    header[size++] = 1;
    header[size++] = vertical ? 2 : 1;
    put16(static_cast<std::uint16_t>(recordBytes - 2));
    put16(static_cast<std::uint16_t>(leftSideBearing));
    put16(advanceWidth);
    if (vertical) put16(static_cast<std::uint16_t>(topSideBearing));
    put16(glyph);

    writeCharacterData(stream, code, recordBytes);
    writeDataLength(stream, recordBytes);
    writeRawBytes(stream, header.data(), headerBytes);
    return true;
}

// Sends each component of a composite outline that was not sent before, in record order.
bool sendComponents(Stream* stream, FontRecord& record, std::span<const std::uint8_t> outline, std::uint16_t depth) {
    const ByteView reader(outline);
    const auto contourCount = reader.s16(0);
    if (!contourCount || *contourCount >= 0) return true;
    for (std::size_t at = firstComponentAt;; ) {
        const auto flags = reader.u16(at);
        const auto component = reader.u16(at + 2);
        // A record cut off by the end of the outline.
        if (!flags || !component || outline.size() - at < componentRecordBytes(*flags)) return fail(EInvalidFont);
        if (*component > record.lastGlyph) return fail(EInvalidFont);
        if (!testBit(glyphBits(record), *component) &&
            !sendGlyph(stream, record, glyphOnlyCode, *component, static_cast<std::uint16_t>(depth + 1))) {
            return false;
        }
        if (!(*flags & componentHasMore)) return true;
        at += componentRecordBytes(*flags);
    }
}

// Sends `glyph` under `code`, then (depth first) its components not sent before. The
// outline buffer is given back before the call returns; `hasOutline` tells whether the
// glyph had outline data.
bool sendCharacter(Stream* stream, FontRecord& record, std::uint16_t code, std::uint16_t glyph, std::uint16_t depth,
                   bool& hasOutline) {
    hasOutline = false;
    if (depth > std::min(record.maxComponentDepth, componentNestingLimit)) return fail(EInvalidFont);
    setBit(glyphBits(record), glyph);

    Outline outline{};
    if (!locateOutline(record, glyph, outline)) return false;
    const auto length = static_cast<std::uint16_t>(outline.length);
    if (!writeRecordHeader(stream, record, code, glyph, length)) return false;
    // An empty glyph has neither components nor a vertical form to send.
    if (length == 0) return true;
    hasOutline = true;

    OwnedBytes bytes = allocBytes(length);
    if (!bytes) return false;
    if (!seekFont(record.seekCallback, record.readCallback, record.fileHandle, outline.position) ||
        !readFont(record.seekCallback, record.readCallback, record.fileHandle, length, bytes.get())) {
        return false;
    }
    writeRawBytes(stream, bytes.get(), length);
    return sendComponents(stream, record, {bytes.get(), length}, depth);
}

}  // namespace

bool getGlyphMetrics(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle, std::uint16_t glyph,
                     std::uint16_t numberOfLongMetrics, std::uint32_t tableOffset, std::uint16_t& advance,
                     std::int16_t& sideBearing) {
    // Without a single long entry there is no advance to share.
    if (numberOfLongMetrics == 0) return fail(EInvalidFont);
    const std::uint32_t n = numberOfLongMetrics;
    const std::uint64_t advanceAt = glyph < n ? 4u * glyph : 4u * (n - 1);
    const std::uint64_t bearingAt = glyph < n ? 4u * glyph + 2 : 4u * n + 2u * (glyph - n);
    const auto advancePosition = offsetPlus(tableOffset, advanceAt);
    const auto bearingPosition = offsetPlus(tableOffset, bearingAt);
    if (!advancePosition || !bearingPosition) return fail(EInvalidFont);

    std::uint16_t advanceValue = 0, bearingValue = 0;
    if (!seekFont(seekCallback, readCallback, fileHandle, *advancePosition) ||
        !readUint16(seekCallback, readCallback, fileHandle, advanceValue) ||
        !seekFont(seekCallback, readCallback, fileHandle, *bearingPosition) ||
        !readUint16(seekCallback, readCallback, fileHandle, bearingValue)) {
        return false;
    }
    advance = advanceValue;
    sideBearing = static_cast<std::int16_t>(bearingValue);
    return true;
}

bool verticalFormOf(const FontRecord& record, std::uint16_t glyph, std::uint16_t& form) {
    if (record.vertSubst.pairs == nullptr) {
        form = glyph;
        return true;
    }
    const VerticalSubstitution& pairs = record.vertSubst;
    const std::uint16_t substitute = getVerticalGlyph(pairs.pairCount, pairs.pairs, glyph, pairs.order);
    if (substitute > record.lastGlyph) return fail(EInvalidFont);
    form = substitute;
    return true;
}

bool sendGlyph(Stream* stream, FontRecord& record, std::uint16_t code, std::uint16_t glyph, std::uint16_t depth) {
    bool hasOutline = false;
    if (!sendCharacter(stream, record, code, glyph, depth, hasOutline)) return false;
    if (depth != 0) return true;
    // The vertical form follows with its own components, then its own vertical form, and so
    // on down the chain of forms not sent before. Each is sent after the outline before it
    // was given back, so a chain holds one outline at a time however long it is; and since
    // each form sent is marked, the chain ends within the font's glyphs.
    for (std::uint16_t current = glyph; hasOutline;) {
        std::uint16_t form = current;
        if (!verticalFormOf(record, current, form)) return false;
        if (form == current || testBit(glyphBits(record), form)) return true;
        if (!sendCharacter(stream, record, glyphOnlyCode, form, 0, hasOutline)) return false;
        current = form;
    }
    return true;
}

std::uint16_t fontNameLength(const char* fontName) {
    return static_cast<std::uint16_t>(std::min<std::size_t>(std::strlen(fontName), UINT16_MAX));
}

void beginCharacterRun(Stream* stream, const char* fontName) {
    beginCharacters(stream, reinterpret_cast<const std::uint8_t*>(fontName), fontNameLength(fontName));
}

bool sendHeaderCharacters(Stream* stream, FontRecord& record, const char* fontName, std::uint8_t plane) {
    beginCharacterRun(stream, fontName);
    if (!sendGlyph(stream, record, glyphOnlyCode, 0, 0)) return false;
    if (record.cmapInfo.mapping == shiftJisMapping && plane == 0) {
        const std::uint16_t glyph = codeToGlyph(yenCode, cmapViewOf(record.cmapInfo), record.lastGlyph);
        if (!sendGlyph(stream, record, yenCode, glyph, 0)) return false;
    }
    endCharacters(stream);
    return true;
}

}  // namespace tovan
