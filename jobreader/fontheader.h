// The font header of a downloaded TrueType font: the pieces that writeFontHeaderData
// operators carry, joined, and decoded into the descriptor and the segments: "GT" (an
// offset table, a table directory and the font-wide tables), "GC", "VE", "VR", the
// optional "VT" and the terminating segment. Every number inside is big-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "jobreader/errors.h"
#include "jobreader/reader.h"

namespace tovan {

inline constexpr std::uint8_t beginFontHeaderCode = 0x4f;
inline constexpr std::uint8_t fontHeaderDataCode = 0x50;
inline constexpr std::uint8_t endFontHeaderCode = 0x51;
inline constexpr std::uint8_t fontNameId = 0xa8;
inline constexpr std::uint8_t headerDataLengthId = 0xa7;

// One piece of header data: the embedded data of one writeFontHeaderData.
struct HeaderPiece {
    std::span<const std::uint8_t> bytes;
    std::size_t jobOffset = 0;  // of the piece's first byte in the job
};

// The piece an operator carries, checked against the length its attribute 0xa7 declares.
JobError headerPieceOf(const Operator& op, HeaderPiece& piece);

struct FontDescriptor {
    std::uint16_t leading = 0;  // always 0
    std::uint16_t mapping = 0;
    std::uint8_t format = 0;    // always 1
    std::uint8_t reserved = 0;  // always 0
    std::uint16_t codeCount = 0;
};

struct HeaderSegment {
    std::array<std::uint8_t, 2> tag{};  // two letters, or 0xFF 0xFF for the terminating segment
    std::size_t start = 0;              // of the segment's tag, within the header
    std::uint32_t length = 0;           // of the data after the 6-byte frame
    std::size_t dataStart() const { return start + 6; }
    std::string_view name() const;      // "GT", ..., "end"
};

// A "GT" directory entry; `start` places its body within the header.
struct HeaderTable {
    std::array<char, 4> tag{};
    std::uint32_t checksum = 0;
    std::uint32_t offset = 0;  // from the first byte of the offset table
    std::uint32_t length = 0;  // rounded up to a multiple of 4
    std::size_t start = 0;
    std::string_view name() const { return {tag.data(), tag.size()}; }
};

struct HeaderCodeRange {
    std::uint16_t first = 0;
    std::uint16_t last = 0;
};

// A range of the "GC" segment: a code from `first` to `last` that the font does not define
// prints `character`, the character sent under that code.
struct DefaultCharacterRange {
    std::uint16_t first = 0;
    std::uint16_t last = 0;
    std::uint16_t character = 0;
};

// The "GC" segment as 16-bit words: its format, the default character that an undefined
// code outside every range prints (0xFFFF, glyph 0, as the download writes it), a range
// count, then each range's first code, last code and character.
struct DefaultCharacters {
    std::uint16_t format = 0;
    std::uint16_t character = 0xFFFF;
    // As many as the count gives and the segment holds.
    std::vector<DefaultCharacterRange> ranges;

    // The character an undefined code prints: that of the first range holding it, or the default.
    std::uint16_t characterFor(std::uint16_t code) const;
};

struct GlyphPair {
    std::uint16_t glyph = 0;
    std::uint16_t substitute = 0;
};

// The regions a header is made of, in order, for showing which a piece carries.
enum class HeaderPartKind : std::uint8_t {
    descriptor,
    segmentFrame,  // the tag and length of "GT" or "VT"
    offsetTable,
    directory,
    tableBody,     // index: the table, padding included
    segment,       // a whole small segment ("GC", "VE", "VR", the terminating one); index: the segment
    segmentData,   // the data of "VT"
};

struct HeaderPart {
    HeaderPartKind kind = HeaderPartKind::descriptor;
    std::size_t index = 0;  // into segments or tables
    std::size_t start = 0;
    std::size_t length = 0;
};

struct FontHeader {
    std::vector<std::uint8_t> bytes;  // the pieces joined
    FontDescriptor descriptor;
    std::vector<HeaderSegment> segments;
    // The "GT" offset table.
    std::uint32_t sfntVersion = 0;
    std::uint16_t numTables = 0;
    std::uint16_t searchRange = 0;
    std::uint16_t entrySelector = 0;
    std::uint16_t rangeShift = 0;
    std::vector<HeaderTable> tables;
    std::vector<std::uint16_t> gcWords;         // "GC"
    DefaultCharacters defaultCharacters;        // "GC", read
    std::vector<HeaderCodeRange> horizontalRanges;    // "VE": codes kept horizontal in vertical writing
    std::int16_t typoDescender = 0;             // "VR"
    bool hasVerticalPairs = false;              // "VT" present
    std::vector<GlyphPair> verticalPairs;       // "VT", without the closing FF FF FF FF
    std::vector<HeaderPart> parts;

    const HeaderTable* findTable(std::string_view tag) const;
    // A table's body as the header carries it (padding included); empty when it has none.
    std::span<const std::uint8_t> tableBytes(const HeaderTable& table) const;
};

// Decodes joined header bytes; a fault's offset is counted within the header.
JobError decodeFontHeader(std::vector<std::uint8_t> bytes, FontHeader& header);
// Joins the pieces and decodes them; a fault's offset is the job offset of that byte.
JobError decodeFontHeader(std::span<const HeaderPiece> pieces, FontHeader& header);

}  // namespace tovan
