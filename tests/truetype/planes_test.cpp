// Codes above U+FFFF: what registration makes of the full-repertoire subtable (format 12)
// beside the format 4 one, hostile subtables that leave a font its BMP codes, and the plane
// calls: the codes and blocks mapped, the plane fonts' headers and characters, and widths.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "truetype/horizontal.h"
#include "downloads.h"
#include "libraryfixture.h"

namespace tovan::testing {
namespace {

using CodeGlyph = std::pair<std::uint16_t, std::uint16_t>;
using Sent = std::vector<CodeGlyph>;

// 'A' to 'C', U+1D400 to U+1D402, U+1F000 (the composite), U+20000 and U+20001.
const std::vector<MapGroup> planeGroups = {
    {0x41, 0x43, 1}, {0x1D400, 0x1D402, 4}, {0x1F000, 0x1F000, 3}, {0x20000, 0x20001, 7}};

// Glyphs 0 to 2 simple, 3 a composite of 1, 4 to 8 simple; 'A' to 'C' to glyphs 1 to 3 in
// the format 4 subtable, and `repertoire` as the (3, 10) subtable unless it is empty.
SfntBuilder planeFont(const Bytes& repertoire = format12(planeGroups)) {
    // The outlines differ in length and content, so a character sent with the wrong glyph would
    // show in its bytes. Glyph 3 is the composite and refers to glyph 1, which lets tests see when
    // a component is sent along.
    SfntBuilder font = minimalFont();
    setGlyphs(font, {simpleOutline(10), simpleOutline(12, 1), simpleOutline(14, 2), compositeOutline({{1}}),
                     simpleOutline(16, 4), simpleOutline(18, 5), simpleOutline(20, 6), simpleOutline(22, 7),
                     simpleOutline(24, 8)});
    std::vector<EncodingRecord> records{{3, 1, basicSubtable()}};
    // Without this record the font has no full repertoire at all, which gives fullRepertoireAbsent
    // and not one of the statuses for a faulty subtable.
    if (!repertoire.empty()) records.push_back({3, 10, repertoire});
    // Last in the file, so that a case can cut the file inside it.
    font.remove("cmap").set("cmap", cmapTable(records));
    return font;
}

// The start value is a failure status, so a call that left the output untouched could not pass for
// fullRepertoireRead.
FullRepertoire statusOf(std::uint8_t handle) {
    FullRepertoire status = fullRepertoireMalformed;
    EXPECT_TRUE(tovanttlib_GetFullRepertoire(handle, &status));
    return status;
}

// The buffer is filled with 0xEE beforehand, so any byte the call failed to write would show up as
// mapped codes.
Bytes planeCodes(std::uint8_t handle, std::uint8_t plane) {
    Bytes bits(codeBitSetBytes, 0xEE);
    EXPECT_TRUE(tovanttlib_GetPlaneCodes(handle, plane, bits.data())) << "error " << tovanttlib_GetLastError();
    return bits;
}

// Bits count from the low end of each byte: code 0x41 is 65, so it is bit 1 of byte 8. The same
// order serves the code sets and the block sets.
std::vector<std::uint32_t> setBits(const Bytes& bits) {
    std::vector<std::uint32_t> indices;
    for (std::uint32_t i = 0; i < bits.size() * 8; ++i) {
        if (bits[i / 8] & (1u << (i % 8))) indices.push_back(i);
    }
    return indices;
}

// A block is 256 codes, and its number is the code point shifted right by 8: U+1D402 lies in block
// 0x1D4. The prefill with 0xEE exposes bytes the call did not write.
std::vector<std::uint32_t> mappedBlocks(std::uint8_t handle) {
    Bytes bits(blockBitSetBytes, 0xEE);
    EXPECT_TRUE(tovanttlib_GetMappedBlocks(handle, bits.data())) << "error " << tovanttlib_GetLastError();
    return setBits(bits);
}

// Expects the call to succeed even when nothing in the range is mapped; the result is then empty.
Bytes codePoints(std::uint8_t handle, std::uint32_t first, std::uint32_t last, const char* name = "P") {
    CapturedStream s;
    EXPECT_TRUE(tovanttlib_DownloadCodePoints(s, handle, name, first, last)) << "error " << tovanttlib_GetLastError();
    return s.written();
}

using Planes = LibraryTest;

TEST_F(Planes, CodesAboveTheBmpComeFromTheGroups) {
    MemoryFont font(planeFont());
    const std::uint8_t handle = registered(font);
    EXPECT_EQ(statusOf(handle), fullRepertoireRead);
    // The set of a plane is indexed by the low 16 bits of the code, so U+1D400 appears as 0xD400.
    EXPECT_EQ(setBits(planeCodes(handle, 1)), (std::vector<std::uint32_t>{0xD400, 0xD401, 0xD402, 0xF000}));
    EXPECT_EQ(setBits(planeCodes(handle, 2)), (std::vector<std::uint32_t>{0x0000, 0x0001}));
    EXPECT_EQ(setBits(planeCodes(handle, 16)), std::vector<std::uint32_t>{});
    EXPECT_EQ(setBits(planeCodes(handle, 0)), (std::vector<std::uint32_t>{0x41, 0x42, 0x43}));
    EXPECT_EQ(mappedBlocks(handle), (std::vector<std::uint32_t>{0x000, 0x1D4, 0x1F0, 0x200}));

    // A group gives consecutive glyphs to consecutive codes, so U+1D402 gets 4 + 2 = 6. The
    // single-code request below starts in the middle of the same group and must still find glyph
    // 5.
    EXPECT_EQ(codesAndGlyphs(codePoints(handle, 0x1D400, 0x1D4FF)), (Sent{{0xD400, 4}, {0xD401, 5}, {0xD402, 6}}));
    EXPECT_EQ(codesAndGlyphs(codePoints(handle, 0x1D401, 0x1D401)), (Sent{{0xD401, 5}}));
    EXPECT_EQ(codesAndGlyphs(codePoints(handle, 0x20000, 0x2FFFF)), (Sent{{0x0000, 7}, {0x0001, 8}}));
    // Nothing mapped: no run of characters at all, as in plane 0.
    EXPECT_TRUE(codePoints(handle, 0x1D403, 0x1EFFF).empty());
    EXPECT_TRUE(codePoints(handle, 0x100000, 0x10FFFF).empty());
    // An empty range is a success, so no error may be left behind by the two calls above.
    EXPECT_EQ(tovanttlib_GetLastError(), 0);
}

TEST_F(Planes, PlaneCharactersAreTheRecordsOfTheirGlyphsUnderTheLowBits) {
    MemoryFont font(planeFont());
    const std::uint8_t handle = registered(font);
    // The character record names glyph 4, while the operator carries only the low bits 0xD400. The
    // plane itself appears nowhere in these bytes; it is implied by the font the caller names.
    EXPECT_EQ(codePoints(handle, 0x1D400, 0x1D400, "Pl1"),
              cat({beginCharactersBytes("Pl1"), characterOperator(0xD400, class1Record(4, simpleOutline(16, 4))),
                   endCharactersBytes}));
}

// The bytes of each plane-0 call, for a font with or without a (3, 10) subtable.
Bytes bmpDownloads(const SfntBuilder& builder) {
    // Registers a font of its own for each run, so what was sent in an earlier run cannot change
    // which components this one sends.
    MemoryFont font(builder);
    FontInfo info{};
    EXPECT_TRUE(font.registerFont(info));
    CapturedStream s;
    EXPECT_TRUE(tovanttlib_DownloadFont(s, info.fontHandle, "F"));
    EXPECT_TRUE(tovanttlib_DownloadPlaneHeader(s, info.fontHandle, "F", 0));
    EXPECT_TRUE(tovanttlib_DownloadCharacter(s, info.fontHandle, "F", 0, 0xFFFF));
    EXPECT_TRUE(tovanttlib_DownloadCodePoints(s, info.fontHandle, "F", 0, 0xFFFF));
    // The mapped codes and the widths are added to the downloaded bytes, so that one comparison
    // covers the answers as well as the output.
    Bytes bits(codeBitSetBytes);
    EXPECT_TRUE(tovanttlib_GetMappedCodes(info.fontHandle, bits.data()));
    std::vector<std::uint16_t> widths(256);
    EXPECT_TRUE(tovanttlib_GetCodePointWidths(info.fontHandle, 12.0f, 1, 1, 0, 0xFF, widths.data()));
    Bytes all = s.written();
    all.insert(all.end(), bits.begin(), bits.end());
    // Splits each width into two bytes, high byte first, so that the full 16 bits take part in the
    // comparison.
    for (std::uint16_t w : widths) all.insert(all.end(), {static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w)});
    EXPECT_TRUE(tovanttlib_RemoveFont(info.fontHandle));
    return all;
}

TEST_F(Planes, BmpCodesStayThoseOfTheFormat4Subtable) {
    // An empty subtable means no (3, 10) record, so these bytes come from the format 4 subtable
    // alone.
    const Bytes reference = bmpDownloads(planeFont({}));
    ASSERT_FALSE(reference.empty());
    // Format 12 groups that disagree with format 4 in the BMP change nothing there.
    EXPECT_EQ(bmpDownloads(planeFont(format12({{0x30, 0x45, 1}, {0x10000, 0x10000, 2}}))), reference);
    EXPECT_EQ(bmpDownloads(planeFont()), reference);
}

// A case of a (3, 10) subtable the library cannot use.
struct StatusCase {
    std::string name;
    FullRepertoire status;
    std::function<void(SfntBuilder&)> font;                    // changes the font before it is built
    std::function<void(const SfntBuilder&, Bytes&)> file = {};  // then its file
};

// Takes the subtable by value and returns the changed copy, so shared test data stays as it was.
// In a format 12 subtable, offset 4 is the length and offset 12 the number of groups.
Bytes withField32(Bytes subtable, std::size_t at, std::uint32_t value) {
    poke32(subtable, at, value);
    return subtable;
}

// Where the (3, 10) subtable starts in a file built from planeFont: the cmap table is last.
std::size_t repertoireAt(const SfntBuilder& font, const Bytes& file) {
    // File size minus the size of the last table is where cmap starts. After it come the 4-byte
    // cmap header, two records of 8 bytes and the format 4 subtable. This holds only with both
    // records present and cmap last in the file.
    return file.size() - font.tables.back().data.size() + 4 + 8 * 2 + basicSubtable().size();
}

TEST_F(Planes, AnUnusableSubtableLeavesTheFontItsBmpCodesAndSaysWhy) {
    // Gives a change that replaces the whole builder by a planeFont with this subtable. The
    // subtable is captured by value, since the change runs later, inside the loop over the cases.
    const auto repertoire = [](Bytes subtable) { return [subtable](SfntBuilder& f) { f = planeFont(subtable); }; };
    const auto asBuilt = [](SfntBuilder&) {};
    // The values sit just past each limit. A header takes 16 bytes, so a length of 15 is too
    // short; a length for 3 groups cannot hold the 4 present; first glyph 7 over three codes
    // reaches 9, while the last glyph is 8. The case with exactly fullRepertoireMaxGroups passes
    // the limit on the count and then fails as truncated, which shows where the limit lies.
    const std::vector<StatusCase> cases = {
        {"no (3, 10) record", fullRepertoireAbsent, repertoire({})},
        {"a symbol font", fullRepertoireAbsent,
         [](SfntBuilder& f) { f.set("cmap", cmapTable({{3, 0, basicSubtable()}, {3, 10, format12(planeGroups)}})); }},
        {"format 4 under (3, 10)", fullRepertoireMalformed, repertoire(basicSubtable())},
        {"language 1", fullRepertoireMalformed, repertoire(format12(planeGroups, 1))},
        {"length below the header", fullRepertoireMalformed, repertoire(withField32(format12({}), 4, 15))},
        {"groups past the subtable's length", fullRepertoireTruncated,
         repertoire(withField32(format12(planeGroups), 4, 16 + 12 * 3))},
        {"groups in descending order", fullRepertoireUnordered,
         repertoire(format12({{0x20000, 0x20001, 7}, {0x1D400, 0x1D402, 4}}))},
        {"overlapping groups", fullRepertoireUnordered, repertoire(format12({{0x1D400, 0x1D402, 4}, {0x1D402, 0x1D403, 4}}))},
        {"a group ending before it starts", fullRepertoireUnordered, repertoire(format12({{0x1D402, 0x1D400, 4}}))},
        {"a group past U+10FFFF", fullRepertoirePastLastCode, repertoire(format12({{0x10FFFF, 0x110000, 1}}))},
        {"a group wholly past U+10FFFF", fullRepertoirePastLastCode,
         repertoire(format12({{0x1D400, 0x1D400, 4}, {0xFFFFFFF0, 0xFFFFFFFF, 1}}))},
        {"glyphs past the last", fullRepertoireBadGlyph, repertoire(format12({{0x1D400, 0x1D402, 7}}))},
        {"a first glyph near 2^32", fullRepertoireBadGlyph, repertoire(format12({{0x1D400, 0x1D402, 0xFFFFFFFF}}))},
        {"more groups than code points", fullRepertoireTooLarge,
         repertoire(withField32(format12(planeGroups), 12, fullRepertoireMaxGroups + 1))},
        {"a group count near 2^32", fullRepertoireTooLarge, repertoire(withField32(format12(planeGroups), 12, 0xFFFFFFFF))},
        {"as many groups as code points in a short table", fullRepertoireTruncated,
         repertoire(withField32(format12(planeGroups), 12, fullRepertoireMaxGroups))},
        {"subtable past the end of the cmap table", fullRepertoireTruncated,
         [](SfntBuilder& f) { f.entry("cmap").length = static_cast<std::uint32_t>(f.data("cmap").size() - 1); }},
        {"record offset past the cmap table", fullRepertoireTruncated,
         [](SfntBuilder& f) { poke32(f.data("cmap"), 12 + 4, 0xFFFFFFF0); }},
        {"file cut inside the last group", fullRepertoireTruncated, asBuilt,
         [](const SfntBuilder&, Bytes& file) { file.erase(file.end() - 6, file.end()); }},
        {"file cut inside the subtable's header", fullRepertoireTruncated, asBuilt,
         [](const SfntBuilder& f, Bytes& file) {
             // Keeps 10 of the header's 16 bytes, so the cut falls before the group count.
             file.erase(file.begin() + static_cast<std::ptrdiff_t>(repertoireAt(f, file) + 10), file.end());
         }},
    };
    for (const StatusCase& c : cases) {
        SfntBuilder builder = planeFont();
        c.font(builder);
        Bytes file = builder.build();
        // The cut has to be made after building, because the directory must still state the full
        // length of cmap for the file to end early.
        if (c.file) c.file(builder, file);
        MemoryFont font(file);
        FontInfo info{};
        // Registration must succeed in spite of the bad subtable: the font keeps its format 4
        // codes and only loses those above U+FFFF.
        ASSERT_TRUE(font.registerFont(info)) << c.name << ": error " << tovanttlib_GetLastError();
        // The fault is told by the status, not by the library's error.
        EXPECT_EQ(tovanttlib_GetLastError(), 0) << c.name;
        EXPECT_EQ(statusOf(info.fontHandle), c.status) << c.name;
        EXPECT_EQ(setBits(planeCodes(info.fontHandle, 0)), (std::vector<std::uint32_t>{0x41, 0x42, 0x43})) << c.name;
        // Only block 0, with 'A' to 'C', remains. A refused subtable counts as a whole, so groups
        // before the faulty one do not stay mapped either.
        EXPECT_EQ(mappedBlocks(info.fontHandle), std::vector<std::uint32_t>{0}) << c.name;
        for (std::uint8_t plane = 1; plane <= 16; ++plane) {
            EXPECT_TRUE(setBits(planeCodes(info.fontHandle, plane)).empty()) << c.name << " plane " << int(plane);
        }
        EXPECT_TRUE(codePoints(info.fontHandle, 0x1D400, 0x1D4FF).empty()) << c.name;
        ASSERT_TRUE(tovanttlib_RemoveFont(info.fontHandle));
    }
}

TEST_F(Planes, SequentialGroupsAndAGroupFromGlyph0) {
    // Adjacent groups, a group across the BMP's end (its BMP part unused), a group starting
    // at glyph 0 (its first code unmapped), and the last code point, which is plane 16's
    // closing code and so unmapped, with the code before it.
    MemoryFont font(planeFont(format12({{0xFFFE, 0x10001, 1},
                                        {0x10002, 0x10003, 5},
                                        {0x1D3FF, 0x1D401, 0},
                                        {0x10FFFE, 0x10FFFF, 7}})));
    const std::uint8_t handle = registered(font);
    ASSERT_EQ(statusOf(handle), fullRepertoireRead);
    // The first group starts in the BMP, so U+10000 is its third code and gets glyph 1 + 2 = 3.
    // U+1D3FF would get glyph 0 and is missing, while the two codes after it get glyphs 1 and 2.
    EXPECT_EQ(setBits(planeCodes(handle, 1)), (std::vector<std::uint32_t>{0, 1, 2, 3, 0xD400, 0xD401}));
    EXPECT_EQ(setBits(planeCodes(handle, 16)), std::vector<std::uint32_t>{0xFFFE});
    // Block 0x1D3 is missing because its one code has glyph 0. Block 0xFF is missing because
    // U+FFFE is in a group only, and BMP codes come from format 4. Block 0 holds 'A' to 'C'.
    EXPECT_EQ(mappedBlocks(handle), (std::vector<std::uint32_t>{0x000, 0x100, 0x1D4, 0x10FF}));
    // Code 0 has the composite glyph 3, so its component, glyph 1, follows it at once under
    // 0xFFFF, ahead of the next code.
    EXPECT_EQ(codesAndGlyphs(codePoints(handle, 0x10000, 0x100FF)), (Sent{{0, 3}, {0xFFFF, 1}, {1, 4}, {2, 5}, {3, 6}}));
}

// The last code of a plane would go under 0xFFFF, the code of glyph-only characters: it is
// not mapped, as U+FFFF is not, whatever glyph a group gives it; the codes before it are.
TEST_F(Planes, NoPlaneMapsItsClosingCode) {
    MemoryFont font(planeFont(format12({{0x1FFFE, 0x1FFFF, 4}, {0x2FFFF, 0x30001, 5}, {0x10FFFF, 0x10FFFF, 8}})));
    const std::uint8_t handle = registered(font);
    ASSERT_EQ(statusOf(handle), fullRepertoireRead);
    EXPECT_EQ(setBits(planeCodes(handle, 1)), std::vector<std::uint32_t>{0xFFFE});
    EXPECT_EQ(setBits(planeCodes(handle, 2)), std::vector<std::uint32_t>{});
    // U+2FFFF is unmapped but still counts within its group: U+30000 gets glyph 5 + 1 = 6 and
    // U+30001 gets 7, as the download further down shows.
    EXPECT_EQ(setBits(planeCodes(handle, 3)), (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(setBits(planeCodes(handle, 16)), std::vector<std::uint32_t>{});
    // Block 0x1FF is present thanks to U+1FFFE alone. Blocks 0x2FF and 0x10FF hold nothing but a
    // closing code, so they do not count as mapped.
    EXPECT_EQ(mappedBlocks(handle), (std::vector<std::uint32_t>{0x000, 0x1FF, 0x300}));

    EXPECT_EQ(codesAndGlyphs(codePoints(handle, 0x1FF00, 0x1FFFF)), (Sent{{0xFFFE, 4}}));
    EXPECT_TRUE(codePoints(handle, 0x1FFFF, 0x1FFFF).empty());
    EXPECT_TRUE(codePoints(handle, 0x2FF00, 0x2FFFF).empty());
    EXPECT_TRUE(codePoints(handle, 0x10FF00, 0x10FFFF).empty());
    EXPECT_EQ(codesAndGlyphs(codePoints(handle, 0x30000, 0x300FF)), (Sent{{0, 6}, {1, 7}}));

    // Measured by glyph 0, as an unmapped code is: 1000 + g at the size of the em.
    std::array<std::uint16_t, 2> widths{};
    ASSERT_TRUE(tovanttlib_GetCodePointWidths(handle, 2048.0f, 0, 0, 0x1FFFE, 0x1FFFF, widths.data()));
    EXPECT_EQ(widths, (std::array<std::uint16_t, 2>{1004, 1000}));
    ASSERT_TRUE(tovanttlib_GetCodePointWidths(handle, 2048.0f, 0, 0, 0x10FFFF, 0x10FFFF, widths.data()));
    EXPECT_EQ(widths[0], 1000);
}

TEST_F(Planes, CodeRangesOutsideOnePlaneAreRefused) {
    MemoryFont font(planeFont());
    const std::uint8_t handle = registered(font);
    // In order: a range that runs backwards, two that cross into the next plane by one code, one
    // that crosses U+10FFFF, and one wholly beyond it. A range must lie within one plane, as
    // characters carry only 16 bits of their code.
    const std::pair<std::uint32_t, std::uint32_t> ranges[] = {
        {0x1D401, 0x1D400}, {0xFFFF, 0x10000}, {0x1FFFF, 0x20000}, {0x10FFFF, 0x110000}, {0x110000, 0x1100FF}};
    for (const auto& [first, last] : ranges) {
        CapturedStream s;
        EXPECT_FALSE(tovanttlib_DownloadCodePoints(s, handle, "P", first, last)) << std::hex << first;
        EXPECT_EQ(tovanttlib_GetLastError(), EInvalidCharRange);
        std::vector<std::uint16_t> widths(0x200, 7);
        EXPECT_FALSE(tovanttlib_GetCodePointWidths(handle, 12.0f, 0, 0, first, last, widths.data()));
        EXPECT_EQ(tovanttlib_GetLastError(), EInvalidCharRange);
        EXPECT_TRUE(s.written().empty());
    }
    Bytes bits(codeBitSetBytes);
    EXPECT_FALSE(tovanttlib_GetPlaneCodes(handle, 17, bits.data()));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidCharRange);
    CapturedStream s;
    EXPECT_FALSE(tovanttlib_DownloadPlaneHeader(s, handle, "P", 17));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidCharRange);
    EXPECT_TRUE(s.written().empty());
    // The error for a missing output pointer is the same for all three calls, although none of
    // them deals with widths.
    EXPECT_FALSE(tovanttlib_GetPlaneCodes(handle, 1, nullptr));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidWidthsPtr);
    EXPECT_FALSE(tovanttlib_GetMappedBlocks(handle, nullptr));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidWidthsPtr);
    EXPECT_FALSE(tovanttlib_GetFullRepertoire(handle, nullptr));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidWidthsPtr);
    FullRepertoire status{};
    // The status pointer is valid here, so the unknown handle is the only thing left to refuse.
    EXPECT_FALSE(tovanttlib_GetFullRepertoire(99, &status));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFontHandle);
}

