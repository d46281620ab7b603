// Files with PostScript outlines are told from TrueType ones by their own directory: a
// single font of sfnt version 'OTTO', a TrueType-versioned font that lists a CFF table, a
// collection whose chosen face has either. The run converts them where the converter is built,
// and otherwise stops with the line that names the package it needs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "fontjob.h"
#include "support/tool.h"
#include "support/type1font.h"
#include "truetype/sfntbuilder.h"

namespace tovan {
namespace {

using namespace testing;

// A font that says it has PostScript outlines and has nothing else a reader needs.
Bytes postScriptFont(std::uint32_t version) {
    SfntBuilder font;
    font.version = version;
    font.set("CFF ", Bytes(8, 0));
    return font.build();
}

Bytes otto() { return postScriptFont(0x4F54544F); }

// A collection of two faces, the second being `face`.
Bytes collectionOf(const Bytes& first, const Bytes& face) {
    Bytes file{'t', 't', 'c', 'f', 0, 1, 0, 0};
    put32(file, 2);
    put32(file, 20);
    put32(file, static_cast<std::uint32_t>(20 + first.size()));
    const auto relocated = [](Bytes sfnt, std::uint32_t by) {
        // Table offsets in a collection count from the start of the file.
        const std::uint16_t tables = peek16(sfnt.data(), 4);
        for (std::uint16_t i = 0; i < tables; ++i) {
            const std::size_t at = 12 + 16u * i + 8;
            poke32(sfnt, at, (std::uint32_t(peek16(sfnt.data(), at)) << 16 | peek16(sfnt.data(), at + 2)) + by);
        }
        return sfnt;
    };
    const Bytes a = relocated(first, 20);
    const Bytes b = relocated(face, static_cast<std::uint32_t>(20 + first.size()));
    file.insert(file.end(), a.begin(), a.end());
    file.insert(file.end(), b.begin(), b.end());
    return file;
}

// The refusal of a face with PostScript outlines: FreeType cannot open these files' faces,
// or the build has no converter.
std::string refusalOf(const std::string& font) {
#ifdef TOVAN_CONVERTS_POSTSCRIPT
    return "client: " + font + " is not a font face FreeType can open\n";
#else
    return "client: " + font + " has PostScript outlines; converting them needs FreeType (Debian package libfreetype-dev)\n";
#endif
}

TEST(PostScriptFont, EachKindOfFileWithPostScriptOutlinesGoesToTheConversion) {
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"otto.otf", otto()},
        {"cff.ttf", postScriptFont(0x00010000)},
        {"otto-first.ttc", collectionOf(otto(), minimalFont().build())},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        const std::string font = dir.file(c.name);
        writeFile(font, c.file);
        const ToolRun run = runTool({"-o", dir.file("job"), "-f", "F", "-t", font});
        EXPECT_EQ(run.status, 1) << c.name;
        // These files are no fonts FreeType would open; what matters is that the
        // conversion, not the registration, refused them.
        EXPECT_EQ(run.out, refusalOf(font)) << c.name;
        EXPECT_EQ(run.err, "") << c.name;
        EXPECT_EQ(readFile(dir.file("job")), "") << c.name;
    }
}

TEST(PostScriptFont, TheChosenFaceOfACollectionAloneDecidesTheConversion) {
    ScratchDir dir;
    const std::string font = dir.file("ttf-first.ttc");
    writeFile(font, collectionOf(minimalFont().build(), otto()));

    const ToolRun trueType = runTool({"-o", dir.file("job"), "-f", "F", "-t", font});
    EXPECT_EQ(trueType.status, 0) << trueType.out;
    EXPECT_EQ(trueType.out.rfind("fontHandle = 1\n", 0), 0u) << trueType.out;

    const ToolRun postScript = runTool({"-o", dir.file("job"), "-f", "F", "-t", font, "-i", "1"});
    EXPECT_EQ(postScript.status, 1);
    EXPECT_EQ(postScript.out, refusalOf(font));
}

Type1Font boxType1() {
    Type1Font font;
    font.glyphs = {{"A", 'A', 600, 50, 0, 500, 700}};
    return font;
}

// The metrics file a Type 1 font is read with is kept off the output as the font is,
// whatever names the output: the file's own name, another link to it, standard output
// appended to it.
TEST(PostScriptFont, AnOutputThatIsTheMetricsFileOfAType1FontIsRefusedAndTheFileKept) {
    ScratchDir dir;
    const std::string font = dir.file("font.pfa");
    const std::string metrics = dir.file("font.afm");
    boxType1().write(font);
    const std::string metricsText = "StartFontMetrics 2.0\nFontName TestType\nEndFontMetrics\n";
    writeFile(metrics, toBytes(metricsText));
    const std::string link = dir.file("link.afm");
    ASSERT_EQ(::link(metrics.c_str(), link.c_str()), 0);
    for (const std::string& output : {metrics, link}) {
        const ToolRun run = runTool({"-o", output, "-f", "T", "-t", font});
        EXPECT_EQ(run.status, 1) << output;
        EXPECT_EQ(run.err, "client: " + output + " is the metrics file " + metrics + "; it would be overwritten\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(readFile(metrics), metricsText) << output;
    }
    const ToolRun appended = runTool({"-o", "-", "-f", "T", "-t", font}, metrics);
    EXPECT_EQ(appended.status, 1);
    EXPECT_EQ(appended.err, "client: - is the metrics file " + metrics + "; it would be overwritten\n");
    EXPECT_EQ(readFile(metrics), metricsText);
}

#ifdef TOVAN_CONVERTS_POSTSCRIPT
// A font matrix of 0.125 gives an em of 8 units, which no TrueType head holds: the run
// stops before the output is created, rather than ending "DONE" with a font no reader opens.
TEST(PostScriptFont, AType1FontWithAnEmTrueTypeCannotHoldIsRefusedBeforeTheOutput) {
    ScratchDir dir;
    const std::string font = dir.file("small.pfa");
    Type1Font source = boxType1();
    source.fontMatrix = "0.125 0 0 0.125 0 0";
    source.write(font);
    const ToolRun run = runTool({"-o", dir.file("job"), "-f", "T", "-t", font});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "client: " + font + " has an em outside the 16 to 16384 units of a TrueType font\n");
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(std::filesystem::exists(dir.file("job")));
}
#endif

}  // namespace
}  // namespace tovan
