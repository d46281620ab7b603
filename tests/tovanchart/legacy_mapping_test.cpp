// The legacy mappings of the help with a font whose own character map is a Unicode one, as a
// user runs them: each code of the mapping draws the glyph of the character its set gives it
// (checked in the font tovandump rebuilds from the job, through FreeType), the converted font
// downloads exactly as a font whose own subtable is in that mapping, the refusals leave an
// earlier job as it was, and a font of its own legacy subtable downloads as it always did.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <memory>
#include <map>

#include "fontjob.h"
#include "sfnt/cmapwriter.h"
#include "support/freetype.h"
#include "tovanchart/legacymapping.h"

namespace tovan {
namespace {

using namespace testing;

// A format 4 subtable of the codes and glyphs, written by the writer the tool uses.
Bytes subtableOf(std::vector<CodeGlyph> codes) {
    std::ranges::sort(codes, {}, &CodeGlyph::code);
    ByteBuffer buffer;
    EXPECT_TRUE(writeFormat4Subtable(buffer, codes));
    return Bytes(buffer.begin(), buffer.end());
}

// A font whose glyph g + 1 (each with an outline of its own) is the glyph of codes[g], in
// the subtable of the encoding given.
Bytes fontOf(const std::vector<std::uint16_t>& codes, std::uint16_t encoding, bool vertical = false) {
    SfntBuilder font = minimalFont();
    std::vector<Bytes> outlines{simpleOutline(12, 0xF0)};
    std::vector<CodeGlyph> map;
    for (std::size_t g = 0; g < codes.size(); ++g) {
        outlines.push_back(simpleOutline(14 + 2 * (g % 4), static_cast<std::uint8_t>(16 * g)));
        map.push_back({codes[g], static_cast<std::uint16_t>(g + 1)});
    }
    setGlyphs(font, outlines);
    font.set("cmap", cmapTable({{3, encoding, subtableOf(map)}}));
    if (vertical) addVertical(font, static_cast<std::uint16_t>(outlines.size()));
    return font.build();
}

struct CodeCase {
    std::uint16_t mapping;
    std::uint16_t code;
    std::uint16_t character;  // 0: the code stands for no character of the set
    const char* what;
};

// Codes of each mapping and the characters their sets give them, as printers and Windows
// read them.
const CodeCase codeCases[] = {
    {619, 0x82A0, 0x3042, "hiragana A"},
    {619, 0x889F, 0x4E9C, "the first kanji of level 1"},
    {619, 0x00B1, 0xFF71, "half-width katakana A, a single byte"},
    {619, 0x005C, 0x005C, "backslash, as code page 932 keeps it"},
    {619, 0x8160, 0xFF5E, "wave dash, the full-width tilde of code page 932"},
    {619, 0x8140 + 0xFF, 0, "no trail byte 0xFF"},
    {579, 0xB0A1, 0x554A, "the first hanzi of GB 2312"},
    {579, 0xD6D0, 0x4E2D, "zhong"},
    {579, 0x8140, 0, "GBK's first code, outside GB 2312"},
    {643, 0x8140, 0x4E02, "a hanzi of GBK outside GB 2312"},
    {643, 0xD6D0, 0x4E2D, "zhong"},
    {643, 0x0080, 0x20AC, "the euro sign, a single byte of code page 936"},
    {596, 0xA440, 0x4E00, "the first Big5 hanzi"},
    {596, 0xA4A4, 0x4E2D, "zhong"},
    {616, 0xB0A1, 0xAC00, "the first hangul syllable of KS X 1001"},
    {616, 0xC7D1, 0xD55C, "han"},
    {616, 0x8141, 0, "UHC's extension, outside KS X 1001"},
    {680, 0x8141, 0xAC02, "a hangul syllable of UHC's extension"},
    {680, 0xB0A1, 0xAC00, "the first hangul syllable of KS X 1001"},
};

// The characters the font of the runs maps, among them the wave dash U+301C that a plain
// Shift-JIS table gives 0x8160 and the yen sign that some read 0x5C as.
std::vector<std::uint16_t> fontCharacters() {
    std::vector<std::uint16_t> characters{0x301C, 0x00A5};
    for (const CodeCase& c : codeCases) {
        if (c.character != 0 && std::ranges::find(characters, c.character) == characters.end()) {
            characters.push_back(c.character);
        }
    }
    return characters;
}

std::string convertedLine(const std::string& path, const LegacyMapping& mapping) {
    return path + ": Unicode character map converted to mapping " + std::to_string(mapping.number) + " (" +
           mapping.name + ")\n";
}

// What iconv makes of a code's bytes on their own: one character from all of them, or none.
std::uint32_t characterOfBytes(iconv_t converter, const std::uint8_t* bytes, std::size_t count) {
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes));
    std::size_t inLeft = count;
    std::uint8_t out[16];
    char* outAt = reinterpret_cast<char*>(out);
    std::size_t outLeft = sizeof out;
    if (iconv(converter, &in, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0 ||
        outLeft != sizeof out - 4) {
        return UINT32_MAX;
    }
    return std::uint32_t{out[0]} << 24 | std::uint32_t{out[1]} << 16 | std::uint32_t{out[2]} << 8 | out[3];
}

// The table converts many codes per call; each must stand for what its bytes convert to
// alone: a single byte, or a pair whose first byte is no character by itself.
TEST(LegacyMappingCharacters, EachCodeStandsForTheCharacterItsBytesAloneConvertTo) {
    for (const LegacyMapping& mapping : legacyMappings) {
        SCOPED_TRACE(mapping.name);
        auto characters = std::make_unique<CodeCharacters>();
        ASSERT_TRUE(charactersOf(mapping, *characters));
        const iconv_t converter = iconv_open("UCS-4BE", mapping.characterSet);
        ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
        std::size_t mismatches = 0, codes = 0;
        for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
            const std::uint8_t bytes[] = {static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code)};
            std::uint32_t expected = UINT32_MAX;
            if (code < 0x100) expected = characterOfBytes(converter, bytes + 1, 1);
            else if (characterOfBytes(converter, bytes, 1) == UINT32_MAX) expected = characterOfBytes(converter, bytes, 2);
            const std::uint16_t character = expected <= 0xFFFF ? static_cast<std::uint16_t>(expected) : 0;
            if ((*characters)[code] != character && mismatches++ < 5) {
                ADD_FAILURE() << std::hex << "code 0x" << code << ": 0x" << (*characters)[code] << ", not 0x" << character;
            }
            codes += character != 0 ? 1 : 0;
        }
        iconv_close(converter);
        EXPECT_EQ(mismatches, 0u);
        EXPECT_GT(codes, 7000u) << "a two-byte set";
    }
}