// Replaces the first occurrence of `from` in `bytes` by `to`.
Bytes replaced(Bytes bytes, const Bytes& from, const Bytes& to) {
    const auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    EXPECT_NE(at, bytes.end());
    // The expectation above does not stop the test, so a missing piece returns the bytes unchanged
    // instead of erasing at the end.
    if (at == bytes.end()) return bytes;
    // The position is kept as an offset because erasing invalidates the iterator. The replacement
    // may be longer or shorter than what it replaces.
    const auto offset = at - bytes.begin();
    bytes.erase(at, at + static_cast<std::ptrdiff_t>(from.size()));
    bytes.insert(bytes.begin() + offset, to.begin(), to.end());
    return bytes;
}

Bytes horizontalSegment(std::span<const CodeRange> ranges) {
    Bytes segment{'V', 'E'};
    // The length counts the bytes after itself: 2 for the count and 4 for each range. Without
    // ranges the segment is still sent, with length 2 and count 0.
    put32(segment, static_cast<std::uint32_t>(2 + 4 * ranges.size()));
    put16(segment, static_cast<std::uint16_t>(ranges.size()));
    for (const CodeRange& r : ranges) {
        put16(segment, r.first);
        put16(segment, r.last);
    }
    return segment;
}

TEST_F(Planes, APlaneHeaderIsTheBmpHeaderWithThePlanesCountAndHorizontalCodes) {
    SfntBuilder builder = planeFont();
    // Vertical tables are added so that the comparison also covers the vertical segments, which a
    // plane's header must carry over unchanged.
    addVertical(builder, 9);
    MemoryFont font(builder);
    const std::uint8_t handle = registered(font);
    CapturedStream bmp;
    ASSERT_TRUE(tovanttlib_DownloadHeader(bmp, handle, "Font"));
    CapturedStream plane0;
    ASSERT_TRUE(tovanttlib_DownloadPlaneHeader(plane0, handle, "Font", 0));
    EXPECT_EQ(plane0.written(), bmp.written());

    const Bytes bmpDescriptor = headerPiece({0, 0, 0x02, 0x4E, 1, 0, 0x00, 0x04});  // 'A' to 'C' and 0xFFFF
    const Bytes bmpHorizontal = headerPiece(horizontalSegment(unicodeHorizontalCodes));
    struct Case {
        std::uint8_t plane;
        std::uint16_t codeCount;
        std::vector<CodeRange> horizontal;
    };
    // The BMP count of 4 includes the closing code 0xFFFF, but a plane counts only the codes of
    // its groups: plane 1 has three mathematical letters and U+1F000, so 4, and plane 2 has 2.
    // Planes without any mapped code still get a complete header, with count 0.
    const Case cases[] = {
        {1, 4, {{0x0000, 0x6FDF}, {0x8D80, 0xAFEF}, {0xB300, 0xD2FF}, {0xD380, 0xF1FF}, {0xF300, 0xFFFE}}},
        {2, 2, {}},
        {3, 0, {}},
        {4, 0, {{0x0000, 0xFFFE}}},
        {14, 0, {{0x0000, 0xFFFE}}},
        {15, 0, {}},
        {16, 0, {}},
    };
    for (const Case& c : cases) {
        CapturedStream planeHeader;
        ASSERT_TRUE(tovanttlib_DownloadPlaneHeader(planeHeader, handle, "Font2", c.plane));
        CapturedStream bmpHeader;
        ASSERT_TRUE(tovanttlib_DownloadHeader(bmpHeader, handle, "Font2"));
        // The expected header is the BMP header under the same name with two pieces exchanged, so
        // any other difference between the two makes the test fail.
        Bytes expected = replaced(bmpHeader.written(), bmpDescriptor,
                                  headerPiece(cat({{0, 0, 0x02, 0x4E, 1, 0}, be16(c.codeCount)})));
        // This segment changes in length with the number of ranges, and so does the piece around
        // it; headerPiece therefore builds the whole piece anew.
        expected = replaced(expected, bmpHorizontal, headerPiece(horizontalSegment(c.horizontal)));
        EXPECT_EQ(planeHeader.written(), expected) << "plane " << int(c.plane) << ": "
                                                   << firstDifference(planeHeader.written(), expected);
    }
}

