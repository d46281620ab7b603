// tovandump run as a user runs it, on job files the chart tool wrote and on jobs with a
// downloaded font: its exit status, its console text line by line, and the font files
// it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dumpruns.h"
#include "fontjob.h"
#include "jobreader/jobreader.h"
#include "support/reemit.h"
#include "support/tool.h"

namespace tovan::testing {
namespace {

// Checks the job reader and then the tovandump program, on chart jobs and on jobs around a small
// built font. The first test only reads jobs and writes them again in-process; the others run the
// program and compare its status, streams and files with fixed text or with positions found by the
// library in the same bytes. The tests of broken jobs start from an intact one and change or cut
// it at a known place, so the expected offset can be worked out beforehand. The last tests vary
// the surroundings instead: closed descriptors, a full device and wrong command lines.
TEST(ChartJobs, EveryKindOfChartJobReadsBackAndWritesTheSameBytesAgain) {
    const std::vector<std::string> cases[] = {
        {"-f", "Courier"},
        {"-f", "Courier", "-4"},
        {"-f", "Mincho", "-m", "619", "-v", "-r", "-a", "0x30", "-z", "0x31"},
        {"-f", std::string(100, 'N'), "-4", "-a", "2", "-z", "9"},
    };
    for (const auto& args : cases) {
        ScratchDir dir;
        const Bytes job = fileBytes(chartJob(dir, args));
        const ReadResult read = readAllOperators(job);
        EXPECT_FALSE(read.error) << args.at(1) << ": " << describe(read.error);
        // The envelope has to be noticed while reading, since the bytes written again are compared
        // with the whole file, envelope included.
        EXPECT_TRUE(read.header.envelope);
        // The number of arguments tells the two Courier cases apart in a failure message: 2
        // against 3.
        EXPECT_EQ(reemit(read, ReadMode::job), job) << args.at(1) << " " << args.size();
    }
}

TEST(Tovandump, ListsOneLinePerOperatorAfterTheEnvelopeAndHeaderLine) {
    ScratchDir dir;
    const std::string job = chartJob(dir, {"-f", "Courier", "-a", "7", "-z", "7"});
    const ToolRun run = runDump({job});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const auto lines = linesOf(run.out);
    const std::string bytes = readFile(job);
    // The span views the string without copying it, so the file's bytes are kept in a variable
    // that outlives the reading.
    const ReadResult read = readAllOperators(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_FALSE(read.error);
    ASSERT_EQ(lines.size(), 3 + read.operators.size());
    // The next offset, 35, is the 9 bytes of the escape, the 25 characters of the language line
    // and 1 byte that ends it.
    EXPECT_EQ(lines[0], "        0  job-language escape, language switch line \"@QEM ENTER LANGUAGE=TOVAN\"");
    EXPECT_EQ(lines[1], "       35  stream header line 2;0, comment 43 bytes \"TOVAN character chart, tovanchart V2.0 job\\0\"");
    EXPECT_EQ(lines[2], "      101  0x41 beginSession  0x89 resolution=UInt16XY (600, 600)  0x86=UByte 0  0x8f=UByte 3");
    EXPECT_EQ(lines[3], "      117  0x48 op48  0x88=UByte 0  0x82=UByte 1");
    for (std::size_t i = 0; i < read.operators.size(); ++i) {
        // Exactly large enough for offsets of up to nine digits: 9 + 2 spaces + 4 characters of
        // code + the closing zero = 16. A longer offset would be cut by snprintf and the
        // comparison would lose its last characters.
        char offset[16];
        std::snprintf(offset, sizeof offset, "%9zu  0x%02x", read.operators[i].offset, read.operators[i].code);
        // Compares only the offset and code at the start of the line; the attributes are checked
        // by the fixed lines around this loop.
        EXPECT_EQ(lines[2 + i].substr(0, std::string(offset).size()), offset) << i;
    }
    EXPECT_NE(run.out.find("0xa0 drawBox  0x42 box=SInt16Box (893, 1186, 901, 5206)\n"), std::string::npos);
    EXPECT_NE(run.out.find("0x6f selectFont  0xa8 fontName=UByteArray[7] \"Courier\"  0xa6 fontSize=Real32 150  "
                           "0xaa mapping=UInt16 590\n"),
              std::string::npos);
    // endSession is a single byte, so the closing escape follows at 2546 + 1 = 2547.
    EXPECT_EQ(lines[lines.size() - 2], "     2546  0x42 endSession");
    EXPECT_EQ(lines.back(), "     2547  job-language escape");
}

TEST(Tovandump, LongArraysAreShortenedUnlessFullIsGiven) {
    ScratchDir dir;
    const std::string job = chartJob(dir, {"-f", "Courier", "-a", "0", "-z", "0"});
    const std::string thirty(30, ' ');
    // Sixteen values are printed before the dots, while the brackets still give the real length of
    // 30. That equals the bytes of the title checked below: 29 characters and its zero byte.
    const std::string shortened = "0xaf advances=UByteArray[30] (120, 120, 120, 120, 120, 120, 120, 120, 120, 120, 120, "
                                  "120, 120, 120, 120, 120, ...)\n";
    std::string full = "0xaf advances=UByteArray[30] (";
    for (int i = 0; i < 30; ++i) full += (i ? ", " : "") + std::string("120");
    full += ")\n";
    const ToolRun plain = runDump({job});
    EXPECT_NE(plain.out.find(shortened), std::string::npos);
    // Each form must also be missing from the other run; otherwise a listing that printed both
    // would pass.
    EXPECT_EQ(plain.out.find(full), std::string::npos);
    const ToolRun all = runDump({"--full", job});
    EXPECT_NE(all.out.find(full), std::string::npos);
    EXPECT_EQ(all.out.find(shortened), std::string::npos);
    // The title keeps its zero byte visible.
    EXPECT_NE(plain.out.find("0xab text=UByteArray[30] \"Mapping 590, Block   0 (0x00)\\0\""), std::string::npos);
}

TEST(Tovandump, SummaryCountsPagesAndOperatorsOfTheDefaultJob) {
    ScratchDir dir;
    const std::string job = chartJob(dir, {"-f", "Courier"});
    const ToolRun run = runDump({"--summary", job});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const auto lines = linesOf(run.out);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "job: " + std::to_string(readFile(job).size()) + " bytes, stream header 2;0, in a job-language envelope");
    EXPECT_EQ(lines[1], "pages: 256");
    // 256 pages x 116 operators = 29696, and the 4 around them make 29700.
    EXPECT_EQ(lines[2], "operators: 29700");  // 116 on each page and 4 around them
    // 36 boxes on each of the 256 pages.
    EXPECT_EQ(lines[3], "  0xa0 drawBox                        9216");
    EXPECT_NE(run.out.find("  0x41 beginSession                      1\n"), std::string::npos);
    EXPECT_EQ(lines.back(), "fonts: 0");
}

TEST(Tovandump, AMalformedJobPrintsWhatWasReadThenTheOffsetAndFaultWithStatusOne) {
    ScratchDir dir;
    const std::string job = chartJob(dir, {"-f", "Courier", "-a", "0", "-z", "0"});
    const std::string bytes = readFile(job);
    const ToolRun whole = runDump({job});
    const auto wholeLines = linesOf(whole.out);
    // In the first case the tag at 242 takes one byte, which leaves bytes 243 to 249, 7 of the 8
    // that the value needs. The second replaces one byte and keeps the length, so everything
    // before offset 135 stays as it was. The third removes just the 9 bytes of the closing escape,
    // so the fault lies at the new end of the job, 2547.
    const struct {
        const char* name;
        std::string bytes;
        std::string fault;
        std::size_t linesBefore;
    } cases[] = {
        {"cut inside a box", bytes.substr(0, 250),
         "offset 242: token cut off by the end of the job (found 7 bytes before the end); expected 8 bytes of value "
         "after the tag 0xE3",
         11},
        {"undefined operator", bytes.substr(0, 135) + '\x45' + bytes.substr(136),
         "offset 135: undefined operator code (found 0x45); expected an operator code of the validity table", 5},
        {"no closing escape", bytes.substr(0, bytes.size() - 9),
         "offset 2547: job without its closing escape (found the end of the job); expected the closing job-language escape ESC %-12345X",
         wholeLines.size() - 1},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file("broken.job");
        writeFile(path, Bytes(c.bytes.begin(), c.bytes.end()));
        const ToolRun run = runDump({path});
        EXPECT_EQ(run.status, 1) << c.name;
        const auto lines = linesOf(run.out);
        // The fault is the one line added after the readable part. The count is fatal because the
        // loop below indexes both lists up to linesBefore.
        ASSERT_EQ(lines.size(), c.linesBefore + 1) << c.name << "\n" << run.out;
        // What stood before the damage must be listed exactly as in the intact job.
        for (std::size_t i = 0; i < c.linesBefore; ++i) EXPECT_EQ(lines[i], wholeLines[i]) << c.name;
        EXPECT_EQ(lines.back(), c.fault) << c.name;
        const ToolRun summary = runDump({"--summary", path});
        EXPECT_EQ(summary.status, 1) << c.name;
        EXPECT_EQ(linesOf(summary.out).back(), c.fault) << c.name;
    }
}

TEST(Tovandump, ReadsStandardInputAsItReadsAFile) {
    ScratchDir dir;
    const std::string job = chartJob(dir, {"-f", "Courier", "-a", "3", "-z", "4", "-4"});
    const ToolRun fromFile = runDump({job});
    // The second argument is the file that the run gets as standard input; "-" makes tovandump
    // read it. Equal output also means that the listing does not depend on how the job was named.
    const ToolRun fromInput = runDump({"-"}, job);
    EXPECT_EQ(fromInput.status, 0);
    EXPECT_EQ(fromInput.out, fromFile.out);
}

TEST(Tovandump, ABrokenFontHeaderIsShownAtItsByteAndNoFontIsWritten) {
    ScratchDir dir;
    Bytes bytes = fontJob(outlineFont(false).build());
    // The descriptor is the first piece; its byte 4 (always 1) becomes 2.
    const ReadResult read = readAllOperators(bytes);
    ASSERT_FALSE(read.error);
    std::size_t descriptorAt = 0;
    for (const Operator& op : read.operators) {
        if (op.code == fontHeaderDataCode) {
            // The data is the last part of the operator, so its length taken from the operator's
            // end gives the position of its first byte in the job. The search stops at the first
            // match because later pieces of the header use the same operator code.
            descriptorAt = op.end() - op.data.size();
            break;
        }
    }
    bytes.at(descriptorAt + 4) = 2;
    const std::string job = dir.file("broken-font.job");
    writeFile(job, bytes);
    const std::string fault = "offset " + std::to_string(descriptorAt + 4) +
                              ": malformed font header (found 0x0002); expected 1 in descriptor byte 4";

    const ToolRun listing = runDump({job});
    EXPECT_EQ(listing.status, 1);
    // The fault is printed after endFontHeader, although its offset points back into the first
    // piece: a header comes in several pieces and is judged here once it is closed.
    EXPECT_NE(listing.out.find("0x51 endFontHeader\n! " + fault + "\n"), std::string::npos) << listing.out;
    EXPECT_NE(listing.out.find("0x42 endSession\n"), std::string::npos);  // the listing goes on
    const ToolRun summary = runDump({"--summary", job});
    EXPECT_EQ(summary.status, 1);
    EXPECT_EQ(linesOf(summary.out).back(), fault);
    const ToolRun fonts = runDump({"--fonts", dir.file("fonts"), job});
    EXPECT_EQ(fonts.status, 1);
    // The fault is the whole output, so no "wrote" line may come with it.
    EXPECT_EQ(fonts.out, fault + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("fonts") + "/Sample.ttf"));
}

TEST(Tovandump, TheFirstBrokenCharacterRecordIsShownAtItsByteInEveryView) {
    ScratchDir dir;
    const Bytes good = fontJob(outlineFont(false).build());
    // Where the records of 'A' (a square, one contour) and 'C' (a composite) stand.
    const ReadResult read = readAllOperators(good);
    ASSERT_FALSE(read.error);
    std::size_t aRecord = 0, aLengthValue = 0, aData = 0, cRecord = 0;
    for (const Operator& op : read.operators) {
        CharacterData character;
        JobError error;
        // Operators other than character data are passed over before characterDataOf is tried,
        // since the test stops at the first condition that holds.
        if (op.code != characterDataCode || !characterDataOf(op, character, error)) continue;
        if (character.code == 'A') {
            aRecord = character.jobOffset;
            // Position of the record length attribute's value, needed to change the declared
            // length without touching the record itself.
            aLengthValue = op.find(recordLengthId)->offset;
            aData = op.dataOffset;
        }
        if (character.code == 'C') cRecord = character.jobOffset;
    }
    // Zero means that the record was not found; it cannot be a real position, because the job
    // starts with other operators.
    ASSERT_NE(aRecord, 0u);
    ASSERT_NE(cRecord, 0u);
    const std::string kind = "malformed character record";
    // Each case damages the good job in one way. The outline starts at record byte 10, so byte 11
    // is the low half of its contour count; after the 8 bytes of the bounding box the contour ends
    // start at byte 20, where the fault is expected. Raising the length value's low byte by one
    // declares 45 bytes while 44 follow. With two records broken, the one of 'A' is reported
    // because it comes first in the job.
    const struct {
        const char* name;
        // A std::function, because every lambda has a type of its own and they share one array
        // here.
        std::function<void(Bytes&)> breakIt;
        std::string fault;
    } cases[] = {
        {"record class", [&](Bytes& b) { b.at(aRecord + 1) = 3; },
         "offset " + std::to_string(aRecord + 1) + ": " + kind + " (found 3); expected record class 1 or 2"},
        {"more contours than the outline holds", [&](Bytes& b) { b.at(aRecord + 11) = 100; },
         "offset " + std::to_string(aRecord + 20) + ": " + kind + "; expected the ends of 100 contours"},
        {"record length attribute", [&](Bytes& b) { b.at(aLengthValue + 1) += 1; },
         "offset " + std::to_string(aData) + ": " + kind + " (found 44 bytes); expected a record of the 45 bytes that "
         "0xa3 declares"},
        {"two records broken", [&](Bytes& b) { b.at(aRecord) = 0, b.at(cRecord + 1) = 3; },
         "offset " + std::to_string(aRecord) + ": " + kind + " (found 0); expected 1 in record byte 0"},
    };
    const std::string intact = dir.file("intact.job");
    writeFile(intact, good);
    const auto intactLines = linesOf(runDump({"--summary", intact}).out);
    ASSERT_GE(intactLines.size(), 3u);
    for (const auto& c : cases) {
        // A fresh copy for each case, so that the damage of one does not carry over into the next.
        Bytes bytes = good;
        c.breakIt(bytes);
        const std::string job = dir.file("broken-record.job");
        writeFile(job, bytes);

        const ToolRun summary = runDump({"--summary", job});
        EXPECT_EQ(summary.status, 1) << c.name;
        EXPECT_EQ(summary.err, "") << c.name;
        const auto lines = linesOf(summary.out);
        ASSERT_GE(lines.size(), 3u) << c.name;
        EXPECT_EQ(lines[2], intactLines[2]) << c.name;  // every operator is still counted
        EXPECT_EQ(lines.back(), c.fault) << c.name << "\n" << summary.out;

        const ToolRun listing = runDump({job});
        EXPECT_EQ(listing.status, 1) << c.name;
        // The line break before the mark makes sure that the fault stands on a line of its own.
        EXPECT_NE(listing.out.find("\n! " + c.fault + "\n"), std::string::npos) << c.name << "\n" << listing.out;

        const ToolRun fonts = runDump({"--fonts", dir.file("fonts"), job});
        EXPECT_EQ(fonts.status, 1) << c.name;
        EXPECT_EQ(fonts.out, c.fault + "\n") << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir.file("fonts") + "/Sample.ttf")) << c.name;
    }
}