TEST(LegacyMappingRun, EachCodeOfEachMappingDrawsTheGlyphOfItsCharacter) {
    const std::vector<std::uint16_t> characters = fontCharacters();
    const auto glyphOfCharacter = [&](std::uint16_t character) -> std::uint16_t {
        const auto at = std::ranges::find(characters, character);
        return at == characters.end() ? 0 : static_cast<std::uint16_t>(at - characters.begin() + 1);
    };
    ScratchDir dir;
    const std::string fontPath = dir.file("unicode.ttf");
    writeFile(fontPath, fontOf(characters, 1));

    for (const LegacyMapping& mapping : legacyMappings) {
        SCOPED_TRACE(mapping.name);
        const std::string job = dir.file(std::string(mapping.name) + ".job");
        const ToolRun run = runTool({"-o", job, "-f", "Legacy", "-t", fontPath, "-m", std::to_string(mapping.number)});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(run.out, "fontHandle = 1\n" + fontPath + " mapping = 590\n" + convertedLine(fontPath, mapping) + done);
        EXPECT_EQ(run.err, "");

        const std::string fonts = dir.file(std::string(mapping.name) + "-fonts");
        const ToolRun dumped = runDump({"--fonts", fonts, job});
        ASSERT_EQ(dumped.status, 0) << dumped.out << dumped.err;
        const Bytes rebuilt = toBytes(readFile(fonts + "/Legacy.ttf"));
        FreeTypeFace face(rebuilt);
        ASSERT_NE(face.get(), nullptr);
        // The Windows encoding whose fonts the mapping's are: GB 2312 and UHC have none of
        // their own, and go with GBK's and KS X 1001's.
        const std::map<std::uint16_t, FT_UShort> encodings{{619, 2}, {579, 3}, {643, 3}, {596, 4}, {616, 5}, {680, 5}};
        ASSERT_EQ(face.get()->num_charmaps, 1);
        EXPECT_EQ(face.get()->charmaps[0]->platform_id, 3);
        EXPECT_EQ(face.get()->charmaps[0]->encoding_id, encodings.at(mapping.number));
        FT_Set_Charmap(face.get(), face.get()->charmaps[0]);
        for (const CodeCase& c : codeCases) {
            if (c.mapping != mapping.number) continue;
            EXPECT_EQ(glyphOf(face.get(), c.code), glyphOfCharacter(c.character)) << c.what;
        }
    }
}

