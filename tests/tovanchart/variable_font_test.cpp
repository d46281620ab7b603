// Variable fonts in the chart tool's run: without -n the job is the download of the file
// as it stands, exactly as for any TrueType font, after one line that notes the named
// instances; -n with a value the font lacks (or for a font that is not variable) is refused
// with one line and status 1 before the output is created or touched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fontjob.h"
#include "sfnt/tags.h"
#include "tovanchart/instance.h"
#include "tovanchart/preparation.h"

namespace tovan {
namespace {

using namespace testing;

// VARIABLE_FONTS_DIR has to be defined as a string literal by the build. The two paths below are
// built from fontsDir during static initialisation, which runs in order of definition within one
// source file, so fontsDir must stay above them.
const std::string fontsDir = VARIABLE_FONTS_DIR;
const std::string sansPath = fontsDir + "/VarTestSans.ttf";
const std::string cff2Path = fontsDir + "/VarTestCFF2.otf";

// The job of a run that downloads the file's own bytes: written in-process through the
// library and the chart code, as every TrueType run writes it.
std::string jobOfFileAsItStands(const std::string& path, const char* fontName, std::uint8_t block) {
    InProcessLibrary library;
    MemoryFont memory(toBytes(readFile(path)));
    FontInfo info{};
    // Registration comes first because the download calls below take the handle from info. The
    // checks here are EXPECT, as gtest's ASSERT macros cannot be used in a function that returns a
    // value; after a failure the helper still returns a job, and the caller's comparison runs on
    // it.
    EXPECT_TRUE(memory.registerFont(info));
    CapturedStream stream;
    beginChartSession(stream);
    EXPECT_TRUE(tovanttlib_DownloadHeader(stream, info.fontHandle, fontName));
    // A block is 256 consecutive codes: 0x4E gives 0x4E00 to 0x4EFF. The highest block, 0xFF, ends
    // at 65535, so the casts to 16 bits lose nothing.
    EXPECT_TRUE(tovanttlib_DownloadCharacter(stream, info.fontHandle, fontName, std::uint16_t(block * 256),
                                             std::uint16_t(block * 256 + 255)));
    // 590 is the mapping the tool reports for this font in its output, and block is passed as both
    // first and last, matching equal -a and -z options.
    drawCharts(stream, fontName, 590, block, block, false, false, false);
    endChartSession(stream);
    // The captured stream holds only what was written to it between the session's begin and end,
    // so the opening and the closing escape are put around it to match the whole file the tool
    // writes.
    return jobOpening + toString(stream.written()) + escape;
}

TEST(VariableFont, WithoutAnInstanceTheJobIsTheFilesOwnDownloadAfterOneNote) {
    ScratchDir dir;
    const std::string job = dir.file("chart.job");
    // Equal -a and -z keep the job to the one block that jobOfFileAsItStands builds for
    // comparison.
    const ToolRun run = runTool({"-o", job, "-f", "VarTest", "-t", sansPath, "-a", "0x4E", "-z", "0x4E"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, sansPath + ": variable font, 6 named instances; -n selects one\nfontHandle = 1\n" + sansPath +
                           " mapping = 590\n" + done);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readFile(job), jobOfFileAsItStands(sansPath, "VarTest", 0x4E));

    // -n 0 is the same job, without the note.
    const std::string zero = dir.file("zero.job");
    const ToolRun defaultOutlines = runTool({"-o", zero, "-f", "VarTest", "-t", sansPath, "-n", "0", "-a", "0x4E", "-z", "0x4E"});
    EXPECT_EQ(defaultOutlines.out, "fontHandle = 1\n" + sansPath + " mapping = 590\n" + done);
    // The first job has already been compared with the file's own download, so equality with it
    // carries that result over to -n 0.
    EXPECT_EQ(readFile(zero), readFile(job));

    // A named instance downloads other outlines.
    const std::string bold = dir.file("bold.job");
    EXPECT_EQ(runTool({"-o", bold, "-f", "VarTest", "-t", sansPath, "-n", "Bold", "-a", "0x4E", "-z", "0x4E"}).status, 0);
    // This shows only that the instance changed the job's bytes; which outlines were sent is not
    // checked here.
    EXPECT_NE(readFile(bold), readFile(job));
}

TEST(VariableFont, UnderStandardOutputTheNoteGoesToStandardError) {
    // With -o - the job itself takes standard output, so a message printed there would end up
    // among the job's bytes.
    const ToolRun run = runTool({"-o", "-", "-f", "VarTest", "-t", sansPath, "-n", "Black", "-a", "0", "-z", "0"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Only the start is compared; output shorter than the opening gives a nonzero result and fails
    // too.
    EXPECT_EQ(run.out.compare(0, jobOpening.size(), jobOpening), 0);
    // A find result of 0 means that the line comes first on standard error; whatever follows it is
    // left open.
    EXPECT_EQ(run.err.find(sansPath + ": instance Black of 6, converted for download, 7 glyphs\n"), 0u) << run.err;
}

TEST(VariableFont, InstancesTheFontLacksAreRefusedBeforeTheOutputIsTouched) {
    // The cases sit at the edges of what is accepted: 7 is one past the last of six instances, the
    // twenty-digit number is beyond 64 bits and must come back as typed, 'bold' differs from
    // 'Bold' only in case, and 74.5 is just under the axis minimum of 75. For the font that is not
    // variable even 0 is refused, though a variable font accepts it.
    const struct {
        std::string font;
        std::string instance;
        std::string line;  // FONT stands for the font file's name
    } cases[] = {
        {sansPath, "7", "client: FONT has 6 named instances; there is no instance 7\n"},
        {sansPath, "99999999999999999999", "client: FONT has 6 named instances; there is no instance 99999999999999999999\n"},
        {cff2Path, "Condensed Bold",
         "client: FONT has no instance named 'Condensed Bold'; its instances: Light, Regular, Bold, Black\n"},
        {sansPath, "bold", "client: FONT has no instance named 'bold'; its instances: Light, Regular, Bold, Black, "
                           "Condensed Light, Condensed Bold\n"},
        {sansPath, "wght=500,opsz=12", "client: FONT has no axis 'opsz'; its axes: wght, wdth\n"},
        {sansPath, "wdth=74.5", "client: FONT: axis wdth runs from 75 to 100, not 74.5\n"},
        {cff2Path, "wght=-1", "client: FONT: axis wght runs from 100 to 900, not -1\n"},
        {sansPath, "wght=6x0", "client: Option -n needs tag=value pairs apart by commas, as wght=650,wdth=80; not "
                               "'wght=6x0'\n"},
        {sansPath, "toolong=1", "client: Option -n needs tag=value pairs apart by commas, as wght=650,wdth=80; not "
                                "'toolong=1'\n"},
        {dejaVuSans, "1", "client: FONT is not a variable font; -n needs one\n"},
        {dejaVuSans, "0", "client: FONT is not a variable font; -n needs one\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instance);
        ScratchDir dir;
        const std::string fresh = dir.file("fresh.job");
        const ToolRun refused = runTool({"-o", fresh, "-f", "VarTest", "-t", c.font, "-n", c.instance});
        EXPECT_EQ(refused.status, 1);
        // The table is const, so the file name is filled into a copy.
        std::string line = c.line;
        // Only the first FONT is replaced, 4 being its length. Without the npos test, replace
        // would throw on a line that lacks the word.
        if (const std::size_t at = line.find("FONT"); at != std::string::npos) line.replace(at, 4, c.font);
        EXPECT_EQ(refused.err, line);
        EXPECT_EQ(refused.out, "");
        EXPECT_FALSE(std::filesystem::exists(fresh));

        const std::string existing = dir.file("existing.job");
        // Known contents show that a refused run neither truncates nor rewrites a file that is
        // already there.
        writeFile(existing, toBytes("an earlier job"));
        EXPECT_EQ(runTool({"-o", existing, "-f", "VarTest", "-t", c.font, "-n", c.instance}).status, 1);
        EXPECT_EQ(readFile(existing), "an earlier job");

        // Under -o - nothing reaches standard output.
        EXPECT_EQ(runTool({"-o", "-", "-f", "VarTest", "-t", c.font, "-n", c.instance}).out, "");
    }
}

TEST(VariableFont, InstanceOptionNeedsAValueAndAFontFile) {
    ScratchDir dir;
    const std::string job = dir.file("x.job");
    const ToolRun noFont = runTool({"-o", job, "-f", "Courier", "-n", "1"});
    EXPECT_EQ(noFont.status, 1);
    EXPECT_EQ(noFont.err, "client: Option -n needs a TrueType font file (-t)\n");
    // -n is the last argument, so no following word can be taken as its value.
    const ToolRun noValue = runTool({"-o", job, "-f", "VarTest", "-t", sansPath, "-n"});
    EXPECT_EQ(noValue.status, 1);
    EXPECT_EQ(noValue.err, "client: Option -n needs an instance: a number, a name or tag=value pairs\n");
    // Both runs were given the same path, so one check at the end covers them both.
    EXPECT_FALSE(std::filesystem::exists(job));
}

TEST(VariableFont, OnlyAFaceWhoseDirectoryListsFvarIsTakenForVariable) {
    ScratchDir dir;
    const Bytes sans = toBytes(readFile(sansPath));
    const std::string cut = dir.file("cut.ttf");
    // An sfnt header takes 12 bytes and each table record 16, so 40 bytes hold the header, one
    // whole record and 12 bytes of the second. The reader must answer false here rather than fail.
    writeFile(cut, Bytes(sans.begin(), sans.begin() + 40));  // the directory breaks off
    const std::string faces = dir.file("faces.ttc");
    writeFile(faces, twoFaceCollection().build());
    const struct {
        std::string path;
        std::uint32_t face;
        bool variable;
    } cases[] = {
        {sansPath, 0, true}, {cff2Path, 0, true}, {dejaVuSans, 0, false}, {cut, 0, false}, {faces, 1, false},
        {faces, 2, false},
    };
    // Plain font files are asked for face 0, the collection for faces 1 and 2.
    for (const auto& c : cases) {
        FontFile font(std::fopen(c.path.c_str(), "rb"));
        EXPECT_EQ(listsVariations(font, c.face), c.variable) << c.path << " face " << c.face;
    }
}

TEST(VariableFont, InstanceChoiceIsANumberANameOrALocation) {
    const auto number = parseInstanceChoice("12");
    // ASSERT stops the test here, since the lines below dereference the optional.
    ASSERT_TRUE(number);
    EXPECT_EQ(number->kind, InstanceChoice::Kind::number);
    EXPECT_EQ(number->number, 12u);
    const auto name = parseInstanceChoice("Condensed Light");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->kind, InstanceChoice::Kind::name);
    EXPECT_EQ(name->name, "Condensed Light");
    const auto location = parseInstanceChoice("wght=650,wdth=80.5,slnt=-10,ab=1");
    ASSERT_TRUE(location);
    EXPECT_EQ(location->kind, InstanceChoice::Kind::location);
    // The size is asserted before the entries are indexed; they keep the order in which the pairs
    // were typed.
    ASSERT_EQ(location->location.size(), 4u);
    EXPECT_EQ(location->location[0].tag, tableTag("wght"));
    EXPECT_EQ(location->location[0].value, 650);
    // 80.5 has an exact binary form, so plain equality is enough.
    EXPECT_EQ(location->location[1].value, 80.5);
    EXPECT_EQ(location->location[2].value, -10);
    EXPECT_EQ(location->location[3].tag, tableTag("ab  "));  // short tags are padded with spaces
    // Text without '=' is read as an instance name, so 'wght' alone is accepted and serves as the
    // contrast. The others contain '=' and must parse as pairs throughout: an empty tag, an empty
    // value, a trailing or doubled comma, an exponent, 'nan' and a bare minus sign each make the
    // whole choice invalid.
    for (const char* malformed : {"wght", "wght=", "=5", "wght=5,", "wght=5,,wdth=3", "wght=1e3", "wght=nan", "wght=-"}) {
        EXPECT_EQ(parseInstanceChoice(malformed).has_value(), std::string(malformed) == "wght") << malformed;
    }
}

}  // namespace
}  // namespace tovan