TEST_F(Planes, APlaneCountsTheCodesItsGroupsCoverUpTo65535) {
    // Plane 2 whole, in groups of 8 codes over glyphs 1 to 8.
    std::vector<MapGroup> groups;
    // Steps of 8 make 8192 groups covering all 65536 codes of the plane. The highest value the
    // 16-bit count can hold is 0xFFFF, which is what the descriptor must show.
    for (std::uint32_t code = 0x20000; code < 0x30000; code += 8) groups.push_back({code, code + 7, 1});
    groups.push_back({0x30000, 0x30001, 7});
    MemoryFont font(planeFont(format12(groups)));
    const std::uint8_t handle = registered(font);
    // Gives the two count bytes of the descriptor, or -1 when no such descriptor is in the stream.
    const auto descriptorCount = [&](std::uint8_t plane) {
        CapturedStream s;
        EXPECT_TRUE(tovanttlib_DownloadPlaneHeader(s, handle, "F", plane));
        const Bytes bytes = s.written();
        // Built with a dummy count, because the piece's declared length has to cover all 8 bytes.
        // The dummy is then cut off, and the count is read right behind the place where the rest
        // matches.
        Bytes piece = headerPiece({0, 0, 0x02, 0x4E, 1, 0, 0, 0});
        piece.erase(piece.end() - 2, piece.end());  // the count is what is asked
        const auto at = std::search(bytes.begin(), bytes.end(), piece.begin(), piece.end());
        return at == bytes.end() ? -1 : peek16(&*at, piece.size());
    };
    EXPECT_EQ(descriptorCount(2), 0xFFFF);
    EXPECT_EQ(descriptorCount(3), 2);
}

