// The character map of a registered font: the copied Windows format 4 subtable, the
// mapping number that its encoding gives, and the lookup of a code's glyph; and the place
// of its full-repertoire subtable (repertoire.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "truetype/tovanttlib.h"

namespace tovan {

// Mapping numbers by the encoding ID of the font's Windows (platform 3) subtable.
inline constexpr std::uint32_t mappingByEncoding[] = {
    621,  // 0 Symbol
    590,  // 1 Unicode
    619,  // 2 ShiftJIS
    643,  // 3 PRC
    596,  // 4 Big5
    616,  // 5 Wansung
};
inline constexpr std::uint32_t unicodeMapping = mappingByEncoding[1];
inline constexpr std::uint32_t shiftJisMapping = mappingByEncoding[2];

struct CmapInfo {
    std::uint8_t* subtable;        // owned: the subtable from segCountX2 to its end
    std::uint16_t subtableLength;  // bytes in the copy: the subtable's length less 6
    std::uint16_t format;          // always 4
    std::uint32_t mapping;
    std::uint16_t codeCount;       // codes covered by the segments, kept to 16 bits
    bool ascending;                // segmentsAscending of the copy, found once when it was taken
};

// Where the checked groups of the font's full-repertoire subtable (format 12) lie in the
// file. Only a subtable read in full has groups: with any other status `groupCount` is 0.
struct RepertoireInfo {
    FullRepertoire status;
    std::uint32_t groupsOffset;     // file position of group 0
    std::uint32_t groupCount;
    std::uint32_t firstUpperGroup;  // the first group whose last code is above U+FFFF
};

inline std::span<const std::uint8_t> subtableOf(const CmapInfo& cmap) {
    return cmap.subtable ? std::span<const std::uint8_t>(cmap.subtable, cmap.subtableLength)
                         : std::span<const std::uint8_t>();
}

// A copied subtable with the order of its segments, which decides how a code is looked up.
struct CmapView {
    std::span<const std::uint8_t> subtable;
    bool ascending;  // segmentsAscending(subtable)
};

// The view of a record's map, whose order was found when the map was taken.
inline CmapView cmapViewOf(const CmapInfo& cmap) { return {subtableOf(cmap), cmap.ascending}; }
// The view of a copy that no record holds: its order is found here, by a walk of its segments.
CmapView cmapViewOf(std::span<const std::uint8_t> subtable);

// Picks, checks and copies the subtable of the cmap table at `offset`; writes `cmapInfo`
// only on success.
bool loadCmap(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle, std::uint32_t offset,
              std::uint32_t length, CmapInfo& cmapInfo);

// A Windows subtable as a cmap table holds it: format, length and language, then the part
// that a record keeps a copy of.
inline constexpr std::uint16_t segmentMappingFormat = 4;
inline constexpr std::uint16_t subtableFieldsNotCopied = 6;

// Where a Windows subtable is taken from (the font file, or a caller's memory): a read of
// the next 16-bit field and a read of the next `count` bytes, each false on failure with
// its error set, and the caller's own value handed to both.
struct SubtableSource {
    bool (*readField)(void* source, std::uint16_t& value);
    bool (*readBytes)(void* source, std::uint16_t count, std::uint8_t* bytes);
    void* source;
};

// Takes the subtable that `source` reads from its format field on, of which at most `room`
// bytes may be used: checks format, length and language as each is read (format 4, at
// least 26 bytes and no more than `room`, language 0), copies the rest, checks the copy
// (validateCmap, at least one code) and finds its order. Writes `cmapInfo`, which owns the
// copy from then on, only on success; `cmapInfo` does not give its previous copy back.
bool takeSubtable(const SubtableSource& source, std::uint32_t room, std::uint32_t mapping, CmapInfo& cmapInfo);

// Checks that the copy holds its segment arrays and that no segment ends before it starts;
// gives the number of codes covered.
bool validateCmap(std::span<const std::uint8_t> copy, std::uint16_t& codeCount);

// One segment of a copied subtable: its codes, and how they map to glyphs.
struct CmapSegment {
    std::uint16_t endCode;
    std::uint16_t startCode;
    std::uint16_t idDelta;
    std::uint16_t idRangeOffset;
    std::size_t idRangeOffsetAt;  // position of the idRangeOffset entry in the copy
};

// The number of segments the copy declares.
std::size_t segmentCount(std::span<const std::uint8_t> subtable);
// Segment `index`; empty when its entries lie outside the copy.
std::optional<CmapSegment> readSegment(std::span<const std::uint8_t> subtable, std::size_t index);
// The glyph of `code` (between the segment's start and end codes), or 0 when it has none,
// when it is above `lastGlyph` or when the subtable points outside the copy.
std::uint16_t segmentGlyph(std::span<const std::uint8_t> subtable, const CmapSegment& segment, std::uint16_t code,
                           std::uint16_t lastGlyph);

// True when the segments run in ascending order without overlapping: each starts after
// the one before ends. A well-formed subtable always does.
bool segmentsAscending(std::span<const std::uint8_t> subtable);

// In ascending segments: the index of the first segment that ends at or after `code`, found
// by a binary search; segmentCount when every segment ends before it.
std::size_t firstSegmentReaching(std::span<const std::uint8_t> subtable, std::uint16_t code);

// Calls `visit(code, glyph)` for every code from `first` to `last`, in ascending order,
// that maps to a glyph other than 0, with the glyph codeToGlyph gives; stops when a visit
// returns false and gives that result. Ascending segments are swept once; any other
// subtable is looked up code by code.
template <class Visit>
bool forEachMappedCode(CmapView cmap, std::uint16_t lastGlyph, std::uint16_t first, std::uint16_t last, Visit visit);

// The glyph of `code` by the walk of the segments in their order: a segment that ends
// before the code is passed, the first that starts after it ends the walk, and each one
// that holds it gives its glyph in place of the one before, so that of overlapping
// segments the last wins. 0 when no segment gives one, when the glyph is above `lastGlyph`
// or when the subtable points outside the copy. This is the answer for any subtable.
std::uint16_t walkToGlyph(std::uint16_t code, std::span<const std::uint8_t> subtable, std::uint16_t lastGlyph);

// The glyph of `code`, as walkToGlyph gives it: in ascending segments, of which at most one
// holds the code, found by a binary search of their end codes; in any other subtable by
// the walk.
std::uint16_t codeToGlyph(std::uint16_t code, CmapView cmap, std::uint16_t lastGlyph);

template <class Visit>
bool forEachMappedCode(CmapView cmap, std::uint16_t lastGlyph, std::uint16_t first, std::uint16_t last, Visit visit) {
    const std::span<const std::uint8_t> subtable = cmap.subtable;
    if (!cmap.ascending) {
        for (std::uint32_t code = first; code <= last; ++code) {
            const auto code16 = static_cast<std::uint16_t>(code);
            const std::uint16_t glyph = walkToGlyph(code16, subtable, lastGlyph);
            if (glyph != 0 && !visit(code16, glyph)) return false;
        }
        return true;
    }
    // Each code lies in at most one segment, and a code in none maps to 0.
    for (std::size_t i = firstSegmentReaching(subtable, first); i < segmentCount(subtable); ++i) {
        const auto segment = readSegment(subtable, i);
        if (!segment || segment->startCode > last) break;
        const std::uint32_t from = segment->startCode > first ? segment->startCode : first;
        for (std::uint32_t code = from; code <= segment->endCode && code <= last; ++code) {
            const auto code16 = static_cast<std::uint16_t>(code);
            const std::uint16_t glyph = segmentGlyph(subtable, *segment, code16, lastGlyph);
            if (glyph != 0 && !visit(code16, glyph)) return false;
        }
    }
    return true;
}

}  // namespace tovan