// Blocks of mapping 619 that hold a code of one of the font's characters: 0x00 (0x5C,
// 0xB1), 0x81 (the full-width tilde), 0x82 (hiragana), 0x88 (two kanji of level
// 1) and 0x92 (zhong).
TEST(LegacyMappingRun, OnlyTheBlocksOfTheMappingsCodesAreCharted) {
    ScratchDir dir;
    const std::string fontPath = dir.file("unicode.ttf");
    writeFile(fontPath, fontOf(fontCharacters(), 1));
    const std::string job = dir.file("chart.job");
    const ToolRun run = runTool({"-o", job, "-f", "Legacy", "-t", fontPath, "-m", "619", "-s", "-e"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("client: 5 of 256 blocks have mapped codes\n"), std::string::npos) << run.out;
    std::vector<std::string> titles;
    for (const ReadOperator& op : readJob(job).operators) {
        const std::string text = textOf(op.find(0xAB));
        if (text.rfind("Mapping 619, Block", 0) == 0) titles.push_back(text.substr(0, 29));
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Mapping 619, Block   0 (0x00)", "Mapping 619, Block 129 (0x81)",
                                                "Mapping 619, Block 130 (0x82)", "Mapping 619, Block 136 (0x88)",
                                                "Mapping 619, Block 146 (0x92)"}));
}

// The job a run writes for a font whose own subtable is Shift-JIS, replayed through the
// library in-process: header, characters of the blocks, charts.
std::string ownSubtableJob(const Bytes& font, std::uint16_t mapping, std::uint8_t first, std::uint8_t last,
                           bool vertical) {
    InProcessLibrary library;
    MemoryFont memory(font);
    FontInfo info{};
    EXPECT_TRUE(memory.registerFont(info));
    EXPECT_EQ(info.mapping, mapping);
    CapturedStream stream;
    beginChartSession(stream);
    EXPECT_TRUE(tovanttlib_DownloadHeader(stream, info.fontHandle, "Legacy"));
    EXPECT_TRUE(tovanttlib_DownloadCharacter(stream, info.fontHandle, "Legacy", static_cast<std::uint16_t>(first << 8),
                                             static_cast<std::uint16_t>(last << 8 | 0xFF)));
    drawCharts(stream, "Legacy", mapping, first, last, false, vertical, vertical);
    endChartSession(stream);
    return jobOpening + toString(stream.written()) + escape;
}

