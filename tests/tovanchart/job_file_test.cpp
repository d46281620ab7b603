// Job files as the tool writes them: the envelope around one session whose charts follow
// the command line, byte for byte, and the same bytes from run to run; and the -v job of a
// font with a mort table, the same as the tool has always written it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tovanchart/chart.h"
#include "support/capture.h"
#include "support/job_records.h"
#include "support/tool.h"

namespace tovan {
namespace {

using testing::Bytes;
using testing::CapturedStream;
using testing::readFile;
using testing::ReadOperator;
using testing::readJobRecords;
using testing::runTool;
using testing::ScratchDir;

const std::string escape = "\x1b%-12345X";
const std::string jobOpening = escape + "@QEM ENTER LANGUAGE=TOVAN\n" + ") ZV-TOVAN;2;0;Comment" +
                               "TOVAN character chart, tovanchart V2.0 job" + std::string(1, '\0') + "\n";

struct Job {
    std::string bytes;
    std::vector<ReadOperator> operators;
};

// Runs the tool, checks that it succeeded and that its file is the envelope around a
// token stream that reads cleanly, and returns both.
Job runJob(std::vector<std::string> args) {
    ScratchDir dir;
    const std::string out = dir.file("chart.job");
    args.insert(args.begin(), {"-o", out});
    const auto run = runTool(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "\nDONE\n\n");
    EXPECT_EQ(run.err, "");
    Job job{readFile(out), {}};
    if (job.bytes.size() < jobOpening.size() + escape.size()) {
        ADD_FAILURE() << "job too short";
        return job;
    }
    EXPECT_EQ(job.bytes.substr(0, jobOpening.size()), jobOpening);
    EXPECT_EQ(job.bytes.substr(job.bytes.size() - escape.size()), escape);
    // The job reader reads the envelope and header line too, and the closing escape last.
    const auto read = readJobRecords(Bytes(job.bytes.begin(), job.bytes.end()));
    EXPECT_EQ(read.error, "");
    job.operators = read.operators;
    return job;
}

std::size_t countCode(const std::vector<ReadOperator>& ops, std::uint8_t code) {
    std::size_t n = 0;
    for (const auto& o : ops) n += o.code == code;
    return n;
}

TEST(JobFile, DefaultRunIsOneSessionOf256PagesInTheOrderOfTheJob) {
    const Job job = runJob({"-f", "Courier"});
    const auto& ops = job.operators;
    ASSERT_GE(ops.size(), 4u);
    EXPECT_EQ(ops[0].code, 0x41);
    EXPECT_EQ(ops[1].code, 0x48);
    EXPECT_EQ(ops[ops.size() - 2].code, 0x49);
    EXPECT_EQ(ops[ops.size() - 1].code, 0x42);
    EXPECT_EQ(countCode(ops, 0x41), 1u);
    EXPECT_EQ(countCode(ops, 0x43), 256u);
    EXPECT_EQ(countCode(ops, 0x44), 256u);
    // Every chart selects the chart font under the default mapping.
    std::size_t chartFonts = 0;
    for (const auto& o : ops) {
        if (o.code == 0x6F && o.find(0xA6)->numbers == std::vector<double>{150} && o.find(0xAA)->numbers[0] == 590)
            ++chartFonts;
    }
    EXPECT_EQ(chartFonts, 256u);
}

TEST(JobFile, BodyIsExactlyTheSessionWithTheChartsOfTheCommandLine) {
    const struct {
        std::vector<std::string> args;
        const char* font;
        std::uint16_t mapping;
        std::uint8_t first, last;
        bool fourUp, substitution, rotation;
    } cases[] = {
        {{"-f", "Courier", "-a", "7", "-z", "7"}, "Courier", 590, 7, 7, false, false, false},
        {{"-f", "Mincho", "-m", "619", "-4", "-a", "2", "-z", "9"}, "Mincho", 619, 2, 9, true, false, false},
        {{"-fMincho", "-v", "-r", "-a0x4E", "-z0x4F"}, "Mincho", 590, 0x4E, 0x4F, false, true, true},
        // The letter r after -v in the same argument is ignored.
        {{"-f", "Mincho", "-vr", "-a", "1", "-z", "1"}, "Mincho", 590, 1, 1, false, true, false},
        {{"-f", std::string(100, 'N'), "-a", "3", "-z", "3"}, nullptr, 590, 3, 3, false, false, false},
    };
    for (const auto& c : cases) {
        const std::string font = c.font ? c.font : std::string(100, 'N');
        CapturedStream body;
        beginChartSession(body);
        drawCharts(body, font.c_str(), c.mapping, c.first, c.last, c.fourUp, c.substitution, c.rotation);
        endChartSession(body);
        const Bytes expectedBody = body.written();
        const std::string expected = jobOpening + std::string(expectedBody.begin(), expectedBody.end()) + escape;
        const Job job = runJob(c.args);
        EXPECT_EQ(job.bytes, expected) << c.args.at(1);
    }
}

TEST(JobFile, PageCountsFollowTheBlockRangeAndMode) {
    const struct {
        std::vector<std::string> args;
        std::size_t pages, charts;
    } cases[] = {
        {{"-f", "Courier", "-a", "7", "-z", "7"}, 1, 1},
        {{"-f", "Courier", "-4", "-a", "2", "-z", "9"}, 3, 8},
        {{"-f", "Courier", "-4"}, 64, 256},
        {{"-f", "Courier", "-a", "250"}, 6, 6},
    };
    for (const auto& c : cases) {
        const Job job = runJob(c.args);
        EXPECT_EQ(countCode(job.operators, 0x43), c.pages);
        EXPECT_EQ(countCode(job.operators, 0x44), c.pages);
        EXPECT_EQ(countCode(job.operators, 0x74), c.charts);
    }
}

TEST(JobFile, TheDefaultJobIsTheSameFromRunToRun) {
    const Job first = runJob({"-f", "Courier"});
    const Job second = runJob({"-f", "Courier"});
    EXPECT_EQ(first.bytes, second.bytes);
}

// A 64-bit FNV-1a hash, to recognise a file of several megabytes by a number.
std::uint64_t fnv1a(const std::string& bytes) {
    std::uint64_t hash = 0xCBF29CE484222325;
    for (const char c : bytes) hash = (hash ^ static_cast<std::uint8_t>(c)) * 0x100000001B3;
    return hash;
}

// The whole -v job of gbsn00lp (its vertical forms from its mort table) as the tool wrote it
// before fonts could give their forms through GSUB: its size and hash, with those of the
// font file (fonts-arphic-gbsn00lp 2.11-16) it was written from.
TEST(JobFile, TheVerticalJobOfAFontWithAMortTableIsTheOneTheToolHasAlwaysWritten) {
    const std::string font = "/usr/share/fonts/truetype/arphic-gbsn00lp/gbsn00lp.ttf";
    const std::string fontBytes = readFile(font);
    if (fontBytes.size() != 5192076 || fnv1a(fontBytes) != 0xE9D9AA1683FB6B6B) {
        GTEST_SKIP() << font << " is missing or not the file the job was recorded from";
    }
    ScratchDir dir;
    const std::string out = dir.file("song.job");
    const auto run = runTool({"-o", out, "-v", "-f", "Song", "-t", font});
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string job = readFile(out);
    EXPECT_EQ(job.size(), 5878049u);
    EXPECT_EQ(fnv1a(job), 0x3DE1797037EF81E4u);
}

}  // namespace
}  // namespace tovan
