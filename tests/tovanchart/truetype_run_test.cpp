// The tool run with a TrueType font as a user runs it: the console lines, the status, and
// the job with the downloaded font between the session's begin and the charts that use it;
// and every library failure with its lines, its status and the earlier job it leaves as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "fontjob.h"
#include "support/freetype.h"

namespace tovan {
namespace {

using namespace testing;

// The character record that the job must hold for a glyph of a font without vertical
// metrics: class 1, the metrics from hmtx, the outline bytes from glyf.
Bytes class1RecordOf(const FontTablesOf& font, std::uint16_t glyph) {
    const Bytes head = font.table("head");
    const bool longOffsets = peek16(head.data(), 50) == 1;
    const std::uint32_t loca = font.offset("loca");
    const std::uint32_t start = longOffsets ? font.u32(loca + 4u * glyph) : 2u * font.u16(loca + 2u * glyph);
    const std::uint32_t end = longOffsets ? font.u32(loca + 4u * glyph + 4) : 2u * font.u16(loca + 2u * glyph + 2);
    const std::uint32_t length = end > start ? end - start : 0;

    const std::uint16_t longMetrics = peek16(font.table("hhea").data(), 34);
    const std::uint32_t hmtx = font.offset("hmtx");
    const std::uint16_t advance = font.u16(hmtx + 4u * std::min<std::uint32_t>(glyph, longMetrics - 1u));
    const std::uint16_t bearing =
        glyph < longMetrics ? font.u16(hmtx + 4u * glyph + 2) : font.u16(hmtx + 4u * longMetrics + 2u * (glyph - longMetrics));

    Bytes record{1, 1};
    put16(record, static_cast<std::uint16_t>(length + 8));
    put16(record, bearing);
    put16(record, advance);
    put16(record, glyph);
    const auto outline = font.bytes.begin() + font.offset("glyf") + start;
    record.insert(record.end(), outline, outline + length);
    return record;
}

// The component glyphs of a character record's outline (none for a simple glyph).
std::vector<std::uint16_t> componentsOf(const Bytes& record) {
    std::vector<std::uint16_t> components;
    const std::size_t outline = record[1] == 2 ? 12 : 10;
    if (record.size() < outline + 10 || static_cast<std::int16_t>(peek16(record.data(), outline)) >= 0) return components;
    for (std::size_t at = outline + 10; at + 4 <= record.size();) {
        const std::uint16_t flags = peek16(record.data(), at);
        components.push_back(peek16(record.data(), at + 2));
        if (!(flags & 0x20)) break;
        at += 4 + ((flags & 1) ? 4 : 2) + ((flags & 0x80) ? 8 : (flags & 0x40) ? 4 : (flags & 0x08) ? 2 : 0);
    }
    return components;
}

// The font header as the job must carry it for a font with mapping 590 and no vertical
// pairs, assembled from the font's own tables; and the lengths of its pieces.
struct ExpectedHeader {
    Bytes bytes;
    std::vector<std::size_t> pieces;
};

ExpectedHeader unicodeHeaderOf(const FontTablesOf& font) {
    ExpectedHeader header;
    const auto piece = [&](const Bytes& bytes) {
        header.bytes.insert(header.bytes.end(), bytes.begin(), bytes.end());
        header.pieces.push_back(bytes.size());
    };
    // The codes covered by the segments of the (3, 1) subtable.
    const std::uint32_t cmap = font.offset("cmap");
    std::uint32_t subtable = 0;
    for (std::uint16_t i = 0; i < font.u16(cmap + 2); ++i) {
        if (font.u16(cmap + 4 + 8u * i) == 3 && font.u16(cmap + 6 + 8u * i) == 1) {
            subtable = cmap + font.u32(cmap + 8 + 8u * i);
            break;
        }
    }
    const std::uint16_t segments = font.u16(subtable + 6) / 2;
    std::uint16_t codeCount = 0;
    for (std::uint16_t i = 0; i < segments; ++i) {
        const std::uint16_t end = font.u16(subtable + 14 + 2u * i);
        const std::uint16_t start = font.u16(subtable + 16 + 2u * segments + 2u * i);
        codeCount = static_cast<std::uint16_t>(codeCount + end - start + 1);
    }
    Bytes descriptor{0, 0, 0x02, 0x4E, 1, 0};
    put16(descriptor, codeCount);
    piece(descriptor);

    std::vector<std::string> tags;
    for (const char* tag : {"cvt ", "fpgm", "gdir", "head", "maxp", "prep"})
        if (std::string(tag) == "gdir" || font.has(tag)) tags.push_back(tag);
    const auto n = static_cast<std::uint16_t>(tags.size());
    const auto paddedLength = [&](const std::string& tag) { return tag == "gdir" ? 0 : (font.tables.at(tag).second + 3) & ~3u; };
    std::uint32_t bodies = 0;
    for (const auto& tag : tags) bodies += paddedLength(tag);
    Bytes frame{'G', 'T'};
    put32(frame, 12 + 16u * n + bodies);
    piece(frame);
    const std::uint16_t power = n >= 4 ? 4 : 2;
    Bytes offsetTable;
    put32(offsetTable, 0x00010000);
    put16(offsetTable, n);
    put16(offsetTable, static_cast<std::uint16_t>(16 * power));
    put16(offsetTable, power == 4 ? 2 : 1);
    put16(offsetTable, static_cast<std::uint16_t>(16 * n - 16 * power));
    piece(offsetTable);
    Bytes directory;
    std::uint32_t next = 12 + 16u * n;
    for (const auto& tag : tags) {
        directory.insert(directory.end(), tag.begin(), tag.end());
        put32(directory, 0);
        put32(directory, tag == "gdir" ? 0 : next);
        put32(directory, paddedLength(tag));
        next += paddedLength(tag);
    }
    piece(directory);
    for (const auto& tag : tags) {
        if (tag == "gdir") continue;
        const Bytes body = font.table(tag);
        for (std::size_t at = 0; at < body.size(); at += 65535)
            piece(Bytes(body.begin() + static_cast<std::ptrdiff_t>(at),
                        body.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(body.size(), at + 65535))));
        if (body.size() % 4 != 0) piece(Bytes(4 - body.size() % 4, 0));
    }
    piece({'G', 'C', 0, 0, 0, 6, 0, 0, 0xFF, 0xFF, 0, 0});
    piece({'V', 'E', 0, 0, 0, 0x16, 0, 5, 0, 0, 0x2F, 0xFF, 0xFB, 0, 0xFE, 0x2F, 0xFE, 0x50, 0xFE, 0xFF, 0xFF, 0x60, 0xFF,
           0xDF, 0xFF, 0xE7, 0xFF, 0xFE});
    Bytes vr{'V', 'R', 0, 0, 0, 4, 0, 0};
    put16(vr, peek16(font.table("OS/2").data(), 70));
    piece(vr);
    piece({0xFF, 0xFF, 0, 0, 0, 0});
    return header;
}

// The operator codes of a job, as one string of bytes for comparing sequences.
Bytes codesOf(const std::vector<ReadOperator>& operators, std::size_t from, std::size_t to) {
    Bytes codes;
    for (std::size_t i = from; i < to && i < operators.size(); ++i) codes.push_back(operators[i].code);
    return codes;
}

TEST(TrueTypeRun, DejaVuSansIsDownloadedBetweenTheSessionBeginAndTheChartsThatUseIt) {
    ScratchDir dir;
    const std::string out = dir.file("chart.job");
    const auto run = runTool({"-o", out, "-f", "DejaVu", "-t", dejaVuSans});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "fontHandle = 1\n" + std::string(dejaVuSans) + " mapping = 590\n" + done);
    EXPECT_EQ(run.err, "");