TEST_F(Planes, EachPlaneFontGetsItsOwnComponents) {
    MemoryFont font(planeFont(format12({{0x41, 0x43, 1}, {0x1F000, 0x1F000, 3}, {0x2F000, 0x2F000, 3}})));
    const std::uint8_t handle = registered(font);
    CapturedStream bmp;
    ASSERT_TRUE(tovanttlib_DownloadHeader(bmp, handle, "B"));
    ASSERT_TRUE(tovanttlib_DownloadCharacter(bmp, handle, "B", 0x41, 0x43));
    // Glyph 3 needs glyph 1 as component, but 'A' has already brought that glyph into this font,
    // so no extra record under 0xFFFF follows.
    EXPECT_EQ(codesAndGlyphs(bmp.written()), (Sent{{0xFFFF, 0}, {0x41, 1}, {0x42, 2}, {0x43, 3}}));
    // Glyph 1, already in the BMP font, follows glyph 3 into each plane font it goes to.
    const auto sentTo = [&](std::uint8_t plane, std::uint32_t code) {
        // The header starts the plane font's record of sent glyphs, so it has to come before the
        // code points. The same code is then asked for twice, to show what is remembered between
        // downloads.
        CapturedStream s;
        EXPECT_TRUE(tovanttlib_DownloadPlaneHeader(s, handle, "P", plane));
        EXPECT_TRUE(tovanttlib_DownloadCodePoints(s, handle, "P", code, code));
        EXPECT_TRUE(tovanttlib_DownloadCodePoints(s, handle, "P", code, code));
        return codesAndGlyphs(s.written());
    };
    // Glyph 0 comes with the header. The first request sends glyph 3 and its component, the second
    // sends glyph 3 again but not the component: requested codes are repeated, components are not.
    const Sent twice{{0xFFFF, 0}, {0xF000, 3}, {0xFFFF, 1}, {0xF000, 3}};
    EXPECT_EQ(sentTo(1, 0x1F000), twice);
    EXPECT_EQ(sentTo(2, 0x2F000), twice);
    // The set starts afresh for the plane font that comes after another.
    EXPECT_EQ(sentTo(1, 0x1F000), twice);
    // The BMP font's own record is untouched: its components are still there.
    CapturedStream again;
    // The component was sent to the BMP font before the plane downloads, and it is not sent again
    // now, so those downloads kept their record apart from the BMP one.
    ASSERT_TRUE(tovanttlib_DownloadCharacter(again, handle, "B", 0x43, 0x43));
    EXPECT_EQ(codesAndGlyphs(again.written()), (Sent{{0x43, 3}}));
}

