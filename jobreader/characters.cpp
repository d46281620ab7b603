// Decoding of character records: the header, the outline's glyph header, and for a
// composite glyph a walk over its component records that stops at the outline's end.
#include "jobreader/characters.h"

#include <string>

#include "sfnt/bytes.h"
#include "truetype/composite.h"

namespace tovan {

namespace {

// A fault is written into the caller's error only when there is one: a record that reads
// well builds no error and no strings.
bool recordFault(JobError& error, std::size_t at, std::string expected, std::string found = {}) {
    // The initializer follows the field order of JobError, where found comes before expected, the
    // reverse of this function's parameters. The constant false lets a decoder report and leave in
    // one return statement.
    error = JobError{JobFault::badCharacterRecord, at, std::move(found), std::move(expected)};
    return false;
}

// Walks the component records of a composite outline, calling `visit` for each, and
// returns the offset of the first record that runs past the end (0 when none does).
template <class Visit>
std::size_t walkComponents(ByteView outline, Visit visit) {
    // The walk starts past the glyph header, so no record begins at offset 0 and that value is
    // free to mean that all of them fit.
    std::size_t at = firstComponentAt;
    while (true) {
        const auto flags = outline.u16(at);
        const auto glyph = outline.u16(at + 2);
        // The flags decide how long a component record is, so they are read before its whole
        // extent is checked. A record that is cut off is not visited, but those before it already
        // have been.
        if (!flags || !glyph || !outline.has(at, componentRecordBytes(*flags))) return at;
        visit(GlyphComponent{*flags, *glyph});
        at += componentRecordBytes(*flags);
        if ((*flags & componentHasMore) == 0) return 0;
    }
}

}  // namespace

// Fills character only after every check has passed. The record in it is a view of the operator's
// data, so those bytes must outlive it. Faults found here already carry offsets in the job.
bool characterDataOf(const Operator& op, CharacterData& character, JobError& error) {
    const Value* code = op.find(characterCodeId);
    const Value* length = op.find(recordLengthId);
    if (code == nullptr || code->tag != 0xC1) return recordFault(error, op.offset, "the UInt16 character code 0xa2");
    if (length == nullptr || length->tag != 0xC2) return recordFault(error, op.offset, "the UInt32 record length 0xa3");
    // The tags say what the elements are, so they are read as such, not through the
    // general conversion of any element type.
    const std::uint32_t declared = ByteView(length->elements).u32le(0).value_or(0);
    // Absent data is tested apart from the length: an operator that declares 0 bytes and has no
    // data would otherwise pass, since both sizes are 0.
    if (op.dataForm == DataForm::none || declared != op.data.size()) {
        return recordFault(error, op.dataForm == DataForm::none ? op.end() : op.dataOffset,
                           "a record of the " + std::to_string(declared) + " bytes that 0xa3 declares",
                           op.dataForm == DataForm::none ? "no data" : std::to_string(op.data.size()) + " bytes");
    }
    // The data ends where the operator ends, so its start is found by counting back: an operator
    // ending at 500 with 40 bytes of data gives 460. The code is little-endian, unlike the fields
    // inside the record.
    character = {ByteView(code->elements).u16le(0).value_or(0), op.data, op.end() - op.data.size()};
    return true;
}

// Clears out first, so nothing of an earlier record stays in it. After a fault it may be partly
// filled and should not be used.
bool decodeCharacterRecord(std::span<const std::uint8_t> bytes, CharacterRecord& out, JobError& error) {
    out = CharacterRecord{};
    const ByteView record(bytes);
    const auto format = record.u8(0);
    const auto recordClass = record.u8(1);
    // If byte 1 can be read, so can byte 0, which is why format is dereferenced below without a
    // test of its own.
    if (!recordClass) return recordFault(error, 0, "a record header", std::to_string(bytes.size()) + " bytes");
    if (*format != 1) return recordFault(error, 0, "1 in record byte 0", std::to_string(*format));
    if (*recordClass != 1 && *recordClass != 2) {
        return recordFault(error, 1, "record class 1 or 2", std::to_string(*recordClass));
    }
    const std::size_t headerSize = *recordClass == 1 ? 10 : 12;
    if (!record.has(0, headerSize)) {
        return recordFault(error, 0, "the " + std::to_string(headerSize) + "-byte header of a class " +
                                  std::to_string(*recordClass) + " record",
                           std::to_string(bytes.size()) + " bytes");
    }
    out.recordClass = *recordClass;
    out.declaredLength = *record.u16(2);
    // A class 1 record without an outline has 10 bytes and must declare 8. The header check above
    // keeps the subtraction in the message from going below zero.
    if (out.declaredLength + std::size_t{2} != bytes.size()) {
        return recordFault(error, 2, "the record's length less 2, " + std::to_string(bytes.size() - 2),
                           std::to_string(out.declaredLength));
    }
    out.leftSideBearing = *record.s16(4);
    out.advanceWidth = *record.u16(6);
    if (out.recordClass == 2) out.topSideBearing = *record.s16(8);
    // The glyph index is the last header field in both classes: at byte 8 in class 1, and at byte
    // 10 in class 2, where the top side bearing takes bytes 8 and 9.
    out.glyphIndex = *record.u16(headerSize - 2);
    out.outline = bytes.subspan(headerSize);
    if (out.outline.empty()) return true;

    const ByteView outline(out.outline);
    if (!outline.has(0, 10)) {
        return recordFault(error, headerSize, "a 10-byte glyph header in the outline data",
                           std::to_string(out.outline.size()) + " bytes");
    }
    out.contourCount = *outline.s16(0);
    out.xMin = *outline.s16(2);
    out.yMin = *outline.s16(4);
    out.xMax = *outline.s16(6);
    out.yMax = *outline.s16(8);
    if (out.contourCount > 0) {
        // The contour ends are 16-bit point indices in a row after the glyph header. With 3
        // contours the last is at 10 + 2 * 2 = 14, and if it can be read, the ones before it lie
        // inside the outline too.
        const auto lastPoint = outline.u16(10 + 2 * static_cast<std::size_t>(out.contourCount - 1));
        if (!lastPoint) {
            return recordFault(error, headerSize + 10, "the ends of " + std::to_string(out.contourCount) + " contours");
        }
        out.pointCount = static_cast<std::uint16_t>(*lastPoint + 1);
    } else if (out.composite()) {
        std::uint16_t count = 0;
        const std::size_t cut = walkComponents(outline, [&](const GlyphComponent&) { ++count; });
        // The walk counts from the start of the outline, so the header size is added to make the
        // offset one in the record.
        if (cut != 0) return recordFault(error, headerSize + cut, "a whole component record inside the outline data");
        out.componentCount = count;
    }
    return true;
}

bool decodeCharacter(const Operator& op, CharacterData& character, CharacterRecord& record, JobError& error) {
    if (!characterDataOf(op, character, error)) return false;
    if (decodeCharacterRecord(character.record, record, error)) return true;
    // Only record faults need this shift from record to job: a bad length at record byte 2, in a
    // record starting at job offset 460, is reported at 462.
    error.offset += character.jobOffset;
    return false;
}

JobError decodeCharacterRecord(std::span<const std::uint8_t> record, CharacterRecord& out) {
    JobError error;
    decodeCharacterRecord(record, out, error);
    return error;
}

JobError decodeCharacter(const Operator& op, CharacterData& character, CharacterRecord& record) {
    JobError error;
    decodeCharacter(op, character, record, error);
    return error;
}

std::vector<GlyphComponent> glyphComponents(const CharacterRecord& record) {
    std::vector<GlyphComponent> components;
    if (record.composite()) {
        // The result of the walk is ignored, so an outline cut short would yield just the
        // components before the cut.
        walkComponents(ByteView(record.outline), [&](const GlyphComponent& c) { components.push_back(c); });
    }
    return components;
}

}  // namespace tovan
