// Font registration: finds the face in a collection, reads its offset table and table
// directory through the caller's callbacks, checks the table headers, loads the character
// map (and places its full-repertoire subtable) and vertical pairs, and links the finished record into the registry.
#include "truetype/registration.h"

#include <algorithm>
#include <array>
#include <span>

#include "sfnt/directory.h"
#include "truetype/cmap.h"
#include "truetype/collection.h"
#include "truetype/gsub.h"
#include "truetype/registry.h"
#include "truetype/repertoire.h"
#include "truetype/vertical.h"

namespace tovan {

namespace {

struct KnownTable {
    std::uint32_t tag;
    TableLocation FontTables::*location;
    bool required;
};

constexpr KnownTable knownTables[] = {
    {tableTag("cmap"), &FontTables::cmap, true},  {tableTag("glyf"), &FontTables::glyf, true},
    {tableTag("head"), &FontTables::head, true},  {tableTag("hhea"), &FontTables::hhea, true},
    {tableTag("hmtx"), &FontTables::hmtx, true},  {tableTag("loca"), &FontTables::loca, true},
    {tableTag("maxp"), &FontTables::maxp, true},  {tableTag("OS/2"), &FontTables::os2, true},
    {tableTag("cvt "), &FontTables::cvt, false},  {tableTag("fpgm"), &FontTables::fpgm, false},
    {tableTag("prep"), &FontTables::prep, false}, {tableTag("mort"), &FontTables::mort, false},
    {tableTag("vhea"), &FontTables::vhea, false}, {tableTag("vmtx"), &FontTables::vmtx, false},
    {tableTag("GSUB"), &FontTables::gsub, false},
};

bool present(const TableLocation& table) { return table.offset != 0 && table.length != 0; }

// One 16-bit field of a table header and the values it may hold.
struct FieldRule {
    std::uint8_t offset;
    std::uint16_t lowest;
    std::uint16_t highest;
};

constexpr FieldRule anyValue(std::uint8_t offset) { return {offset, 0, 0xFFFF}; }

struct TableRule {
    std::uint8_t minimumLength;
    std::uint8_t versionBytes;  // 4, or 2 for OS/2
    std::span<const std::uint32_t> versions;
    std::array<FieldRule, 2> fields;  // the first sizeof...(outputs) are read
};

constexpr std::uint32_t version1[] = {0x00010000};
// OS/2 versions 2 to 5 only add fields after the ones read here.
constexpr std::uint32_t os2Versions[] = {0, 1, 2, 3, 4, 5};
// vhea 1.1 keeps numOfLongVerMetrics where 1.0 has it.
constexpr std::uint32_t vheaVersions[] = {0x00010000, 0x00011000};

constexpr TableRule maxpRule{32, 4, version1, {FieldRule{4, 1, 0xFFFF}, anyValue(30)}};  // numGlyphs, maxComponentDepth
constexpr TableRule headRule{54, 4, version1, {anyValue(18), FieldRule{50, 0, 1}}};     // unitsPerEm, indexToLocFormat
constexpr TableRule os2Rule{78, 2, os2Versions, {anyValue(70)}};                         // typoDescender
constexpr TableRule hheaRule{36, 4, version1, {anyValue(34)}};                           // numberOfHMetrics
constexpr TableRule vheaRule{36, 4, vheaVersions, {anyValue(34)}};                       // numOfLongVerMetrics

// The length, the version and each field in turn; a field that does not follow the one
// before is sought first. The outputs are written only when every test passed.
template <typename... Out>
bool checkTable(const TableRule& rule, SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle,
                std::uint32_t offset, std::uint32_t length, Out&... outputs) {
    static_assert(sizeof...(Out) >= 1 && sizeof...(Out) <= 2);
    if (length < rule.minimumLength) return fail(EInvalidFont);
    if (!seekFont(seekCallback, readCallback, fileHandle, offset)) return false;
    std::uint32_t version = 0;
    if (rule.versionBytes == 4) {
        if (!readUint32(seekCallback, readCallback, fileHandle, version)) return false;
    } else {
        std::uint16_t shortVersion = 0;
        if (!readUint16(seekCallback, readCallback, fileHandle, shortVersion)) return false;
        version = shortVersion;
    }
    if (std::ranges::find(rule.versions, version) == rule.versions.end()) return fail(EInvalidFont);

    std::array<std::uint16_t, sizeof...(Out)> values{};
    std::uint32_t position = rule.versionBytes;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const FieldRule& field = rule.fields[i];
        if (field.offset != position) {
            const auto at = offsetPlus(offset, field.offset);
            if (!at) return fail(EInvalidFont);
            if (!seekFont(seekCallback, readCallback, fileHandle, *at)) return false;
        }
        if (!readUint16(seekCallback, readCallback, fileHandle, values[i])) return false;
        if (values[i] < field.lowest || values[i] > field.highest) return fail(EInvalidFont);
        position = field.offset + 2u;
    }
    std::size_t next = 0;
    ((outputs = static_cast<Out>(values[next++])), ...);
    return true;
}

// Steps of a registration once its record exists; a failure leaves the record to be
// released by the caller.
bool readFontTables(FontRecord& record, std::uint32_t directoryOffset) {
    const SeekCallback seek = record.seekCallback;
    const ReadCallback read = record.readCallback;
    void* const file = record.fileHandle;
    const FontTables& t = record.tables;

    if (!readTableDirectory(seek, read, file, directoryOffset, record.tables)) return false;
    std::uint16_t numGlyphs = 0;
    if (!checkMaxp(seek, read, file, t.maxp.offset, t.maxp.length, numGlyphs, record.maxComponentDepth)) return false;
    record.lastGlyph = static_cast<std::uint16_t>(numGlyphs - 1);
    if (!checkHead(seek, read, file, t.head.offset, t.head.length, record.unitsPerEm, record.indexToLocFormat)) {
        return false;
    }
    const std::uint32_t locaEntryBytes = record.indexToLocFormat == 0 ? 2 : 4;
    if (t.loca.length < locaEntryBytes * (numGlyphs + 1u)) return fail(EInvalidFont);
    if (!checkOS2(seek, read, file, t.os2.offset, t.os2.length, record.typoDescender)) return false;
    if (!loadCmap(seek, read, file, t.cmap.offset, t.cmap.length, record.cmapInfo)) return false;
    if (!checkMetricsHeader(MetricsDirection::horizontal, seek, read, file, t.hhea.offset, t.hhea.length,
                            record.numberOfHMetrics)) {
        return false;
    }
    // Long metrics take 4 bytes, the side bearings of the remaining glyphs 2 each.
    if (t.hmtx.length < 2u * (numGlyphs + record.numberOfHMetrics)) return fail(EInvalidFont);
    if (t.vhea.length != 0) {
        if (!checkMetricsHeader(MetricsDirection::vertical, seek, read, file, t.vhea.offset, t.vhea.length,
                                record.numOfLongVerMetrics)) {
            return false;
        }
        if (t.vmtx.length < 2u * (numGlyphs + record.numOfLongVerMetrics)) return fail(EInvalidFont);
    }
    // The vertical forms: from a mort table when the font has one, else from GSUB's 'vert'.
    if (present(t.mort)) {
        if (!loadVerticalSubstitution(seek, read, file, t.mort.offset, t.mort.length, record.vertSubst)) return false;
    } else if (present(t.gsub) &&
               !loadGsubVerticalForms(seek, read, file, t.gsub.offset, t.gsub.length, numGlyphs, record.vertSubst)) {
        return false;
    }
    OwnedBytes glyphsSent = allocBytes(bitSetSize(record.lastGlyph));
    if (!glyphsSent) return false;
    clearBits(glyphsSent.get(), record.lastGlyph);
    record.glyphsSent = glyphsSent.release();
    // Last, as it never fails: a subtable it cannot use only leaves the font without codes
    // above U+FFFF.
    loadFullRepertoire(record);
    return true;
}

}  // namespace