TEST_F(Planes, WidthsOfCodePointsFollowThePlanesHorizontalCodes) {
    SfntBuilder builder = planeFont(format12({{0x41, 0x43, 1},
                                             {0x1B000, 0x1B000, 4},
                                             {0x1D400, 0x1D400, 5},
                                             {0x20000, 0x20000, 6},
                                             {0x40000, 0x40000, 7},
                                             {0xF0000, 0xF0000, 8}}));
    setVerticalMetrics(builder, 9, 9);
    MemoryFont font(builder);
    const std::uint8_t handle = registered(font);
    // At the size of the em, a width is the advance itself: 1000 + g across, 2000 + g down.
    const float em = 2048.0f;
    struct Case {
        std::uint32_t code;
        std::uint16_t across, vertical;
    };
    // Whether a code stays horizontal depends on the plane's ranges, by the low 16 bits. 0xB000
    // falls in the gap between 0xAFEF and 0xB300 of plane 1, so it is upright and takes the
    // vertical advance 2004. 0xD400 lies within 0xD380 to 0xF1FF, so it keeps 1005 even in
    // vertical text.
    const Case cases[] = {
        {0x1B000, 1004, 2004},  // kana supplement: upright
        {0x1D400, 1005, 1005},  // mathematical alphanumerics: kept horizontal
        {0x1D401, 1000, 1000},  // unmapped: glyph 0, kept horizontal
        {0x20000, 1006, 2006},  // plane 2: upright
        {0x20001, 1000, 2000},  // unmapped in plane 2: glyph 0, upright
        {0x40000, 1007, 1007},  // plane 4: kept horizontal
        {0xF0000, 1008, 2008},  // private use: upright
    };
    for (const Case& c : cases) {
        std::uint16_t width = 0;
        // The first flag selects vertical text. Off, the width is the horizontal advance for every
        // code, whatever range it lies in.
        ASSERT_TRUE(tovanttlib_GetCodePointWidths(handle, em, 0, 0, c.code, c.code, &width));
        EXPECT_EQ(width, c.across) << std::hex << c.code;
        ASSERT_TRUE(tovanttlib_GetCodePointWidths(handle, em, 1, 0, c.code, c.code, &width));
        EXPECT_EQ(width, c.vertical) << std::hex << c.code;
    }
    // A range walks the groups as the codes go up.
    std::vector<std::uint16_t> widths(0x10000, 0);
    // Widths are stored from the first code of the range on: index 0x2400 is U+1D400, and index
    // 0x4FFE is U+1FFFE. Starting at a mapped code and ending far behind the last group of the
    // plane makes the walk pass gaps on both sides of U+1D400.
    ASSERT_TRUE(tovanttlib_GetCodePointWidths(handle, em, 1, 0, 0x1B000, 0x1FFFF, widths.data()));
    EXPECT_EQ(widths[0], 2004);
    EXPECT_EQ(widths[1], 2000);
    EXPECT_EQ(widths[0x2400], 1005);
    EXPECT_EQ(widths[0x4FFE], 1000);
    // Plane 0 answers as tovanttlib_GetWidths does.
    std::uint16_t bmp = 0, viaPoints = 0;
    ASSERT_TRUE(tovanttlib_GetWidths(handle, em, 1, 1, 0x42, 0x42, &bmp));
    ASSERT_TRUE(tovanttlib_GetCodePointWidths(handle, em, 1, 1, 0x42, 0x42, &viaPoints));
    EXPECT_EQ(viaPoints, bmp);
}

