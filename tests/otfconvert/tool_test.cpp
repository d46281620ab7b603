// The chart tool run with real fonts of PostScript outlines as a user runs it: status 0,
// the conversion line, a job tovandump reads cleanly, and a font rebuilt from the job by
// tovandump --fonts that FreeType draws like the source, code by code; and the listing of
// such a face, which counts the codes of the font its conversion makes without converting it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cffbuilder.h"
#include "glyphimages.h"
#include "jobreader/dumpruns.h"
#include "otfconvert/otfconvert.h"

namespace tovan::testing {
namespace {

constexpr const char* cantarellPath = "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf";
constexpr const char* notoSansCjkPath = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr const char* nimbusSansT1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
constexpr const char* nimbusRomanBoldPfb = "/usr/share/fonts/X11/Type1/NimbusRoman-Bold.pfb";

struct PostScriptRun {
    const char* fontName;
    const char* path;
    long face;
    std::vector<std::string> options;  // the face and the blocks, if not the first and all
    unsigned firstCode, lastCode;
    unsigned glyphs;
    std::string faceLine;  // after the mapping line, for a face of a collection
};

TEST(PostScriptRun, TheToolConvertsTheFontAndTheRebuiltFontDrawsLikeTheSource) {
    const PostScriptRun runs[] = {
        {"Cantarell", cantarellPath, 0, {}, 0, 0xFFFF, 1322, ""},
        {"NotoSansCJK", notoSansCjkPath, 2, {"-i", "2", "-a", "0x4E", "-z", "0x4E"}, 0x4E00, 0x4EFF, 65535,
         std::string(notoSansCjkPath) + " face 2 of 10\n"},
        // Type 1 fonts of fonts-urw-base35: the text form, with its AFM file beside it, and the .pfb.
        {"NimbusSans", nimbusSansT1, 0, {}, 0, 0xFFFF, 855, ""},
        {"NimbusRomanBold", nimbusRomanBoldPfb, 0, {}, 0, 0xFFFF, 855, ""},
    };
    std::size_t ran = 0;
    for (const PostScriptRun& r : runs) {
        if (!std::filesystem::exists(r.path)) {
            std::cout << r.path << " is not installed (fonts-cantarell, fonts-noto-cjk, fonts-urw-base35); its run is left out\n";
            continue;
        }
        ++ran;
        ScratchDir dir;
        const std::string job = dir.file("chart.job");
        std::vector<std::string> arguments{"-o", job, "-f", r.fontName, "-t", r.path};
        arguments.insert(arguments.end(), r.options.begin(), r.options.end());
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.status, 0) << r.fontName << run.out << run.err;
        EXPECT_EQ(run.out, std::string(r.path) + ": PostScript outlines converted for download, " +
                               std::to_string(r.glyphs) + " glyphs\nfontHandle = 1\n" + r.path +
                               " mapping = 590\n" + r.faceLine + "\nDONE\n\n");
        EXPECT_EQ(run.err, "");

        const ToolRun listing = runDump({job});
        EXPECT_EQ(listing.status, 0) << r.fontName << listing.err;
        const std::string fonts = dir.file("fonts");
        const ToolRun written = runDump({"--fonts", fonts, job});
        EXPECT_EQ(written.status, 0) << r.fontName << written.out << written.err;
        const Bytes rebuilt = fileBytes(fonts + "/" + r.fontName + ".ttf");
        ASSERT_FALSE(rebuilt.empty()) << r.fontName;

        FreeTypeFace source(r.path, r.face);
        FreeTypeFace copy(rebuilt);
        ASSERT_NE(copy.get(), nullptr) << r.fontName << ": FreeType does not open the rebuilt font";
        std::size_t compared = 0;
        for (unsigned code = r.firstCode; code <= r.lastCode; ++code) {
            const FT_UInt glyph = FT_Get_Char_Index(source.get(), code);
            if (glyph == 0) continue;
            ASSERT_EQ(FT_Get_Char_Index(copy.get(), code), glyph) << r.fontName << " code " << code;
            GlyphImage expected, actual;
            ASSERT_TRUE(drawGlyph(source.get(), glyph, expected));
            ASSERT_TRUE(drawGlyph(copy.get(), glyph, actual));
            const ImageDifference difference = compareImages(expected, actual);
            EXPECT_EQ(difference.offTheEdge, 0) << r.fontName << " code " << code;
            EXPECT_LE(difference.largestCoverageChange, 80) << r.fontName << " code " << code;
            ASSERT_EQ(FT_Load_Glyph(source.get(), glyph, FT_LOAD_NO_SCALE), 0);
            const FT_Pos advance = source.get()->glyph->advance.x;
            ASSERT_EQ(FT_Load_Glyph(copy.get(), glyph, FT_LOAD_NO_SCALE), 0);
            EXPECT_EQ(copy.get()->glyph->advance.x, advance) << r.fontName << " code " << code;
            ++compared;
        }
        EXPECT_GT(compared, 200u) << r.fontName;
    }
    if (ran == 0) GTEST_SKIP() << "none of the fonts is installed";
}

// A web font as a user charts it: a WOFF font's job is the job of the TrueType font it
// wraps, byte for byte; a WOFF2 font's job is read back cleanly; each run names the unpacking.
TEST(WebFontRun, AWebFontChartsAsTheTrueTypeFontItWraps) {
    const std::string fixtures = WEBFONT_FIXTURES;
    const std::string awesome = "/usr/share/fonts-font-awesome/fonts/fontawesome-webfont";
    struct Pair {
        std::string trueType, woff, woff2;
    };
    std::vector<Pair> pairs{{fixtures + "/dejavu-subset.ttf", fixtures + "/dejavu-subset.woff",
                             fixtures + "/dejavu-subset.woff2"}};
    if (std::filesystem::exists(awesome + ".ttf")) {
        pairs.push_back({awesome + ".ttf", awesome + ".woff", awesome + ".woff2"});
    } else {
        std::cout << awesome << ".ttf is not installed (fonts-font-awesome); its runs are left out\n";
    }
    for (const Pair& p : pairs) {
        ScratchDir dir;
        const auto chart = [&](const std::string& font, const std::string& job) {
            const ToolRun run = runTool({"-o", dir.file(job), "-f", "Web", "-t", font});
            EXPECT_EQ(run.status, 0) << font << run.out << run.err;
            EXPECT_EQ(run.err, "") << font;
            return run.out;
        };
        const std::string registered = "fontHandle = 1\n";
        EXPECT_EQ(chart(p.trueType, "ttf.job"), registered + p.trueType + " mapping = 590\n\nDONE\n\n");
        EXPECT_EQ(chart(p.woff, "woff.job"),
                  p.woff + ": web font unpacked for download\n" + registered + p.woff + " mapping = 590\n\nDONE\n\n");
        EXPECT_EQ(chart(p.woff2, "woff2.job"),
                  p.woff2 + ": web font unpacked for download\n" + registered + p.woff2 + " mapping = 590\n\nDONE\n\n");
        EXPECT_EQ(fileBytes(dir.file("woff.job")), fileBytes(dir.file("ttf.job"))) << p.woff;
        const ToolRun listing = runDump({dir.file("woff2.job")});
        EXPECT_EQ(listing.status, 0) << p.woff2 << listing.err;
    }
}

// The listing counts a PostScript face's codes without converting its outlines; they must be
// the codes of the TrueType font the conversion makes, which a run registers, whatever the
// character map holds: codes of glyphs the face lacks, codes beyond the BMP, a symbol map,
// vertical metrics beside the tables a conversion leaves out.
TEST(PostScriptListing, AFacesCodesAreThoseOfTheFontItsConversionMakes) {
    const Bytes box = Charstring().moveTo(100, 0).lineTo(400, 0).lineTo(0, 700).lineTo(-400, 0).end();
    std::vector<Bytes> glyphs(5, box);
    glyphs[0] = Charstring().end();
    const auto delta = [](int value) { return static_cast<std::uint16_t>(value); };
    const Segment closing{0xFFFF, 0xFFFF, 1, 0};
    const struct {
        const char* name;
        Bytes cmap;  // empty: the builder's, codes 0x41 to 0x44
        bool vertical;
        std::string codes;
    } cases[] = {
        {"the builder's map", {}, false, "4 codes mapped, blocks 0x00 to 0x00"},
        {"codes of glyphs the face lacks",
         unicodeCmap(format4({{0x30, 0x39, delta(100 - 0x30), 0}, {0x41, 0x44, delta(1 - 0x41), 0}, closing})), false,
         "4 codes mapped, blocks 0x00 to 0x00"},
        {"codes beyond the BMP",
         cmapTable({{3, 1, format4({{0x41, 0x44, delta(1 - 0x41), 0}, closing})},
                    {3, 10, format12({{0x41, 0x44, 1}, {0x1F600, 0x1F601, 1}, {0x20000, 0x20000, 4}})}}),
         false, "7 codes mapped, blocks 0x00 to 0x200"},
        {"a symbol map", cmapTable({{3, 0, format4({{0xF041, 0xF043, delta(1 - 0xF041), 0}, closing})}}), false,
         "3 codes mapped, blocks 0xF0 to 0xF0"},
        {"vertical metrics and an origin table", {}, true, "4 codes mapped, blocks 0x00 to 0x00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        SfntBuilder face = postScriptFont(glyphs, c.vertical);
        if (!c.cmap.empty()) face.set("cmap", c.cmap);
        const Bytes source = face.build();
        const std::string otf = dir.file("face.otf");
        writeFile(otf, source);
        ConvertedFont converted;
        ConversionFailure failure;
        ASSERT_TRUE(convertFontBytes(source, 0, converted, failure));
        const std::string ttf = dir.file("converted.ttf");
        writeFile(ttf, Bytes(converted.bytes.data(), converted.bytes.data() + converted.bytes.size()));

        const ToolRun listing = runTool({"-l", "-t", otf});
        EXPECT_EQ(listing.status, 0) << listing.out << listing.err;
        EXPECT_EQ(listing.err, "");
        EXPECT_EQ(listing.out, otf + ": 1 face\nface 0: (no family name); CFF outlines, charted converted; " + c.codes + "\n");
        const ToolRun ofConverted = runTool({"-l", "-t", ttf});
        EXPECT_EQ(ofConverted.out, ttf + ": 1 face\nface 0: (no family name); TrueType outlines, charted as it is; " + c.codes + "\n");
    }
}

TEST(PostScriptListing, TheFacesOfNotoSansCjkAreListedAsTheirConversionsMapThem) {
    if (!std::filesystem::exists(notoSansCjkPath)) GTEST_SKIP() << notoSansCjkPath << " is not installed (fonts-noto-cjk)";
    const ToolRun listing = runTool({"-l", "-t", notoSansCjkPath});
    EXPECT_EQ(listing.status, 0);
    EXPECT_EQ(listing.err, "");
    std::string expected = std::string(notoSansCjkPath) + ": 10 faces\n";
    const char* families[] = {"Noto Sans CJK JP",      "Noto Sans CJK KR",      "Noto Sans CJK SC",      "Noto Sans CJK TC",
                              "Noto Sans CJK HK",      "Noto Sans Mono CJK JP", "Noto Sans Mono CJK KR", "Noto Sans Mono CJK SC",
                              "Noto Sans Mono CJK TC", "Noto Sans Mono CJK HK"};
    for (int face = 0; face < 10; ++face) {
        expected += "face " + std::to_string(face) + ": " + families[face] +
                    ", Regular; CFF outlines, charted converted; 44810 codes mapped, blocks 0x00 to 0x310\n";
    }
    EXPECT_EQ(listing.out, expected);
}

// A web font the converter cannot unpack: the listing gives the run's line, naming the face,
// and lists the face as not charted, with status 1, as the run ends with status 1.
TEST(WebFontListing, AWebFontThatCannotBeUnpackedIsListedAfterTheRunsLine) {
    ScratchDir dir;
    const std::string path = dir.file("broken.woff");
    Bytes bytes{'w', 'O', 'F', 'F', 0, 1, 0, 0};  // a TrueType flavor, and nothing whole after it
    bytes.resize(64, 0);
    writeFile(path, bytes);
    const ToolRun run = runTool({"-o", dir.file("chart.job"), "-f", "Web", "-t", path});
    EXPECT_EQ(run.status, 1);
    const std::string subject = "client: " + path + " ";
    ASSERT_EQ(run.out.substr(0, subject.size()), subject) << run.out << run.err;
    const std::string why = run.out.substr(subject.size());

    const ToolRun listing = runTool({"-l", "-t", path});
    EXPECT_EQ(listing.status, 1);
    EXPECT_EQ(listing.err, "");
    EXPECT_EQ(listing.out, path + ": 1 face\nclient: " + path + " face 0: " + why +
                               "face 0: (no family name); outlines of a web font, not charted\n");
}

}  // namespace
}  // namespace tovan::testing
