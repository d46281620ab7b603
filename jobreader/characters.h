// Character records of downloaded fonts: the embedded data of one writeCharacterData,
// a short big-endian header with the glyph's metrics (class 1; class 2 adds the top side
// bearing), then the glyph's outline data as the font's glyf table holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "jobreader/errors.h"
#include "jobreader/reader.h"

namespace tovan {

inline constexpr std::uint8_t beginCharactersCode = 0x52;
inline constexpr std::uint8_t characterDataCode = 0x53;
inline constexpr std::uint8_t endCharactersCode = 0x54;
inline constexpr std::uint8_t characterCodeId = 0xa2;
inline constexpr std::uint8_t recordLengthId = 0xa3;
// The code under which glyph 0, composite parts and vertical forms are sent.
inline constexpr std::uint16_t noCharacterCode = 0xFFFF;

// The component flag by which a composite takes its metrics from that component.
inline constexpr std::uint16_t componentUsesMyMetrics = 0x0200;

struct GlyphComponent {
    std::uint16_t flags = 0;
    std::uint16_t glyphIndex = 0;
};

struct CharacterRecord {
    std::uint8_t recordClass = 0;  // 1, or 2 with vertical metrics
    std::uint16_t declaredLength = 0;  // the record's length less 2, as bytes 2-3 say
    std::int16_t leftSideBearing = 0;
    std::uint16_t advanceWidth = 0;
    std::optional<std::int16_t> topSideBearing;  // class 2
    std::uint16_t glyphIndex = 0;
    std::span<const std::uint8_t> outline;  // empty for a glyph without outline data
    // From the outline's glyph header (zero without outline data).
    std::int16_t contourCount = 0;  // negative for a composite glyph
    std::int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::uint16_t pointCount = 0;  // of a simple glyph
    std::uint16_t componentCount = 0;  // of a composite glyph

    bool composite() const { return contourCount < 0; }
};

// One character: its code and its record, from a writeCharacterData operator.
struct CharacterData {
    std::uint16_t code = 0;
    std::span<const std::uint8_t> record;
    std::size_t jobOffset = 0;  // of the record's first byte
};

// The decoders return false at a fault and write it into `error`, which they leave alone
// otherwise: a job of many thousand characters builds no error for the ones that read well.
// The forms that return the error are for callers that read a few.

// The character an operator carries, checked against the length its attribute 0xa3 declares.
bool characterDataOf(const Operator& op, CharacterData& character, JobError& error);

// Decodes a record; a fault's offset is counted from the record's first byte.
bool decodeCharacterRecord(std::span<const std::uint8_t> record, CharacterRecord& out, JobError& error);
JobError decodeCharacterRecord(std::span<const std::uint8_t> record, CharacterRecord& out);

// The character a writeCharacterData operator carries, with its record decoded; a fault's
// offset is counted in the job.
bool decodeCharacter(const Operator& op, CharacterData& character, CharacterRecord& record, JobError& error);
JobError decodeCharacter(const Operator& op, CharacterData& character, CharacterRecord& record);

// The components of a composite glyph's outline, in order (empty for a simple glyph).
// Only meaningful for outlines that decodeCharacterRecord accepted.
std::vector<GlyphComponent> glyphComponents(const CharacterRecord& record);

}  // namespace tovan