// A descriptor closed when the tool starts is opened on /dev/null, so that no file of the
// run takes its number and the console lines: the listing and the fonts written are byte for
// byte those of the run with every descriptor open.
TEST(Tovandump, ClosedStandardDescriptorsLeaveTheListingAndTheFontsAsTheyAre) {
    ScratchDir dir;
    const std::string job = dir.file("font.job");
    writeFile(job, fontJob(outlineFont(false).build()));
    const std::string fonts = dir.file("fonts");
    const struct {
        const char* what;
        std::vector<std::string> args;
        RunStart closed;
    } cases[] = {
        {"listing, standard error closed", {job}, closedDescriptors({STDERR_FILENO})},
        {"listing from standard input, standard error closed", {"-"}, closedDescriptors({STDERR_FILENO})},
        {"summary, standard error closed", {"--summary", job}, closedDescriptors({STDERR_FILENO})},
        {"fonts from standard input, standard error closed", {"--fonts", fonts, "-"}, closedDescriptors({STDERR_FILENO})},
        {"fonts, standard output and error closed", {"--fonts", fonts, job}, closedDescriptors({STDOUT_FILENO, STDERR_FILENO})},
    };
    for (const auto& c : cases) {
        // The folder is emptied before both runs. If the first run's font were left in place, the
        // closed run would pass without having written anything.
        std::filesystem::remove_all(fonts);
        // Run with every descriptor open to get the reference. The job is always offered as
        // standard input, but only the cases with "-" read it.
        const ToolRun open = runDump(c.args, job);
        ASSERT_EQ(open.status, 0) << c.what << ": " << open.err;
        const std::string font = readFile(fonts + "/Sample.ttf");
        // Only the --fonts cases may leave a font. For the others readFile gives an empty string,
        // and the comparison after the closed run then checks that there is still none.
        EXPECT_EQ(font.empty(), c.args[0] != "--fonts") << c.what;
        std::filesystem::remove_all(fonts);
        const ToolRun closed = runDump(c.args, job, c.closed);
        EXPECT_EQ(closed.status, 0) << c.what;
        // With standard output closed there is no text to compare, so that case rests on the
        // status and the font file. It can succeed because --fonts delivers files, unlike the
        // listing and the summary in the next test.
        if (!c.closed.outputClosed) {
            EXPECT_EQ(closed.out, open.out) << c.what;
        }
        EXPECT_EQ(readFile(fonts + "/Sample.ttf"), font) << c.what;
    }
}