bool readTableDirectory(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle,
                        std::uint32_t directoryOffset, FontTables& tables) {
    const auto countsAt = offsetPlus(directoryOffset, 4);  // after the sfnt version
    if (!countsAt) return fail(EInvalidFont);
    if (!seekFont(seekCallback, readCallback, fileHandle, *countsAt)) return false;
    std::array<std::uint8_t, offsetTableBytes - 4> counts{};  // numTables and the unused search fields
    if (!readFont(seekCallback, readCallback, fileHandle, counts.size(), counts.data())) return false;
    const std::uint16_t numTables = *ByteView(counts).u16(0);

    for (std::uint16_t i = 0; i < numTables; ++i) {
        std::array<std::uint8_t, tableRecordBytes> entry{};
        if (!readFont(seekCallback, readCallback, fileHandle, entry.size(), entry.data())) return false;
        const TableRecord record = *readTableRecord(ByteView(entry), 0);  // its checksum is not used
        const auto known = std::ranges::find(knownTables, record.tag, &KnownTable::tag);
        if (known != std::end(knownTables)) tables.*known->location = TableLocation{record.offset, record.length};
    }

    for (const KnownTable& known : knownTables) {
        TableLocation& location = tables.*known.location;
        if (present(location)) continue;
        if (known.required) return fail(EInvalidFont);
        location = TableLocation{0, 0};
    }
    // Vertical metrics need both their header and their table.
    if (present(tables.vhea) != present(tables.vmtx)) tables.vhea = tables.vmtx = TableLocation{0, 0};
    return true;
}