// Hiragana A, the half-width middle dot that is code 0xA5 (the header's extra character
// for 619) and 'A', in a Unicode font and in a font of its own Shift-JIS subtable with the
// same glyphs, vertical forms among them.
TEST(LegacyMappingRun, AConvertedWin31JFontDownloadsAsAFontOfItsOwnShiftJisSubtable) {
    ScratchDir dir;
    const std::string unicodePath = dir.file("unicode.ttf");
    writeFile(unicodePath, fontOf({0x0041, 0x3042, 0xFF65}, 1, true));
    const Bytes shiftJis = fontOf({0x0041, 0x82A0, 0x00A5}, 2, true);
    const std::string shiftJisPath = dir.file("shiftjis.ttf");
    writeFile(shiftJisPath, shiftJis);

    const std::vector<std::string> chart{"-f", "Legacy", "-m", "619", "-a", "0", "-z", "0x82", "-v", "-r"};
    const auto runWith = [&](const std::string& font, const std::string& job) {
        std::vector<std::string> args{"-o", job, "-t", font};
        args.insert(args.end(), chart.begin(), chart.end());
        return runTool(args);
    };
    const ToolRun converted = runWith(unicodePath, dir.file("converted.job"));
    ASSERT_EQ(converted.status, 0) << converted.out;
    const ToolRun own = runWith(shiftJisPath, dir.file("own.job"));
    ASSERT_EQ(own.status, 0) << own.out;
    EXPECT_EQ(own.out, "fontHandle = 1\n" + shiftJisPath + " mapping = 619\n" + done);

    const std::string ownJob = readFile(dir.file("own.job"));
    EXPECT_EQ(ownJob, ownSubtableJob(shiftJis, 619, 0, 0x82, true)) << "a font of its own subtable, as before";
    EXPECT_EQ(readFile(dir.file("converted.job")), ownJob);

    // What the two have in common is what 619 asks for: the 18-byte "GC" segment, the
    // single-byte "VE" range and code 0xA5 sent with the header.
    const ReadJob job = readJob(dir.file("converted.job"));
    std::vector<Bytes> headerPieces;
    std::vector<std::uint16_t> headerCodes;
    bool inHeader = false, headerCharacters = false;
    for (const ReadOperator& op : job.operators) {
        if (op.code == 0x4F) inHeader = true;
        if (op.code == 0x51) inHeader = false, headerCharacters = true;
        if (inHeader && op.code == 0x50) headerPieces.push_back(op.data);
        if (headerCharacters && op.code == 0x53) headerCodes.push_back(codeOf(op));
        if (headerCharacters && op.code == 0x54) break;
    }
    const Bytes gc{0x47, 0x43, 0, 0, 0, 0x0C, 0, 0, 0xFF, 0xFF, 0, 1, 0, 0, 0, 0xFF, 0, 0xA5};
    const Bytes ve{0x56, 0x45, 0, 0, 0, 6, 0, 1, 0, 0, 0, 0xFF};
    EXPECT_NE(std::ranges::find(headerPieces, gc), headerPieces.end());
    EXPECT_NE(std::ranges::find(headerPieces, ve), headerPieces.end());
    ASSERT_FALSE(headerPieces.empty());
    EXPECT_EQ(headerPieces[0], (Bytes{0, 0, 0x02, 0x6B, 1, 0, 0, 4})) << "mapping 619, 3 codes and 0xFFFF";
    EXPECT_NE(std::ranges::find(headerCodes, 0xA5), headerCodes.end());
}

TEST(LegacyMappingRun, RefusalsLeaveAnEarlierJobAsItWas) {
    ScratchDir dir;
    const std::string unicodePath = dir.file("unicode.ttf");
    writeFile(unicodePath, fontOf({0x0041, 0x3042}, 1));
    const std::string hangulPath = dir.file("hangul.ttf");
    writeFile(hangulPath, fontOf({0xAC00, 0xD55C}, 1));
    const std::string wansungPath = dir.file("wansung.ttf");
    writeFile(wansungPath, fontOf({0x0041, 0xB0A1}, 5));
    const std::string list =
        "client: its Unicode character map converts to mappings 619 (Win31J), 579 (GB-2312), 643 (GBK), "
        "596 (BIG5), 616 (KSC5601-1987), 680 (UHC)\n";
    const struct {
        const char* name;
        const std::string& font;
        const char* mapping;
        std::string out;  // FONT stands for the font's path
    } cases[] = {
        {"a mapping of no character set", unicodePath, "621",
         "fontHandle = 1\nFONT mapping = 590\nclient: FONT can only be used with mapping = 590\n" + list},
        {"a mapping the help does not list", unicodePath, "1234",
         "fontHandle = 1\nFONT mapping = 590\nclient: FONT can only be used with mapping = 590\n" + list},
        {"a Unicode font of no character of the set", hangulPath, "619",
         "fontHandle = 1\nFONT mapping = 590\nclient: FONT: Unicode character map not converted to mapping 619 "
         "(Win31J): the font has a glyph for no character of CP932\n"},
        {"a font of its own Wansung subtable asked for UHC", wansungPath, "680",
         "fontHandle = 1\nFONT mapping = 616\nclient: FONT can only be used with mapping = 616\n"},
        {"a font of its own Wansung subtable asked for Win31J", wansungPath, "619",
         "fontHandle = 1\nFONT mapping = 616\nclient: FONT can only be used with mapping = 616\n"},
    };
    for (const auto& c : cases) {
        const std::string job = dir.file("chart.job");
        writeFile(job, toBytes("earlier"));
        const ToolRun run = runTool({"-o", job, "-f", "Legacy", "-t", c.font, "-m", c.mapping});
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.out, replaceAll(c.out, "FONT", c.font)) << c.name;
        EXPECT_EQ(run.err, "") << c.name;
        EXPECT_EQ(readFile(job), "earlier") << c.name;
    }
}

}  // namespace
}  // namespace tovan