TEST_F(Planes, VerticalFormsFollowCharactersAboveTheBmp) {
    SfntBuilder builder = planeFont(format12({{0x41, 0x43, 1}, {0x20000, 0x20000, 4}, {0x20001, 0x20001, 6}}));
    setVerticalMetrics(builder, 9, 9);
    // Glyph 4 is the character of U+20000 and also the vertical form of glyph 6, so the second
    // character's form is already in the font when its turn comes.
    builder.set("mort", mortTable({{4, 5}, {6, 4}}));
    MemoryFont font(builder);
    const std::uint8_t handle = registered(font);
    CapturedStream s;
    ASSERT_TRUE(tovanttlib_DownloadCodePoints(s, handle, "P", 0x20000, 0x20001));
    // The form of glyph 4 follows it under 0xFFFF. Glyph 6 needs no such record, because its form,
    // glyph 4, was sent as a character just before.
    EXPECT_EQ(codesAndGlyphs(s.written()), (Sent{{0x0000, 4}, {0xFFFF, 5}, {0x0001, 6}}));
    std::uint16_t widths[2] = {};
    // With both flags on, a code is measured by its vertical form: U+20000 by glyph 5, giving
    // 2005, and U+20001 by glyph 4, giving 2004.
    ASSERT_TRUE(tovanttlib_GetCodePointWidths(handle, 2048.0f, 1, 1, 0x20000, 0x20001, widths));
    EXPECT_EQ(widths[0], 2005);
    EXPECT_EQ(widths[1], 2004);
}