    const ReadJob job = readJob(out);
    ASSERT_EQ(job.error, "");
    EXPECT_TRUE(job.closed);
    const auto& ops = job.operators;
    const FontTablesOf font(toBytes(readFile(dejaVuSans)));
    ASSERT_TRUE(font.has("glyf") && font.has("hmtx") && !font.has("vmtx") && !font.has("mort"));

    // Session begin, then the header from 0x4F to 0x51 under the -f name.
    ASSERT_GT(ops.size(), 3u);
    EXPECT_EQ(codesOf(ops, 0, 3), bytesOf({0x41, 0x48, 0x4F}));
    EXPECT_EQ(textOf(ops[2].find(0xA8)), "DejaVu");
    std::size_t i = 3;
    Bytes header;
    std::vector<std::size_t> pieces;
    for (; i < ops.size() && ops[i].code == 0x50; ++i) {
        EXPECT_EQ(ops[i].find(0xA7)->numbers.at(0), ops[i].data.size());
        header.insert(header.end(), ops[i].data.begin(), ops[i].data.end());
        pieces.push_back(ops[i].data.size());
    }
    const ExpectedHeader expected = unicodeHeaderOf(font);
    EXPECT_EQ(header, expected.bytes) << firstDifference(header, expected.bytes);
    EXPECT_EQ(pieces, expected.pieces);

