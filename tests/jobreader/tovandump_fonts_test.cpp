// tovandump on jobs with downloaded fonts, checked with FreeType: the fonts it writes draw
// every downloaded code as the source font does, for small built fonts and for the chart
// tool's own TrueType jobs, those of a face of a font collection among them.
#include <gtest/gtest.h>

#include <string>

#include "dumpruns.h"
#include "fontjob.h"
#include "freetype_glyphs.h"
#include "jobreader/jobreader.h"
#include "support/reemit.h"

namespace tovan::testing {
namespace {

// Runs tovandump on jobs that carry downloaded fonts and checks its console text and the font
// files it writes against a second reading of the same job. The usual path is a job file in a
// ScratchDir, a run with --fonts, and expectSameGlyphs on the written file, with the source font
// on one side and the characters from collectFonts as the list to compare. The first test builds
// its own small font, so its expected text is fixed. The later ones chart installed fonts and take
// the expected counts from the collector, so both sides follow the font that is installed.
TEST(Tovandump, DecodesFontHeaderPiecesAndCharacterRecordsAndWritesTheRebuiltFont) {
    ScratchDir dir;
    const Bytes source = outlineFont(false).build();
    const std::string job = dir.file("font.job");
    writeFile(job, fontJob(source));

    const ToolRun listing = runDump({job});
    EXPECT_EQ(listing.status, 0) << listing.out;
    // The sizes fit together: the offset table takes 12 bytes and the directory 5 x 16 = 80, so
    // 'cvt ' starts at 92, and 'prep' ends at 188 + 4 = 192, the length of segment GT. The 'head'
    // table of 56 bytes arrives as 54 + 2. Metrics follow the glyph number (glyph 3 has lsb 13 and
    // advance 1003), so a record printed with another glyph's values would not match.
    for (const char* expected : {
             "0x4f beginFontHeader  0xa8 fontName=UByteArray[6] \"Sample\"  0xa9=UByte 0\n",
             "0x50 writeFontHeaderData  0xa7 headerDataLength=UInt16 8  data 8 bytes: descriptor: mapping 590, 5 codes\n",
             "data 6 bytes: segment GT, 192 bytes\n",
             "data 12 bytes: GT offset table: 5 tables, searchRange 64, entrySelector 2, rangeShift 16\n",
             "data 80 bytes: GT directory: 'cvt ' 92+8 'gdir' 0+0 'head' 100+56 'maxp' 156+32 'prep' 188+4\n",
             "data 54 bytes: table 'head' bytes 0-53 of 56\n",
             "data 2 bytes: table 'head' bytes 54-55 of 56\n",
             "data 12 bytes: segment GC: 0000 FFFF 0000\n",
             "data 28 bytes: segment VE: 5 horizontal ranges 0000-2FFF FB00-FE2F FE50-FEFF FF60-FFDF FFE7-FFFE\n",
             "data 10 bytes: segment VR: typo descender -410\n",
             "data 6 bytes: terminating segment\n",
             "0x53 writeCharacterData  0xa2 characterCode=UInt16 65  0xa3 recordLength=UInt32 44  data 44 bytes: "
             "code 0x0041, class 1, glyph 1, lsb 11, advance 1001, outline 34 bytes: 1 contours, 4 points\n",
             "code 0x0043, class 1, glyph 3, lsb 13, advance 1003, outline 26 bytes: composite of 1 2\n",
             "code 0x0020, class 1, glyph 4, lsb 14, advance 1004, no outline\n",
         }) {
        // Each string is searched for on its own, so this loop does not check the order of the
        // lines; the message prints the whole listing to show what stood there instead.
        EXPECT_NE(listing.out.find(expected), std::string::npos) << expected << "\nin\n" << listing.out;
    }

    const ToolRun summary = runDump({"--summary", job});
    EXPECT_EQ(summary.status, 0);
    // The text stops after the glyph count, so the rest of the line is left unchecked.
    EXPECT_NE(summary.out.find("fonts: 1\n  \"Sample\": mapping 590, 5 codes, 4 characters, 5 glyphs, "),
              std::string::npos)
        << summary.out;

    const std::string fonts = dir.file("fonts");
    const ToolRun written = runDump({"--fonts", fonts, job});
    EXPECT_EQ(written.status, 0) << written.out << written.err;
    EXPECT_EQ(written.out.substr(0, 6), "wrote ");
    // The file takes its name from the font name inside the job, "Sample", not from the name of
    // the job file.
    const Bytes rebuilt = fileBytes(fonts + "/Sample.ttf");
    ASSERT_FALSE(rebuilt.empty());
    // ReadMode::job is given because the file is a whole job, with its envelope and stream header,
    // and not the bare download of a font.
    const FontCollector collected = collectFonts(fileBytes(job), ReadMode::job);
    expectSameGlyphs(source, rebuilt, collected.fonts().at(0));
}

// The next test has no skip for these two fonts: it needs both installed.
constexpr const char* dejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* gbsn00lp = "/usr/share/fonts/truetype/arphic-gbsn00lp/gbsn00lp.ttf";

// The chart tool's own TrueType jobs: each reads back and writes the same bytes again, and
// the font that tovandump rebuilds from it draws every downloaded code as the source does.
TEST(TrueTypeJobs, FontsTheChartToolDownloadedComeBackGlyphForGlyph) {
    const struct {
        const char* name;
        const char* path;
        // Decides two expectations: whether the font header has vertical pairs, and whether the
        // character record checked below is of class 2 or class 1.
        bool vertical;
    } cases[] = {
        {"DejaVuSans", dejaVuSans, false},
        {"gbsn00lp", gbsn00lp, true},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        const std::string job = chartJob(dir, {"-f", c.name, "-t", c.path});
        const Bytes bytes = fileBytes(job);
        const ReadResult read = readAllOperators(bytes);
        // Fatal, because the steps below need the whole job: after an error the operators would
        // cover only the part before it.
        ASSERT_FALSE(read.error) << c.name << ": " << describe(read.error);
        EXPECT_EQ(reemit(read, ReadMode::job), bytes) << c.name;

        const FontCollector collected = collectFonts(bytes, ReadMode::job);
        ASSERT_EQ(collected.fonts().size(), 1u) << c.name;
        const DownloadedFont& font = collected.fonts()[0];
        EXPECT_EQ(font.name, c.name);
        EXPECT_EQ(font.header.hasVerticalPairs, c.vertical) << c.name;
        // The record at index 1 stands for the whole font here; at() throws if the job brought
        // fewer than two characters.
        EXPECT_EQ(font.characters.at(1).record.recordClass, c.vertical ? 2 : 1) << c.name;

        const ToolRun summary = runDump({"--summary", job});
        EXPECT_EQ(summary.status, 0) << c.name;
        // The counts come from the library's reading of the same job, so another release of the
        // font changes both sides together. The coded count is used instead of the length of the
        // character list, which can also hold glyphs sent without a code of their own.
        EXPECT_NE(summary.out.find("  \"" + std::string(c.name) + "\": mapping 590, " +
                                   std::to_string(font.header.descriptor.codeCount) + " codes, " +
                                   std::to_string(font.codedCharacterCount) + " characters, " +
                                   std::to_string(font.glyphCount()) + " glyphs, "),
                  std::string::npos)
            << summary.out;

        const std::string fonts = dir.file("fonts");
        const ToolRun written = runDump({"--fonts", fonts, job});
        EXPECT_EQ(written.status, 0) << c.name << ": " << written.out << written.err;
        const Bytes rebuilt = fileBytes(fonts + "/" + c.name + ".ttf");
        ASSERT_FALSE(rebuilt.empty()) << c.name;
        expectSameGlyphs(fileBytes(c.path), rebuilt, font);
    }
}

// Font collections, which hold several faces in one file; a test whose collection is not installed
// is skipped.
constexpr const char* uming = "/usr/share/fonts/truetype/arphic/uming.ttc";
constexpr const char* zenHei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

// A face other than the first of a collection, charted with -i: tovandump reads the job
// cleanly, and the font it rebuilds draws every downloaded code as FreeType draws that face.
void checkRebuiltFace(const char* name, const char* path, int faceIndex) {
    const Bytes source = fileBytes(path);
    // GTEST_SKIP and the ASSERT macros leave by a plain return, so this helper has to return void.
    // They end only the helper, which is enough because its callers do nothing after the call.
    if (source.empty()) GTEST_SKIP() << path << " is not installed";
    ScratchDir dir;
    // Faces are counted from zero, so the index 1 used below is the second face.
    const std::string job = chartJob(dir, {"-f", name, "-t", path, "-i", std::to_string(faceIndex)});
    const Bytes bytes = fileBytes(job);
    const ReadResult read = readAllOperators(bytes);
    ASSERT_FALSE(read.error) << name << ": " << describe(read.error);
    EXPECT_EQ(reemit(read, ReadMode::job), bytes) << name;

    const std::string fonts = dir.file("fonts");
    const ToolRun written = runDump({"--fonts", fonts, job});
    EXPECT_EQ(written.status, 0) << name << ": " << written.out << written.err;
    const Bytes rebuilt = fileBytes(fonts + "/" + name + ".ttf");
    ASSERT_FALSE(rebuilt.empty()) << name;
    const FontCollector collected = collectFonts(bytes, ReadMode::job);
    ASSERT_EQ(collected.fonts().size(), 1u) << name;
    // The index selects the face on the source side; the rebuilt file holds just the one face that
    // was downloaded. Without it the outlines would not be compared with the charted face.
    expectSameGlyphs(source, rebuilt, collected.fonts()[0], faceIndex);
}

// UMing's second face (Hong Kong forms) has vertical metrics; Zen Hei's second has none.
TEST(TrueTypeJobs, AUMingFaceComesBackGlyphForGlyph) { checkRebuiltFace("UMingHK", uming, 1); }
TEST(TrueTypeJobs, AZenHeiFaceComesBackGlyphForGlyph) { checkRebuiltFace("ZenHeiSharp", zenHei, 1); }

constexpr const char* ipaGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// Blocks beyond the BMP as the chart tool downloads them: each plane's characters in a
// font of their own, which tovandump names with its plane, lists with the real codes, and
// rebuilds with those codes in its character map, so that FreeType draws each code point
// as the source font does, and the code's low 16 bits draw nothing.
TEST(PlaneFonts, APlaneFontComesBackWithTheRealCodePoints) {
    // A block is 256 codes, so block 0x1D5 covers U+1D500 to U+1D5FF, and U+21D00 names the same
    // block as 0x21D. The third case runs from block 0x1E into plane 1, so a single job has to
    // carry two fonts. The listed text ends before the glyph number, which depends on the
    // installed font.
    const struct {
        const char* path;
        std::vector<std::string> range;
        std::vector<std::string> fonts;  // in the order of the job
        const char* listed;              // a character record of the listing
    } cases[] = {
        {dejaVuSans, {"-a", "0x1D5", "-z", "0x1D5"}, {"Math U+1xxxx"}, "code 0xD538 (U+1D538), class 1, glyph "},
        {ipaGothic, {"-a", "U+21D00", "-z", "0x21D"}, {"Math U+2xxxx"}, "code 0x1D45 (U+21D45), class 2, glyph "},
        {dejaVuSans, {"-s", "-a", "0x1E", "-z", "0x1D5"}, {"Math", "Math U+1xxxx"}, "code 0xD538 (U+1D538), class 1, glyph "},
    };
    for (const auto& c : cases) {
        const Bytes source = fileBytes(c.path);
        // Skipping returns from the test, so cases after a font that is not installed do not run
        // either.
        if (source.empty()) GTEST_SKIP() << c.path << " is not installed";
        ScratchDir dir;
        std::vector<std::string> args{"-f", "Math", "-t", c.path};
        args.insert(args.end(), c.range.begin(), c.range.end());
        const std::string job = chartJob(dir, args);
        const Bytes bytes = fileBytes(job);
        const FontCollector collected = collectFonts(bytes, ReadMode::job);
        std::vector<std::string> names;
        for (const DownloadedFont& font : collected.fonts()) names.push_back(font.name);
        // Compares number, names and order at once. It is fatal because the loop below takes the
        // plane from a fixed position in the name.
        ASSERT_EQ(names, c.fonts) << c.path;

        const ToolRun listing = runDump({job});
        EXPECT_EQ(listing.status, 0);
        EXPECT_NE(listing.out.find(c.listed), std::string::npos) << c.listed;
        const ToolRun summary = runDump({"--summary", job});
        EXPECT_EQ(summary.status, 0);
        const std::string fontsDir = dir.file("fonts");
        const ToolRun written = runDump({"--fonts", fontsDir, job});
        EXPECT_EQ(written.status, 0) << written.out << written.err;
        for (const DownloadedFont& font : collected.fonts()) {
            // In "Math U+1xxxx" the character at index 7 is the plane digit, so '1' - '0' gives 1.
            // This works for planes of one digit and for the four-letter name used here.
            const std::uint8_t plane = font.name == "Math" ? 0 : static_cast<std::uint8_t>(font.name[7] - '0');
            EXPECT_EQ(font.plane, plane) << font.name;
            // For plane 1 this begins "Math U+1xxxx": plane 1 (U+10000 to U+1FFFF), mapping 590.
            // The part about the plane is left out for plane 0.
            const std::string line = "  \"" + font.name + "\": " +
                                     (plane == 0 ? "" : "plane " + std::to_string(plane) + " (U+" +
                                                            std::to_string(plane) + "0000 to U+" +
                                                            std::to_string(plane) + "FFFF), ") +
                                     "mapping 590, " + std::to_string(font.header.descriptor.codeCount) + " codes, " +
                                     std::to_string(font.codedCharacterCount) + " characters, ";
            EXPECT_NE(summary.out.find(line), std::string::npos) << line << "\nin\n" << summary.out;
            if (plane != 0) {
                // The array length 12 is that of the name with its suffix: 4 letters, a space and
                // the 7 characters of "U+1xxxx".
                EXPECT_NE(listing.out.find("0x4f beginFontHeader  0xa8 fontName=UByteArray[12] \"" + font.name +
                                           "\"  0xa9=UByte 0  (plane " + std::to_string(plane) + ": U+" +
                                           std::to_string(plane) + "0000 to U+" + std::to_string(plane) + "FFFF)\n"),
                          std::string::npos);
            }

            const Bytes rebuilt = fileBytes(fontsDir + "/" + font.name + ".ttf");
            ASSERT_FALSE(rebuilt.empty()) << font.name;
            expectSameGlyphs(source, rebuilt, font);
            // In plane 0 the low 16 bits are the code itself, so the check below would reject a
            // correct font.
            if (plane == 0) continue;
            FreeTypeFace copy(rebuilt);
            std::size_t characters = 0;
            for (const DownloadedCharacter& character : font.characters) {
                if (character.code == noCharacterCode) continue;
                // FreeType returns 0 for a code that the character map lacks. Here 0xD538 must
                // give 0, while expectSameGlyphs has already compared the glyphs under their real
                // codes, such as U+1D538.
                EXPECT_EQ(FT_Get_Char_Index(copy.get(), character.code), 0u) << font.name << ": " << character.code;
                ++characters;
            }
            // Without this the loop above would also pass for a font in which no character has a
            // code.
            EXPECT_GT(characters, 0u) << font.name;
        }
    }
}

}  // namespace
}  // namespace tovan::testing