// Whatever the groups, registration takes the same blocks as for a font without them: the
// groups are read through the callbacks, never copied.
TEST_F(Planes, GroupsCostNoMemory) {
    std::vector<MapGroup> many;
    // One group per code with a gap after each gives 20000 groups, 240000 bytes in all. A copy
    // would stand out clearly in the bytes held.
    for (std::uint32_t code = 0x10000; code < 0x10000 + 2 * 20000; code += 2) many.push_back({code, code, 1});
    const auto heldAfterRegistering = [](const SfntBuilder& builder, FullRepertoire status) {
        MemoryFont font(builder);
        Ledger::resetPeak();
        const std::size_t before = Ledger::liveBytes;
        const std::uint8_t handle = registered(font);
        EXPECT_EQ(statusOf(handle), status);
        // Both what stays held and the most held during registration are compared, so a temporary
        // copy that is freed again would be noticed too.
        const std::pair<std::size_t, std::size_t> held{Ledger::liveBytes - before, Ledger::peakBytes - before};
        EXPECT_TRUE(tovanttlib_RemoveFont(handle));
        return held;
    };
    EXPECT_EQ(heldAfterRegistering(planeFont(format12(many)), fullRepertoireRead),
              heldAfterRegistering(planeFont({}), fullRepertoireAbsent));
}

