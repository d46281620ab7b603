// Font registration: every refusal of the table directory and the table headers with its
// error code, the variants that must register, and the record that a registration fills.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "libraryfixture.h"

namespace tovan::testing {
namespace {

// Builds small fonts in memory, breaks or varies one aspect of each, and registers them through
// the library's public calls. Two tables of cases drive most of the work: each row holds a change
// to apply to a fresh base font, plus either the error code or a check on the resulting record.
// Two further tests cover a truncated directory and one fully populated record. The glyph count
// here sizes nearly every table, so the byte lengths in the cases follow from it: a short loca for
// 4 glyphs needs 2 * 5 = 10 bytes.
constexpr std::uint16_t glyphs = 4;

// The font every case starts from: all required tables, vertical metrics and pairs.
SfntBuilder baseFont() {
    SfntBuilder font = minimalFont(glyphs);
    // The cases edit vhea, vmtx and mort in place, so the base font has to carry them although
    // registration does not require them.
    addVertical(font, glyphs);
    return font;
}

// One row of the refusal table: the change runs on a fresh base font, and the expected value is
// what tovanttlib_GetLastError must report after the failed registration.
struct Refusal {
    std::string name;
    std::function<void(SfntBuilder&)> change;
    int expected;
};

// Builds the refusal rows. Changes through entry alter what the directory claims about a table,
// while set and data change its bytes. Lengths sit one byte under the limit where possible: with
// two long metrics, hmtx needs 2 * 4 + 2 * 2 = 12 bytes, so the row declares 11. Malformed content
// expects EInvalidFont; offsets that lead past the end of the file expect EReadError.
std::vector<Refusal> refusals() {
    std::vector<Refusal> cases = {
        {"CFF outlines", [](SfntBuilder& f) { f.version = 0x4F54544F; }, EInvalidFont},
        {"collection header of an unknown version", [](SfntBuilder& f) { f.version = 0x74746366; }, EInvalidFont},
        {"sfnt version 2", [](SfntBuilder& f) { f.version = 0x00020000; }, EInvalidFont},
        {"maxp of 31 bytes", [](SfntBuilder& f) { f.entry("maxp").length = 31; }, EInvalidFont},
        {"maxp version 0.5", [](SfntBuilder& f) { poke32(f.data("maxp"), 0, 0x00005000); }, EInvalidFont},
        {"maxp without glyphs", [](SfntBuilder& f) { poke16(f.data("maxp"), 4, 0); }, EInvalidFont},
        {"head of 53 bytes", [](SfntBuilder& f) { f.entry("head").length = 53; }, EInvalidFont},
        {"head version 2", [](SfntBuilder& f) { poke32(f.data("head"), 0, 0x00020000); }, EInvalidFont},
        {"indexToLocFormat 2", [](SfntBuilder& f) { poke16(f.data("head"), 50, 2); }, EInvalidFont},
        {"indexToLocFormat -1", [](SfntBuilder& f) { poke16(f.data("head"), 50, 0xFFFF); }, EInvalidFont},
        {"short loca one byte short", [](SfntBuilder& f) { f.entry("loca").length = 2 * (glyphs + 1) - 1; },
         EInvalidFont},
        {"long loca one byte short",
         [](SfntBuilder& f) {
             // head and loca change together, because format 1 makes each loca entry four bytes
             // wide: 4 * 5 = 20 bytes for four glyphs, of which the next line declares only 19.
             f.set("head", headTable(1)).set("loca", Bytes(4 * (glyphs + 1), 0));
             f.entry("loca").length = 4 * (glyphs + 1) - 1;
         },
         EInvalidFont},
        {"OS/2 of 77 bytes", [](SfntBuilder& f) { f.set("OS/2", os2Table(1, 77)); }, EInvalidFont},
        {"OS/2 version 6", [](SfntBuilder& f) { f.set("OS/2", os2Table(6)); }, EInvalidFont},
        {"OS/2 version 0xFFFF", [](SfntBuilder& f) { f.set("OS/2", os2Table(0xFFFF)); }, EInvalidFont},
        {"hhea of 35 bytes", [](SfntBuilder& f) { f.entry("hhea").length = 35; }, EInvalidFont},
        {"hhea version 1.1", [](SfntBuilder& f) { poke32(f.data("hhea"), 0, 0x00011000); }, EInvalidFont},
        {"hmtx one byte short", [](SfntBuilder& f) { f.entry("hmtx").length = 4 * glyphs - 1; }, EInvalidFont},
        {"hmtx short for its long metrics",
         [](SfntBuilder& f) { f.set("hhea", metricsHeader(2)).entry("hmtx").length = 2 * (glyphs + 2) - 1; },
         EInvalidFont},
        {"vhea of 35 bytes", [](SfntBuilder& f) { f.entry("vhea").length = 35; }, EInvalidFont},
        {"vhea version 1.2", [](SfntBuilder& f) { poke32(f.data("vhea"), 0, 0x00012000); }, EInvalidFont},
        {"vhea version 2", [](SfntBuilder& f) { poke32(f.data("vhea"), 0, 0x00020000); }, EInvalidFont},
        {"vmtx one byte short", [](SfntBuilder& f) { f.entry("vmtx").length = 4 * glyphs - 1; }, EInvalidFont},
        {"maxp beyond the end of the file", [](SfntBuilder& f) { f.entry("maxp").offset = 0x00FFFFFF; },
         EReadError},
        {"head near the end of the 32-bit range",
         [](SfntBuilder& f) { f.entry("head").offset = 0xFFFFFFF0; }, EReadError},
    };
    // These eight tables are the required ones. The vertical, hinting and mort tables are left out
    // because a font without them still registers, as the acceptance rows show.
    for (const char* tag : {"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "OS/2"}) {
        const std::string name(tag);
        // The tag is captured by value, since the lambda runs long after this loop's string is
        // gone.
        cases.push_back({name + " missing", [name](SfntBuilder& f) { f.remove(name); }, EInvalidFont});
        cases.push_back({name + " of length 0", [name](SfntBuilder& f) { f.entry(name).length = 0; }, EInvalidFont});
        // An offset of 0 counts as a missing table even though the length and the bytes are
        // intact, hence EInvalidFont and not a read error.
        cases.push_back({name + " at offset 0", [name](SfntBuilder& f) { f.entry(name).offset = 0; }, EInvalidFont});
    }
    return cases;
}

using Registration = LibraryTest;

TEST_F(Registration, RefusesEachBrokenTableWithItsCode) {
    for (const Refusal& c : refusals()) {
        // A new font for each row keeps one change from leaking into the next and hiding its
        // cause.
        SfntBuilder builder = baseFont();
        c.change(builder);
        MemoryFont font(builder);
        // Non-zero marker values, so that a failed call that clears or partly fills the caller's
        // structure is noticed.
        FontInfo info{0xAB, 0xABCD};
        EXPECT_FALSE(font.registerFont(info)) << c.name;
        EXPECT_EQ(tovanttlib_GetLastError(), c.expected) << c.name;
        EXPECT_EQ(info.fontHandle, 0xAB) << c.name;
        EXPECT_EQ(info.mapping, 0xABCDu) << c.name;
        // A refusal must leave no trace: no record linked into the library's list and, on the next
        // line, no allocation still live in the ledger.
        EXPECT_EQ(libraryState.fontList, nullptr) << c.name;
        EXPECT_TRUE(Ledger::live.empty()) << c.name;
    }
}

TEST_F(Registration, AFileEndingInsideTheDirectoryIsAReadError) {
    Bytes bytes = baseFont().build();
    // Cuts the file to 65 bytes: the 12-byte header, three whole 16-byte entries and 5 bytes of
    // the fourth. The header still announces all the tables, so reading the directory runs out of
    // data.
    bytes.resize(12 + 16 * 3 + 5);
    MemoryFont font(bytes);
    FontInfo info{};
    EXPECT_FALSE(font.registerFont(info));
    EXPECT_EQ(tovanttlib_GetLastError(), EReadError);
    EXPECT_TRUE(Ledger::live.empty());
}

// One row of the acceptance table: the change must leave a font that registers, and the check then
// inspects the record made from it.
struct Acceptance {
    std::string name;
    std::function<void(SfntBuilder&)> change;
    std::function<void(const FontRecord&)> check;
};

// Builds the acceptance rows, many of them the exact limits whose one-byte-shorter versions are
// refused above. With vhea announcing 3 long metrics, for instance, vmtx needs 2 * (4 + 3) = 14
// bytes and gets just that.
std::vector<Acceptance> acceptances() {
    std::vector<Acceptance> cases = {
        {"OS/2 of exactly 78 bytes", [](SfntBuilder& f) { f.set("OS/2", os2Table(0, 78, -7)); },
         [](const FontRecord& r) { EXPECT_EQ(r.typoDescender, -7); }},
        {"vhea version 1.0",
         [](SfntBuilder& f) { f.set("vhea", metricsHeader(2)).entry("vmtx").length = 2 * (glyphs + 2); },
         [](const FontRecord& r) { EXPECT_EQ(r.numOfLongVerMetrics, 2); }},
        {"vhea version 1.1",
         [](SfntBuilder& f) { f.set("vhea", metricsHeader(3, 0x00011000)).entry("vmtx").length = 2 * (glyphs + 3); },
         [](const FontRecord& r) { EXPECT_EQ(r.numOfLongVerMetrics, 3); }},
        {"vhea without vmtx, not even read",
         [](SfntBuilder& f) { f.remove("vmtx").set("vhea", metricsHeader(2, 0x00090000)); },
         [](const FontRecord& r) {
             // Comparing the sum with zero checks both locations at once. The unsupported vhea
             // version in this row would be refused if vmtx were present, so success shows that
             // the header is skipped.
             EXPECT_EQ(r.tables.vhea.offset + r.tables.vhea.length + r.tables.vmtx.offset + r.tables.vmtx.length, 0u);
             EXPECT_EQ(r.numOfLongVerMetrics, 0);
         }},
        {"vmtx without vhea", [](SfntBuilder& f) { f.remove("vhea"); },
         [](const FontRecord& r) {
             // vmtx is still in the directory, but its location is cleared because the two
             // vertical tables count only as a pair.
             EXPECT_EQ(r.tables.vmtx.offset + r.tables.vmtx.length, 0u);
             EXPECT_EQ(r.numOfLongVerMetrics, 0);
         }},
        {"vmtx of length 0 drops vhea", [](SfntBuilder& f) { f.entry("vmtx").length = 0; },
         [](const FontRecord& r) { EXPECT_EQ(r.tables.vhea.offset + r.tables.vhea.length, 0u); }},
        {"empty prep and cvt at offset 0",
         [](SfntBuilder& f) {
             f.set("prep", {});
             // Four real bytes at offset 0: the table is dropped by its offset alone, whereas prep
             // above is dropped for being empty. fpgm is the control that must survive.
             f.set("cvt ", Bytes(4, 1)).entry("cvt ").offset = 0;
             f.set("fpgm", Bytes(6, 1));
         },
         [](const FontRecord& r) {
             EXPECT_EQ(r.tables.prep.offset + r.tables.prep.length, 0u);
             EXPECT_EQ(r.tables.cvt.offset + r.tables.cvt.length, 0u);
             EXPECT_EQ(r.tables.fpgm.length, 6u);
         }},
        {"mort at offset 0 gives no pairs", [](SfntBuilder& f) { f.entry("mort").offset = 0; },
         [](const FontRecord& r) {
             EXPECT_EQ(r.vertSubst.pairs, nullptr);
             EXPECT_EQ(r.vertSubst.pairCount, 0);
             EXPECT_EQ(r.vertSubst.pairBytes, 0);
         }},
        {"second cmap entry replaces the first",
         [](SfntBuilder& f) {
             Bytes broken = unicodeCmap();
             // Changes the version field of the first cmap. The mapping of 621, where the base
             // font gives 590, shows that the later entry was the one used.
             poke16(broken, 0, 1);
             f.set("cmap", broken).add("cmap", cmapTable({{3, 0, basicSubtable()}}));
         },
         [](const FontRecord& r) { EXPECT_EQ(r.cmapInfo.mapping, 621u); }},
        {"wrong checksums and unknown tables",
         [](SfntBuilder& f) {
             // Overwrites every checksum, so the font can register only if checksums are not
             // enforced. The row's check is empty because registering is the whole test.
             for (TableEntry& t : f.tables) t.checkSum = 0xDEADBEEF;
             f.add("kern", Bytes(10, 0xEE)).add("GSUB", {});
         },
         [](const FontRecord&) {}},
        {"short loca of exactly numGlyphs + 1 entries", [](SfntBuilder& f) { f.entry("loca").length = 10; },
         [](const FontRecord& r) { EXPECT_EQ(r.indexToLocFormat, 0); }},
        {"long loca of exactly numGlyphs + 1 entries",
         [](SfntBuilder& f) { f.set("head", headTable(1)).set("loca", Bytes(4 * (glyphs + 1), 0)); },
         [](const FontRecord& r) { EXPECT_EQ(r.indexToLocFormat, 1); }},
        {"hmtx with one long metric", [](SfntBuilder& f) {
             // One 4-byte long metric plus three 2-byte bearings: 4 + 6 = 10 bytes.
             f.set("hhea", metricsHeader(1)).entry("hmtx").length = 2 * glyphs + 2; },
         [](const FontRecord& r) { EXPECT_EQ(r.numberOfHMetrics, 1); }},
        {"hmtx without long metrics", [](SfntBuilder& f) {
             f.set("hhea", metricsHeader(0)).entry("hmtx").length = 2 * glyphs; },
         [](const FontRecord& r) { EXPECT_EQ(r.numberOfHMetrics, 0); }},
        {"vmtx without long metrics", [](SfntBuilder& f) {
             f.set("vhea", metricsHeader(0)).entry("vmtx").length = 2 * glyphs; },
         [](const FontRecord& r) { EXPECT_EQ(r.numOfLongVerMetrics, 0); }},
        {"unitsPerEm 0", [](SfntBuilder& f) { f.set("head", headTable(0, 0)); },
         [](const FontRecord& r) { EXPECT_EQ(r.unitsPerEm, 0); }},
        {"one glyph",
         [](SfntBuilder& f) {
             // loca and hmtx keep their four-glyph size, so this row also shows that surplus bytes
             // are accepted.
             f.set("maxp", maxpTable(1)).set("hhea", metricsHeader(1)).set("vhea", metricsHeader(1));
         },
         [](const FontRecord& r) {
             EXPECT_EQ(r.lastGlyph, 0);
             // The sent-glyph map holds one bit per glyph, rounded up to whole bytes, so one glyph
             // takes one byte. Using at also fails the test if the pointer is not a live
             // allocation.
             EXPECT_EQ(MemoryLedger<0>::live.at(r.glyphsSent), 1);
         }},
        {"65,535 glyphs",
         [](SfntBuilder& f) {
             // loca needs 65,536 entries here, one more than 16 bits can count, so a size computed
             // in 16 bits would wrap to 0.
             f.set("maxp", maxpTable(65535)).set("loca", Bytes(2 * 65536, 0));
             f.set("hhea", metricsHeader(0)).set("hmtx", Bytes(2 * 65535, 0));
             // The base font's vmtx covers four glyphs and would be refused as too short for this
             // count.
             f.remove("vhea").remove("vmtx");
         },
         [](const FontRecord& r) {
             EXPECT_EQ(r.lastGlyph, 65534);
             // 65,535 bits fill 8,191 bytes and seven bits of another, giving 8,192.
             EXPECT_EQ(MemoryLedger<0>::live.at(r.glyphsSent), 8192);
             // No glyph has been sent yet, so the whole map must start out zeroed.
             EXPECT_TRUE(std::ranges::all_of(glyphBits(r), [](std::uint8_t b) { return b == 0; }));
         }},
    };
    // Covers each accepted OS/2 version; 6 is the first one refused above. The negative descender
    // shows that the field is read as signed.
    for (std::uint16_t version = 0; version <= 5; ++version) {
        cases.push_back({"OS/2 version " + std::to_string(version),
                         [version](SfntBuilder& f) { f.set("OS/2", os2Table(version, 96, -300)); },
                         [](const FontRecord& r) { EXPECT_EQ(r.typoDescender, -300); }});
    }
    return cases;
}

TEST_F(Registration, AcceptsEachVariantTheDownloadsCanServe) {
    for (const Acceptance& c : acceptances()) {
        SfntBuilder builder = baseFont();
        c.change(builder);
        MemoryFont font(builder);
        FontInfo info{};
        // ASSERT rather than EXPECT, because the remaining steps need a registered font; the first
        // failing row therefore ends the test.
        ASSERT_TRUE(font.registerFont(info)) << c.name << ": error " << tovanttlib_GetLastError();
        const FontRecord* record = findFontRecord(info.fontHandle);
        ASSERT_NE(record, nullptr) << c.name;
        // The expectations inside the row's check do not print its name, so the trace has to be in
        // place before the check runs.
        SCOPED_TRACE(c.name);
        c.check(*record);
        // The record keeps the address of this iteration's MemoryFont as its file handle, so the
        // font is removed before that object goes out of scope.
        ASSERT_TRUE(tovanttlib_RemoveFont(info.fontHandle));
    }
}

TEST_F(Registration, FillsTheRecordFromTheTablesItRead) {
    // The values differ from one another, such as 3 horizontal against 2 vertical long metrics, so
    // a field filled from the wrong table shows up. The long loca format again needs a 20-byte
    // table.
    SfntBuilder builder = baseFont();
    builder.set("maxp", maxpTable(glyphs, 7))
        .set("head", headTable(1, 1000))
        .set("loca", Bytes(4 * (glyphs + 1), 0))
        .set("OS/2", os2Table(1, 86, -250))
        .set("hhea", metricsHeader(3))
        .set("vhea", metricsHeader(2))
        .set("fpgm", Bytes(10, 0))
        .set("prep", Bytes(12, 0));
    MemoryFont font(builder);
    FontInfo info{};
    ASSERT_TRUE(font.registerFont(info));
    EXPECT_EQ(info.mapping, 590u);
    const FontRecord* r = findFontRecord(info.fontHandle);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->fontHandle, info.fontHandle);
    EXPECT_EQ(r->seekCallback, &MemoryFont::seek);
    EXPECT_EQ(r->readCallback, &MemoryFont::read);
    // The file handle is the address of the MemoryFont itself, which the two static callbacks
    // receive to find their data.
    EXPECT_EQ(r->fileHandle, &font);
    EXPECT_EQ(r->lastGlyph, glyphs - 1);
    EXPECT_EQ(r->maxComponentDepth, 7);
    EXPECT_EQ(r->unitsPerEm, 1000);
    EXPECT_EQ(r->indexToLocFormat, 1);
    EXPECT_EQ(r->typoDescender, -250);
    EXPECT_EQ(r->numberOfHMetrics, 3);
    EXPECT_EQ(r->numOfLongVerMetrics, 2);
    EXPECT_EQ(r->cmapInfo.format, 4);
    EXPECT_EQ(r->cmapInfo.mapping, 590u);
    EXPECT_EQ(r->cmapInfo.codeCount, 4);
    // The stored length leaves out the subtable's first six bytes, which hold its format, length
    // and language fields.
    EXPECT_EQ(r->cmapInfo.subtableLength, basicSubtable().size() - 6);
    EXPECT_EQ(r->vertSubst.pairCount, 2);

    // Every recognised table where the directory put it; cvt was never added.
    const Bytes file = builder.build();
    // Pairs each tag with a pointer to the matching member, so one loop can check all thirteen
    // locations.
    const std::pair<const char*, TableLocation FontTables::*> tables[] = {
        {"cmap", &FontTables::cmap}, {"glyf", &FontTables::glyf}, {"head", &FontTables::head},
        {"hhea", &FontTables::hhea}, {"hmtx", &FontTables::hmtx}, {"loca", &FontTables::loca},
        {"maxp", &FontTables::maxp}, {"OS/2", &FontTables::os2}, {"fpgm", &FontTables::fpgm},
        {"prep", &FontTables::prep}, {"mort", &FontTables::mort}, {"vhea", &FontTables::vhea},
        {"vmtx", &FontTables::vmtx},
    };
    for (const auto& [tag, member] : tables) {
        const TableLocation& location = r->tables.*member;
        ASSERT_GT(location.length, 0u) << tag;
        // Cuts the recorded range out of the built file and compares it with the table's own
        // bytes. This checks offset and length together: the 10-byte fpgm must be recorded as 10,
        // without padding.
        EXPECT_EQ(Bytes(file.begin() + location.offset, file.begin() + location.offset + location.length),
                  builder.data(tag))
            << tag;
    }
    EXPECT_EQ(r->tables.cvt.offset + r->tables.cvt.length, 0u);
}

}  // namespace
}  // namespace tovan::testing