    // The header's characters: glyph 0 under 0xFFFF in a run of its own.
    ASSERT_LT(i + 4, ops.size());
    EXPECT_EQ(codesOf(ops, i, i + 5), bytesOf({0x51, 0x52, 0x53, 0x54, 0x52}));
    EXPECT_EQ(textOf(ops[i + 1].find(0xA8)), "DejaVu");
    EXPECT_EQ(codeOf(ops[i + 2]), 0xFFFF);
    EXPECT_EQ(ops[i + 2].data, class1RecordOf(font, 0));
    EXPECT_EQ(textOf(ops[i + 4].find(0xA8)), "DejaVu");

    // Then the characters of every block: each code FreeType maps, with its glyph's record,
    // and each component not sent before under 0xFFFF.
    const FreeTypeFace face(dejaVuSans);
    ASSERT_TRUE(face && selectCharmap(face.get(), 3, 1));
    std::set<std::uint16_t> glyphsSent{0};
    std::vector<std::uint16_t> codes;
    std::set<std::uint16_t> components;
    for (i += 5; i < ops.size() && ops[i].code == 0x53; ++i) {
        const std::uint16_t code = codeOf(ops[i]);
        const std::uint16_t glyph = peek16(ops[i].data.data(), 8);
        EXPECT_EQ(ops[i].find(0xA3)->numbers.at(0), ops[i].data.size());
        EXPECT_EQ(ops[i].data, class1RecordOf(font, glyph)) << "code " << code;
        if (code == 0xFFFF) {
            EXPECT_TRUE(components.count(glyph)) << "glyph " << glyph << " is no component of a glyph before it";
            EXPECT_TRUE(glyphsSent.insert(glyph).second) << "component glyph " << glyph << " sent twice";
        } else {
            EXPECT_EQ(glyph, glyphOf(face.get(), code)) << "code " << code;
            codes.push_back(code);
            glyphsSent.insert(glyph);
        }
        for (const std::uint16_t component : componentsOf(ops[i].data)) components.insert(component);
    }
    for (const std::uint16_t component : components) EXPECT_TRUE(glyphsSent.count(component)) << component;
    std::vector<std::uint16_t> mappedCodes;
    for (std::uint32_t code = 0; code <= 0xFFFF; ++code)
        if (glyphOf(face.get(), code) != 0) mappedCodes.push_back(static_cast<std::uint16_t>(code));
    EXPECT_EQ(codes, mappedCodes);
    EXPECT_GT(components.size(), 0u) << "DejaVu Sans has composite glyphs";

    // The run ends, and the charts select the downloaded font by its name.
    ASSERT_LT(i + 1, ops.size());
    EXPECT_EQ(codesOf(ops, i, i + 2), bytesOf({0x54, 0x43}));
    std::size_t chartFonts = 0;
    for (; i < ops.size(); ++i) {
        EXPECT_NE(ops[i].code, 0x53);
        if (ops[i].code == 0x6F && textOf(ops[i].find(0xA8)) == "DejaVu") {
            EXPECT_EQ(ops[i].find(0xAA)->numbers, std::vector<double>{590});
            ++chartFonts;
        }
    }
    EXPECT_EQ(chartFonts, 256u);
}