// Plane fonts share one glyph bit set, made on the first plane download and given back
// with the font.
TEST_F(Planes, PlaneFontsTakeOneGlyphBitSet) {
    MemoryFont font(planeFont());
    const std::uint8_t handle = registered(font);
    const std::size_t blocks = Ledger::live.size();
    const std::size_t bytes = Ledger::liveBytes;
    // The codes alternate between planes 1 and 2, and U+1F000 has a component. The set is made by
    // the first download and must be reused, not added to, when the plane changes.
    for (const std::uint32_t code : {0x1D400u, 0x20000u, 0x1F000u, 0x20001u}) {
        EXPECT_FALSE(codePoints(handle, code, code).empty());
        EXPECT_EQ(Ledger::live.size(), blocks + 1);
        EXPECT_EQ(Ledger::liveBytes, bytes + bitSetSize(recordOf(handle)->lastGlyph));
    }
    Bytes bits(codeBitSetBytes);
    // The queries about mapped codes and blocks write into the caller's buffers and must not take
    // any block of their own.
    for (std::uint8_t plane = 0; plane <= 16; ++plane) EXPECT_TRUE(tovanttlib_GetPlaneCodes(handle, plane, bits.data()));
    Bytes blockBits(blockBitSetBytes);
    EXPECT_TRUE(tovanttlib_GetMappedBlocks(handle, blockBits.data()));
    EXPECT_EQ(Ledger::live.size(), blocks + 1);
    ASSERT_TRUE(tovanttlib_RemoveFont(handle));
    EXPECT_TRUE(Ledger::live.empty());
}

// A refused allocation, a failed seek or a failed read at any point of the plane calls fails
// the call with its error and leaves no block behind; the same calls then succeed.
TEST_F(Planes, EachFaultOfThePlaneCallsFailsThemCleanly) {
    struct Fault {
        const char* name;
        int error;
        std::function<void(MemoryFont&, int)> inject;
    };
    // Each injection sets its counter back to 0 first, so fault number `at` is counted from the
    // start of the plane calls and not from registration.
    const Fault faults[] = {
        {"allocation", EMemAllocError, [](MemoryFont&, int at) { Ledger::allocations = 0, Ledger::failAllocationAt = at; }},
        {"seek", ESeekError, [](MemoryFont& font, int at) { font.seeks = 0, font.failSeekAt = at; }},
        {"read", EReadError, [](MemoryFont& font, int at) { font.reads = 0, font.failReadAt = at; }},
    };
    // The calls are joined with &&, so the first failure ends the run and the last error is still
    // that of the call that failed. One buffer serves both bit sets and is therefore sized for the
    // larger.
    const auto planeCalls = [](std::uint8_t handle) {
        CapturedStream s;
        Bytes bits(blockBitSetBytes > codeBitSetBytes ? blockBitSetBytes : codeBitSetBytes);
        std::vector<std::uint16_t> widths(0x100);
        return tovanttlib_GetMappedBlocks(handle, bits.data()) && tovanttlib_GetPlaneCodes(handle, 1, bits.data()) &&
               tovanttlib_DownloadPlaneHeader(s, handle, "P", 1) &&
               tovanttlib_DownloadCodePoints(s, handle, "P", 0x1F000, 0x1F0FF) &&
               tovanttlib_GetCodePointWidths(handle, 12.0f, 1, 1, 0x1D400, 0x1D4FF, widths.data());
    };
    for (const Fault& fault : faults) {
        int failures = 0;
        // One font for every fault: each handle is given once in a process.
        MemoryFont font(planeFont());
        const std::uint8_t handle = registered(font);
        const std::size_t blocks = Ledger::live.size();
        // Moves the fault one operation further each time and stops when the calls finish without
        // meeting it, so every operation of a run has failed once by then.
        for (int at = 0;; ++at) {
            fault.inject(font, at);
            const bool done = planeCalls(handle);
            // Both kinds of fault are switched off before the calls are repeated below, which must
            // succeed on the same font.
            Ledger::failAllocationAt = -1;
            font.failSeekAt = font.failReadAt = -1;
            if (done) break;
            ++failures;
            EXPECT_EQ(tovanttlib_GetLastError(), fault.error) << fault.name << " " << at;
            EXPECT_LE(Ledger::live.size(), blocks + 1) << fault.name << " " << at;  // at most the plane glyph set
            EXPECT_TRUE(planeCalls(handle)) << fault.name << " " << at;
        }
        ASSERT_TRUE(tovanttlib_RemoveFont(handle));
        EXPECT_TRUE(Ledger::live.empty()) << fault.name;
        // Few allocation faults are to be expected: once the repeated calls have made the plane
        // glyph set, it stays with the font and later rounds no longer allocate it. Seeks and
        // reads recur in every round, so more than 10 must have failed.
        EXPECT_GT(failures, fault.error == EMemAllocError ? 0 : 10) << fault.name;
    }
}

}  // namespace
}  // namespace tovan::testing
