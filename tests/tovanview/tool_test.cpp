// tovanview run as a user runs it: its exit status and console text, the files it writes
// and their names, refused command lines, and jobs that are broken or draw what it does not.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "jobreader/jobreader.h"
#include "pixels.h"
#include "viewruns.h"

namespace tovan::testing {
namespace {

constexpr const char* dejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<std::string> filesIn(const ScratchDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
    std::ranges::sort(names);
    return names;
}

TEST(Png, PagesAreWrittenUnderTheirPageNumbers) {
    const struct {
        std::vector<std::string> options;
        std::vector<std::string> files;
        const char* out;
    } cases[] = {
        {{"-o", "page-%03d.png"}, {"page-001.png", "page-002.png", "page-003.png"}, "3 of 3 pages drawn into page-001.png to page-003.png\n"},
        {{"-o", "p%d.png", "--pages", "2-"}, {"p2.png", "p3.png"}, "2 of 3 pages drawn into p2.png to p3.png\n"},
        {{"-o", "%%_%4d.png", "--pages", "3"}, {"%_   3.png"}, "1 of 3 pages drawn into %_   3.png\n"},
        {{"-o", "only.png", "--pages", "2"}, {"only.png"}, "1 of 3 pages drawn into only.png\n"},
        {{"-o", "P.PNG", "--dpi", "30", "--pages=1"}, {"P.PNG"}, "1 of 3 pages drawn into P.PNG\n"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        const std::string job = chartJob(dir, {"-f", "Courier", "-a", "0", "-z", "2"});
        std::filesystem::create_directory(dir.file("out"));
        std::vector<std::string> args{job};
        for (const std::string& option : c.options) args.push_back(option.ends_with(".png") || option.ends_with(".PNG") ? dir.file("out/" + option) : option);
        const ToolRun run = runView(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        std::string out = c.out;
        for (const std::string& name : c.files) {
            const std::size_t at = out.find(name);
            if (at != std::string::npos) out.replace(at, name.size(), dir.file("out/" + name));
        }
        EXPECT_EQ(run.out, out);
        std::vector<std::string> written;
        for (const auto& entry : std::filesystem::directory_iterator(dir.file("out"))) written.push_back(entry.path().filename());
        std::ranges::sort(written);
        EXPECT_EQ(written, c.files);
    }
    // The size follows the resolution.
    ScratchDir dir;
    const std::string job = chartJob(dir, {"-f", "Courier", "-a", "0", "-z", "0"});
    ASSERT_EQ(runView({job, "-o", dir.file("a4.png"), "--dpi", "72", "--paper", "a4"}).status, 0);
    const PageImage a4(dir.file("a4.png"));
    EXPECT_EQ(a4.width(), 595);
    EXPECT_EQ(a4.height(), 842);
}

TEST(Png, ANameWithoutAPageNumberTakesOnlyOnePage) {
    ScratchDir dir;
    const std::string job = chartJob(dir, {"-f", "Courier", "-a", "0", "-z", "2"});
    const ToolRun run = runView({job, "-o", dir.file("chart.png")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "1 page drawn into " + dir.file("chart.png") + "\n");
    EXPECT_EQ(run.err, "tovanview: page 2 needs a name of its own: " + dir.file("chart.png") +
                           " holds no page number (as page-%03d.png), or choose one page with --pages\n");
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"chart.job", "chart.png"}));
}

TEST(CommandLine, RefusesWhatItCannotRunWithItsUsageAndWritesNothing) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"-o", "x.pdf"}, "no job given"},
        {{"JOB"}, "no output given (-o charts.pdf or -o page-%03d.png)"},
        {{"JOB", "-o"}, "-o needs a value"},
        {{"JOB", "-o", "x.ps"}, "the output name must end in .pdf or .png"},
        {{"JOB", "-o", "p-%s.png"}, "the output name can hold one page number such as %d or %03d (width up to 10), not \"%s\""},
        {{"JOB", "-o", "p-%n.png"}, "the output name can hold one page number such as %d or %03d (width up to 10), not \"%n\""},
        {{"JOB", "-o", "p-%-3d.png"}, "the output name can hold one page number such as %d or %03d (width up to 10), not \"%-\""},
        {{"JOB", "-o", "p-%1$d.png"}, "the output name can hold one page number such as %d or %03d (width up to 10), not \"%1$\""},
        {{"JOB", "-o", "p-%.3d.png"}, "the output name can hold one page number such as %d or %03d (width up to 10), not \"%.\""},
        {{"JOB", "-o", "p-%ld.png"}, "the output name can hold one page number such as %d or %03d (width up to 10), not \"%l\""},
        {{"JOB", "-o", "p-%99d.png"}, "the output name can hold one page number such as %d or %03d (width up to 10), not \"%99d\""},
        {{"JOB", "-o", "p-%d-%d.png"}, "the output name holds more than one page number"},
        {{"JOB", "-o", "p-%.png"}, "the output name can hold one page number such as %d or %03d (width up to 10), not \"%.\""},
        {{"JOB", "-o", "p.png", "--dpi", "9"}, "--dpi takes a number from 10 to 600, not \"9\""},
        {{"JOB", "-o", "p.png", "--dpi", "601"}, "--dpi takes a number from 10 to 600, not \"601\""},
        {{"JOB", "-o", "p.png", "--dpi", "+150"}, "--dpi takes a number from 10 to 600, not \"+150\""},
        {{"JOB", "-o", "p.png", "--dpi", "99999999999999999999"}, "--dpi takes a number from 10 to 600, not \"99999999999999999999\""},
        {{"JOB", "-o", "x.pdf", "--pages", "0"}, "--pages takes a page or a range of pages counted from 1 (7, 3-7 or 3-), not \"0\""},
        {{"JOB", "-o", "x.pdf", "--pages", "7-3"}, "--pages takes a page or a range of pages counted from 1 (7, 3-7 or 3-), not \"7-3\""},
        {{"JOB", "-o", "x.pdf", "--pages", "-3"}, "--pages takes a page or a range of pages counted from 1 (7, 3-7 or 3-), not \"-3\""},
        {{"JOB", "-o", "x.pdf", "--pages", "1,2"}, "--pages takes a page or a range of pages counted from 1 (7, 3-7 or 3-), not \"1,2\""},
        {{"JOB", "-o", "x.pdf", "--paper", "legal"}, "--paper takes letter or a4, not \"legal\""},
        {{"JOB", "-o", "x.pdf", "--color"}, "unknown option --color"},
        {{"JOB", "-o", "x.png", "--smooth=yes"}, "unknown option --smooth=yes"},
        {{"JOB", "OTHER", "-o", "x.pdf"}, "only one job can be drawn"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        std::vector<std::string> args;
        for (const std::string& a : c.args) {
            args.push_back(a == "JOB" || a == "OTHER" ? dir.file(a) : a.ends_with(".png") || a.ends_with(".pdf") || a.ends_with(".ps") ? dir.file(a) : a);
        }
        const ToolRun run = runView(args);
        EXPECT_EQ(run.status, 1) << c.message;
        EXPECT_EQ(run.out, "") << c.message;
        const auto lines = linesOf(run.err);
        ASSERT_FALSE(lines.empty()) << c.message;
        EXPECT_EQ(lines[0], std::string("tovanview: ") + c.message);
        EXPECT_NE(run.err.find("usage: tovanview JOB -o OUTPUT"), std::string::npos);
        EXPECT_TRUE(filesIn(dir).empty()) << c.message;
    }
    for (const char* asked : {"-h", "--help"}) {
        const ToolRun help = runView({asked, "x.job"});
        EXPECT_EQ(help.status, 0) << asked;
        EXPECT_EQ(help.out.substr(0, 30), "usage: tovanview JOB -o OUTPUT") << asked;
        EXPECT_EQ(help.err, "") << asked;
    }
    // The version of the project; it stops the run as the help does.
    const ToolRun version = runView({"--version", "/nonexistent/job", "-o", "x.png"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tovanview V" TOVAN_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

TEST(Jobs, WhatIsNotDrawnIsNamedOnceAndThePagesAreDrawnAllTheSame) {
    ScratchDir dir;
    // Vertical rotation is written before the rows of every chart.
    const std::string job = chartJob(dir, {"-f", "Courier", "-r", "-a", "0", "-z", "3"});
    const ToolRun run = runView({job, "-o", dir.file("charts.pdf")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "tovanview: 0x56 setVerticalRotation is not drawn\n");
    EXPECT_EQ(run.out, "4 of 4 pages drawn into " + dir.file("charts.pdf") + "\n");
}

TEST(Jobs, AResidentFontWithAMappingItCannotReadIsNamedOnce) {
    ScratchDir dir;
    const std::string job = chartJob(dir, {"-f", "Mincho", "-m", "619", "-a", "0", "-z", "1"});
    const ToolRun run = runView({job, "-o", dir.file("charts.pdf")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "tovanview: codes of mapping 619 in the resident font \"Mincho\" are not drawn\n");
}

TEST(Jobs, AMalformedJobKeepsThePagesDrawnBeforeTheFaultAndNamesItsOffset) {
    ScratchDir dir;
    const std::string job = chartJob(dir, {"-f", "DejaVu", "-t", dejaVuSans, "-a", "0", "-z", "3"});
    const std::string bytes = readFile(job);
    const ReadResult read = readAllOperators(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_FALSE(read.error);
    // Cut in the middle of the third page's first box.
    std::size_t pages = 0, cut = 0;
    for (const Operator& op : read.operators) {
        pages += op.code == 0x43 ? 1 : 0;
        if (pages == 3 && op.code == 0xa0) {
            cut = op.offset + 5;
            break;
        }
    }
    ASSERT_NE(cut, 0u);
    const std::string shortJob = dir.file("short.job");
    writeFile(shortJob, Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
    const JobError expected = readAllOperators(fileBytes(shortJob)).error;
    ASSERT_TRUE(expected);

    const ToolRun run = runView({shortJob, "-o", dir.file("page-%d.png")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tovanview: " + describe(expected) + "\n");
    EXPECT_EQ(run.out, "3 pages drawn into " + dir.file("page-1.png") + " to " + dir.file("page-3.png") + "\n");
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"chart.job", "page-1.png", "page-2.png", "page-3.png", "short.job"}));
    // The page under way is kept as far as it was drawn: its font label, before the grid.
    const PageImage third(dir.file("page-3.png"));
    const ChartPlace place;
    EXPECT_GT(third.inkCount(place.box(533, 900, 3413, 1100)), 200);
    EXPECT_EQ(third.inkCount(place.box(500, 1150, 4400, 5600)), 0);
}

TEST(Jobs, FilesThatAreNoJobEndInOneLineAndStatusOne) {
    ScratchDir dir;
    writeFile(dir.file("garbage.job"), Bytes{0x1b, 'x', 0xC6, 0x00});
    writeFile(dir.file("empty.job"), Bytes{});
    const struct {
        std::string job;
        std::string message;
    } cases[] = {
        {dir.file("garbage.job"), describe(readAllOperators(Bytes{0x1b, 'x', 0xC6, 0x00}).error)},
        {dir.file("empty.job"), describe(readAllOperators(Bytes{}).error)},
        {dir.file("missing.job"), "cannot open " + dir.file("missing.job") + ": No such file or directory"},
        {dir.path().string(), "cannot read " + dir.path().string() + ": not a file"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runView({c.job, "-o", dir.file("x.pdf")});
        EXPECT_EQ(run.status, 1) << c.job;
        EXPECT_EQ(run.err, "tovanview: " + c.message + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(std::filesystem::exists(dir.file("x.pdf"))) << c.job;
    }
}

TEST(Jobs, AJobWithoutThePagesAskedForDrawsNothing) {
    ScratchDir dir;
    const std::string job = chartJob(dir, {"-f", "Courier", "-a", "0", "-z", "1"});
    const ToolRun run = runView({job, "-o", dir.file("x.pdf"), "--pages", "3-9"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tovanview: no page to draw: --pages 3-9 selects none of the job's 2 pages\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.pdf")));
}

TEST(Jobs, StandardInputIsReadAsAFileIs) {
    ScratchDir dir;
    const std::string job = chartJob(dir, {"-f", "Courier", "-a", "0", "-z", "1"});
    const ToolRun run = runView({"-", "-o", dir.file("x.pdf")}, job);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "2 of 2 pages drawn into " + dir.file("x.pdf") + "\n");
}

TEST(Jobs, AnOutputThatCannotBeWrittenIsNamed) {
    ScratchDir dir;
    const std::string job = chartJob(dir, {"-f", "Courier", "-a", "0", "-z", "0"});
    const struct {
        std::string output;
        std::string message;
    } cases[] = {
        {dir.file("no/such/folder/x.pdf"), "cannot write " + dir.file("no/such/folder/x.pdf") + ": error while writing to output stream"},
        {dir.file("no/such/folder/x-%d.png"), "cannot write " + dir.file("no/such/folder/x-1.png") + ": error while writing to output stream"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runView({job, "-o", c.output});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "tovanview: " + c.message + "\n");
    }
    // A job whose own name the output would take is left as it is.
    for (const char* name : {"job.pdf", "job-1.png"}) {
        ScratchDir other;
        const std::string named = other.file(name);
        std::filesystem::copy_file(job, named);
        const ToolRun run = runView({named, "-o", other.file(std::string(name) == "job.pdf" ? "job.pdf" : "job-%d.png")});
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_EQ(run.err, "tovanview: cannot write " + named + ": it is the job being drawn\n");
        EXPECT_EQ(readFile(named), readFile(job)) << name;
    }
}

}  // namespace
}  // namespace tovan::testing