bool checkMaxp(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle, std::uint32_t offset,
               std::uint32_t length, std::uint16_t& numGlyphs, std::uint16_t& maxComponentDepth) {
    return checkTable(maxpRule, seekCallback, readCallback, fileHandle, offset, length, numGlyphs, maxComponentDepth);
}

bool checkHead(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle, std::uint32_t offset,
               std::uint32_t length, std::uint16_t& unitsPerEm, std::int16_t& indexToLocFormat) {
    return checkTable(headRule, seekCallback, readCallback, fileHandle, offset, length, unitsPerEm, indexToLocFormat);
}

bool checkOS2(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle, std::uint32_t offset,
              std::uint32_t length, std::int16_t& typoDescender) {
    return checkTable(os2Rule, seekCallback, readCallback, fileHandle, offset, length, typoDescender);
}

bool checkMetricsHeader(MetricsDirection direction, SeekCallback seekCallback, ReadCallback readCallback,
                        void* fileHandle, std::uint32_t offset, std::uint32_t length,
                        std::uint16_t& numberOfMetrics) {
    const TableRule& rule = direction == MetricsDirection::horizontal ? hheaRule : vheaRule;
    return checkTable(rule, seekCallback, readCallback, fileHandle, offset, length, numberOfMetrics);
}

bool tovanttlib_RegisterFont(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle,
                             FontInfo* fontInfo) {
    return tovanttlib_RegisterFontFace(seekCallback, readCallback, fileHandle, 0, fontInfo);
}

bool tovanttlib_RegisterFontFace(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle,
                                 std::uint32_t faceIndex, FontInfo* fontInfo) {
    if (!libraryState.initialised) return fail(EInvalidCallSequence);
    if (libraryState.handleCounter == lastFontHandle) return fail(EOutOfFontHandles);
    if (!seekCallback || !readCallback) return fail(EInvalidFontAccess);
    if (!fontInfo) return fail(EInvalidFontInfoPointer);

    FaceLocation face{};
    if (!locateFace(seekCallback, readCallback, fileHandle, faceIndex, face)) return false;
    if (!seekFont(seekCallback, readCallback, fileHandle, face.directoryOffset)) return false;
    std::uint32_t version = 0;
    if (!readUint32(seekCallback, readCallback, fileHandle, version)) return false;
    if (version != trueTypeSfntVersion) return fail(EInvalidFont);

    // From here on the record holds a handle, which a failure does not give back.
    OwnedRecord record(createFontRecord());
    if (!record) return false;
    record->fontHandle = ++libraryState.handleCounter;
    record->seekCallback = seekCallback;
    record->readCallback = readCallback;
    record->fileHandle = fileHandle;
    if (!readFontTables(*record, face.directoryOffset)) return false;

    fontInfo->fontHandle = record->fontHandle;
    fontInfo->mapping = record->cmapInfo.mapping;
    linkFontRecord(record.release());
    return true;
}

}  // namespace tovan