// A font mapping the codes on both sides of blocks 0x4E and 0x4F.
Bytes fontAroundBlocks4EAnd4F() {
    SfntBuilder font = minimalFont();
    setGlyphs(font, {Bytes{}, simpleOutline(12, 1), simpleOutline(12, 2), simpleOutline(12, 3), simpleOutline(12, 4)});
    font.set("cmap", unicodeCmap(format4({{0x4DFF, 0x4E00, static_cast<std::uint16_t>(1 - 0x4DFF), 0},
                                          {0x4FFF, 0x5000, static_cast<std::uint16_t>(3 - 0x4FFF), 0},
                                          {0xFFFF, 0xFFFF, 1, 0}})));
    return font.build();
}

TEST(TrueTypeRun, TheCharactersAskedForAreThoseOfTheChartBlocks) {
    ScratchDir dir;
    const std::string fontPath = dir.file("blocks.ttf");
    writeFile(fontPath, fontAroundBlocks4EAnd4F());
    const struct {
        std::vector<std::string> blocks;
        std::vector<std::uint16_t> codes;
        std::size_t charts;
    } cases[] = {
        {{"-a", "0x4E", "-z", "0x4F"}, {0x4E00, 0x4FFF}, 2},
        {{"-a", "0x4D", "-z", "0x4D"}, {0x4DFF}, 1},
        {{"-a", "0x4E", "-z", "0x4E"}, {0x4E00}, 1},
        {{"-a", "0x50"}, {0x5000}, 176},
        {{"-a", "0x51"}, {}, 175},
    };
    for (const auto& c : cases) {
        const std::string out = dir.file("chart.job");
        std::vector<std::string> args{"-o", out, "-f", "Blocks", "-t", fontPath};
        args.insert(args.end(), c.blocks.begin(), c.blocks.end());
        const auto run = runTool(args);
        EXPECT_EQ(run.status, 0) << c.blocks[1];
        EXPECT_EQ(run.out, "fontHandle = 1\n" + fontPath + " mapping = 590\n" + done);
        const ReadJob job = readJob(out);
        ASSERT_EQ(job.error, "");
        // The header's own character, then those of the blocks in a run of their own (none at all
        // when the blocks map nothing).
        std::vector<std::uint16_t> codes;
        std::size_t runs = 0, charts = 0;
        for (const ReadOperator& op : job.operators) {
            if (op.code == 0x52) ++runs;
            if (op.code == 0x53 && runs == 2) codes.push_back(codeOf(op));
            if (op.code == 0x74) ++charts;
        }
        EXPECT_EQ(runs, c.codes.empty() ? 1u : 2u) << c.blocks[1];
        EXPECT_EQ(codes, c.codes) << c.blocks[1];
        EXPECT_EQ(charts, c.charts) << c.blocks[1];
    }
}

// Fonts built to fail at one step of the run.
// A TrueType font without its head table: outlines, but nothing the library can register.
Bytes notATrueTypeFile() { return minimalFont().remove("head").build(); }

Bytes shiftJisFont() {
    SfntBuilder font = minimalFont();
    font.set("cmap", cmapTable({{3, 2, basicSubtable()}}));
    return font.build();
}

// The glyphs of 'A', 'B' and 'C' with their outlines.
SfntBuilder fontWithGlyphs() {
    SfntBuilder font = minimalFont();
    setGlyphs(font, {simpleOutline(14, 0x10), simpleOutline(20, 1), simpleOutline(16, 2), simpleOutline(18, 3)});
    return font;
}

// Its prep table is listed in the directory past the end of the file.
Bytes fontWithPrepPastTheEnd() {
    SfntBuilder font = fontWithGlyphs();
    font.set("prep", Bytes(8, 0xB0)).entry("prep").offset = 0x100000;
    return font.build();
}

// The loca entries of 'B' point past the end of the glyf table.
Bytes fontWithBOutsideGlyf() {
    SfntBuilder font = fontWithGlyphs();
    poke16(font.data("loca"), 3 * 2, 0x4000);
    return font.build();
}

struct Failure {
    const char* name;
    Bytes font;  // written to a file; empty: DejaVu Sans itself
    std::vector<std::string> args;
    std::string out;  // FONT stands for the font file's name
};