// The listing and the summary are written to standard output: closed, or unable to take
// them, it fails the run with a line that says so; so does a job for standard input closed.
TEST(Tovandump, AListingWithNowhereToGoOrAJobWithNowhereToComeFromFails) {
    ScratchDir dir;
    const std::string job = chartJob(dir, {"-f", "Courier", "-a", "0", "-z", "0"});
    // The job is offered as standard input in each case, so in the last one the closed descriptor,
    // not a missing job, is what fails the run.
    const struct {
        std::vector<std::string> args;
        RunStart closed;
        std::string err;
    } cases[] = {
        {{job}, closedDescriptors({STDOUT_FILENO}), "tovandump: standard output is closed; there is nowhere to write the listing\n"},
        {{"--summary", "-"}, closedDescriptors({STDOUT_FILENO}), "tovandump: standard output is closed; there is nowhere to write the summary\n"},
        {{"-"}, closedDescriptors({STDIN_FILENO}), "tovandump: standard input is closed; there is no job to read\n"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runDump(c.args, job, c.closed);
        EXPECT_EQ(run.status, 1) << c.err;
        EXPECT_EQ(run.err, c.err);
    }
    // A device that is always full: the listing's bytes are refused as they are written.
    for (const char* mode : {"--full", "--summary"}) {
        // Started through runProgram so that standard output can be directed to /dev/full, which
        // accepts being opened but fails each write for lack of space.
        const ToolRun full = runProgram(TOVANDUMP_PATH, "tovandump", {mode, job}, "/dev/null", "/dev/full");
        EXPECT_EQ(full.status, 1) << mode;
        EXPECT_EQ(full.err, "tovandump: cannot write standard output: No space left on device\n") << mode;
    }
}

TEST(Tovandump, RefusesACommandLineItCannotRunWithItsUsage) {
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{}, "tovandump: no job given\n"},
        {{"--bogus", "x.job"}, "tovandump: unknown option --bogus\n"},
        {{"--fonts"}, "tovandump: --fonts needs a folder\n"},
        {{"--summary", "--fonts", "d", "x.job"}, "tovandump: --summary and --fonts cannot be given together\n"},
        {{"a.job", "b.job"}, "tovandump: only one job can be read\n"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runDump(c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        // Only the start is compared, since the usage text follows the message.
        EXPECT_EQ(run.err.substr(0, c.message.size()), c.message);
        EXPECT_NE(run.err.find("usage: tovandump"), std::string::npos);
    }
    const ToolRun missing = runDump({"/nonexistent/job"});
    EXPECT_EQ(missing.status, 1);
    // Compared whole: a job that cannot be opened gets this one line without the usage, because
    // the command line itself was valid.
    EXPECT_EQ(missing.err, "tovandump: cannot open /nonexistent/job: No such file or directory\n");
    for (const char* asked : {"-h", "--help"}) {
        // The test creates no x.job; the help has to be given without trying to open it.
        const ToolRun help = runDump({asked, "x.job"});
        EXPECT_EQ(help.status, 0) << asked;
        EXPECT_EQ(help.out.substr(0, 16), "usage: tovandump") << asked;
        EXPECT_EQ(help.err, "") << asked;
    }
    // The version of the project; it stops the run as the help does.
    const ToolRun version = runDump({"--version", "/nonexistent/job"});
    EXPECT_EQ(version.status, 0);
    // TOVAN_VERSION is a string literal joined to its neighbours at compile time, so the expected
    // text follows the version of the build.
    EXPECT_EQ(version.out, "tovandump V" TOVAN_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

}  // namespace
}  // namespace tovan::testing