// A failure before the job is begun (a font refused) and one in the middle of the download
// alike leave an earlier job of the same name as it was, and no other file: a job cut off in
// a font's download is never left for a printer to print.
TEST(TrueTypeRun, EachLibraryFailureReportsItsLinesEndsWithStatus1AndLeavesTheEarlierJob) {
    const std::string registered = "fontHandle = 1\nFONT mapping = 590\n";
    const Failure cases[] = {
        {"a face the library refuses", notATrueTypeFile(), {},
         "client: tovanttlib_RegisterFont failed\nclient: reportError: EInvalidFont\n"},
        {"mapping 621 asked of a Unicode font", {}, {"-m", "621"},
         registered + "client: FONT can only be used with mapping = 590\n" +
             "client: its Unicode character map converts to mappings 619 (Win31J), 579 (GB-2312), 643 (GBK), "
             "596 (BIG5), 616 (KSC5601-1987), 680 (UHC)\n"},
        {"a ShiftJIS font without -m", shiftJisFont(), {},
         "fontHandle = 1\nFONT mapping = 619\nclient: FONT can only be used with mapping = 619\n"},
        {"header table past the end of the file", fontWithPrepPastTheEnd(), {},
         registered + "client: tovanttlib_DownloadHeader failed\nclient: reportError: EReadError\n"},
        {"outline outside glyf", fontWithBOutsideGlyf(), {},
         registered + "client: tovanttlib_DownloadCharacter failed\nclient: reportError: EInvalidFont\n"},
    };
    for (const Failure& c : cases) {
        ScratchDir dir;
        const std::string fontPath = c.font.empty() ? dejaVuSans : dir.file("font.ttf");
        if (!c.font.empty()) writeFile(fontPath, c.font);
        const std::string out = dir.file("chart.job");
        writeFile(out, Bytes{'e', 'a', 'r', 'l', 'i', 'e', 'r'});
        std::vector<std::string> args{"-o", out, "-f", "Soft", "-t", fontPath};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = runTool(args);

        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.out, replaceAll(c.out, "FONT", fontPath)) << c.name;
        EXPECT_EQ(run.err, "") << c.name;
        EXPECT_EQ(readFile(out), "earlier") << c.name;
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
        EXPECT_EQ(files, c.font.empty() ? 1u : 2u) << c.name << ": the job and the font, nothing else";
    }
}

// On standard output the job goes out only once the download is behind it: a printer fed
// through the pipe receives nothing of a run that failed, and every line is on standard error.
TEST(TrueTypeRun, ADownloadFailureWithTheJobOnStandardOutputSendsNothing) {
    ScratchDir dir;
    const std::string fontPath = dir.file("font.ttf");
    writeFile(fontPath, fontWithBOutsideGlyf());
    const auto run = runTool({"-o", "-", "-f", "Soft", "-t", fontPath});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "fontHandle = 1\n" + fontPath +
                           " mapping = 590\nclient: tovanttlib_DownloadCharacter failed\nclient: reportError: EInvalidFont\n");
}

// The library sends each character whole before a failure stops the download (what the run
// then discards, the stream has received).
TEST(TrueTypeRun, ACharacterFailureLeavesTheCharactersSentBeforeItComplete) {
    ScratchDir dir;
    const std::string written = dir.file("written.job");
    const std::string stream = jobUpToDownloadFailure(fontWithBOutsideGlyf(), "Soft", 0, 0xFF);
    writeFile(written, Bytes(stream.begin(), stream.end()));
    const ReadJob job = readJob(written);
    ASSERT_EQ(job.error, "");
    const FontTablesOf font(fontWithBOutsideGlyf());
    // The header, its character, then the run of the block stops after 'A', before 'B'.
    ASSERT_GE(job.operators.size(), 4u);
    const auto last = job.operators.end() - 2;
    EXPECT_EQ(last->code, 0x52);
    EXPECT_EQ((last + 1)->code, 0x53);
    EXPECT_EQ(codeOf(*(last + 1)), 'A');
    EXPECT_EQ((last + 1)->data, class1RecordOf(font, 1));
}

}  // namespace
}  // namespace tovan
