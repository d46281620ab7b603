// The tool run with -s and -e as a user runs it: charts only of the blocks in which the
// font maps a code, checked against FreeType's character map, with their pages in either
// mode and the console line that counts them; marks in exactly the cells of the codes the
// font does not map; and everything else in the job as a run without the options writes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "chartpages.h"
#include "fontjob.h"
#include "support/freetype.h"

namespace tovan {
namespace {

using namespace testing;

struct CoverageRun {
    ToolRun console;
    ReadJob job;
    std::vector<ReadChart> charts;
};

CoverageRun runWith(const std::string& fontPath, const std::vector<std::string>& options) {
    ScratchDir dir;
    const std::string out = dir.file("chart.job");
    std::vector<std::string> args{"-o", out, "-f", "Soft", "-t", fontPath};
    args.insert(args.end(), options.begin(), options.end());
    CoverageRun run{runTool(args), readJob(out), {}};
    EXPECT_EQ(run.job.error, "");
    EXPECT_TRUE(run.job.closed);
    run.charts = chartsOf(run.job.operators);
    return run;
}

std::string consoleOf(const std::string& fontPath, const std::string& blocksLine) {
    return "fontHandle = 1\n" + fontPath + " mapping = 590\n" + blocksLine + done;
}

// The operators of a job with its charts taken out, and each chart's operators (its
// placement up to its page end or the next chart) by block, without its marks when asked.
struct JobParts {
    std::vector<ReadOperator> rest;
    std::map<unsigned, std::vector<ReadOperator>> charts;
};

JobParts partsOf(const std::vector<ReadOperator>& operators, bool dropMarks) {
    JobParts parts;
    std::vector<std::vector<ReadOperator>> charts;
    bool inChart = false, rowsDrawn = false;
    for (const ReadOperator& op : operators) {
        if (op.code == 0x74) charts.emplace_back(), inChart = true, rowsDrawn = false;
        if (op.code == 0x43 || op.code == 0x44) inChart = false;
        if (op.code == 0xA8 && op.find(0xAB) != nullptr && op.find(0xAB)->tag == 0xC9) rowsDrawn = true;
        if (!inChart) parts.rest.push_back(op);
        else if (!(dropMarks && rowsDrawn && op.code == 0xA0)) charts.back().push_back(op);
    }
    for (auto& chart : charts) parts.charts[chartsOf(chart).at(0).block] = std::move(chart);
    return parts;
}

// The blocks and the unmapped codes of DejaVu Sans by FreeType's character map.
struct FreeTypeCoverage {
    std::vector<unsigned> mappedBlocks;
    std::set<unsigned> unmappedCodes;
};

FreeTypeCoverage freeTypeCoverageOf(const char* path) {
    const FreeTypeFace face(path);
    EXPECT_TRUE(face && selectCharmap(face.get(), 3, 1));
    FreeTypeCoverage coverage;
    for (unsigned block = 0; block < 256; ++block) {
        bool mapped = false;
        for (unsigned code = block * 256; code < block * 256 + 256; ++code) {
            if (glyphOf(face.get(), code) != 0) mapped = true;
            else coverage.unmappedCodes.insert(code);
        }
        if (mapped) coverage.mappedBlocks.push_back(block);
    }
    return coverage;
}

TEST(MappedBlocksRun, DejaVuSansChartsExactlyTheBlocksFreeTypeMapsACodeInOnTheirPages) {
    const FreeTypeCoverage expected = freeTypeCoverageOf(dejaVuSans);
    ASSERT_GT(expected.mappedBlocks.size(), 10u);
    ASSERT_LT(expected.mappedBlocks.size(), 100u);
    const std::string blocksLine =
        "client: " + std::to_string(expected.mappedBlocks.size()) + " of 256 blocks have mapped codes\n";

    for (const bool fourUp : {false, true}) {
        const std::vector<std::string> mode = fourUp ? std::vector<std::string>{"-4"} : std::vector<std::string>{};
        const CoverageRun all = runWith(dejaVuSans, mode);
        std::vector<std::string> options = mode;
        options.push_back("-s");
        const CoverageRun run = runWith(dejaVuSans, options);
        EXPECT_EQ(run.console.status, 0);
        EXPECT_EQ(run.console.out, consoleOf(dejaVuSans, blocksLine));
        EXPECT_EQ(run.console.err, "");

        EXPECT_EQ(blocksOf(run.charts), expected.mappedBlocks);
        EXPECT_EQ(pageStructureOf(run.job.operators), expectedPageStructure(expected.mappedBlocks, fourUp));
        // The same download, and each chart as the run of every block draws it.
        const JobParts parts = partsOf(run.job.operators, false);
        const JobParts allParts = partsOf(all.job.operators, false);
        std::vector<ReadOperator> download = parts.rest, allDownload = allParts.rest;
        std::erase_if(download, [](const ReadOperator& op) { return op.code == 0x43 || op.code == 0x44; });
        std::erase_if(allDownload, [](const ReadOperator& op) { return op.code == 0x43 || op.code == 0x44; });
        EXPECT_TRUE(download == allDownload) << (fourUp ? "4-up" : "normal");
        for (const auto& [block, ops] : parts.charts) EXPECT_TRUE(ops == allParts.charts.at(block)) << block;
    }
}

TEST(MarkedCellsRun, DejaVuSansMarksExactlyTheCodesFreeTypeDoesNotMap) {
    const FreeTypeCoverage expected = freeTypeCoverageOf(dejaVuSans);
    const struct {
        std::vector<std::string> options;
        std::vector<std::string> plainOptions;  // the same run without -e
        bool onlyMappedBlocks;
    } cases[] = {
        {{"-e"}, {}, false},
        {{"-s", "-e", "-4"}, {"-s", "-4"}, true},
    };
    for (const auto& c : cases) {
        const CoverageRun run = runWith(dejaVuSans, c.options);
        const CoverageRun plain = runWith(dejaVuSans, c.plainOptions);
        EXPECT_EQ(run.console.status, 0);
        EXPECT_EQ(run.console.out, plain.console.out);
        EXPECT_EQ(run.console.err, "");

        std::set<unsigned> marked;
        for (const ReadChart& chart : run.charts) {
            const auto cells = markedCodesOf(chart);
            marked.insert(cells.begin(), cells.end());
        }
        std::set<unsigned> unmapped = expected.unmappedCodes;
        if (c.onlyMappedBlocks) {
            EXPECT_EQ(blocksOf(run.charts), expected.mappedBlocks);
            std::erase_if(unmapped, [&](unsigned code) {
                return !std::binary_search(expected.mappedBlocks.begin(), expected.mappedBlocks.end(), code / 256);
            });
        }
        EXPECT_EQ(marked, unmapped) << c.options.at(0);

        // Without its marks the job is the one the run without -e writes.
        const JobParts parts = partsOf(run.job.operators, true);
        const JobParts plainParts = partsOf(plain.job.operators, false);
        EXPECT_TRUE(parts.rest == plainParts.rest);
        EXPECT_TRUE(parts.charts == plainParts.charts);
    }
}

TEST(MappedBlocksRun, BlocksWhereALatinFontMapsNothingPrintNoChartAndTheJobStillCloses) {
    const std::vector<std::string> range{"-a", "0x4E", "-z", "0x4F"};
    const CoverageRun plain = runWith(dejaVuSans, range);
    const JobParts plainParts = partsOf(plain.job.operators, false);
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-s"}, std::vector<std::string>{"-s", "-4", "-e"}}) {
        std::vector<std::string> args = range;
        args.insert(args.end(), options.begin(), options.end());
        const CoverageRun run = runWith(dejaVuSans, args);
        EXPECT_EQ(run.console.status, 0);
        EXPECT_EQ(run.console.out, consoleOf(dejaVuSans, "client: 0 of 2 blocks have mapped codes\n"));
        EXPECT_EQ(run.console.err, "");
        EXPECT_TRUE(run.charts.empty());
        EXPECT_EQ(pageStructureOf(run.job.operators), "");
        // The session with the font header and nothing else: no character of the two blocks,
        // no page.
        std::vector<ReadOperator> withoutPages = plainParts.rest;
        std::erase_if(withoutPages, [](const ReadOperator& op) { return op.code == 0x43 || op.code == 0x44; });
        EXPECT_TRUE(run.job.operators == withoutPages);
        ASSERT_GE(run.job.operators.size(), 4u);
        EXPECT_EQ(run.job.operators.front().code, 0x41);
        EXPECT_EQ(run.job.operators[run.job.operators.size() - 2].code, 0x49);
        EXPECT_EQ(run.job.operators.back().code, 0x42);
        EXPECT_EQ(std::count_if(run.job.operators.begin(), run.job.operators.end(),
                                [](const ReadOperator& op) { return op.code == 0x52; }),
                  1)
            << "only the header's own characters";
    }
}

// A font that maps the last code of block 0x4D, the first of 0x50 and one inside 0x52; the
// one code it lists in block 0x51 goes to glyph 0, which maps nothing.
Bytes fontWithCodesAtBlockEdges() {
    SfntBuilder font = minimalFont();
    setGlyphs(font, {Bytes{}, simpleOutline(12, 1), simpleOutline(12, 2), simpleOutline(12, 3)});
    font.set("cmap", unicodeCmap(format4({{0x4DFF, 0x4DFF, static_cast<std::uint16_t>(1 - 0x4DFF), 0},
                                          {0x5000, 0x5000, static_cast<std::uint16_t>(2 - 0x5000), 0},
                                          {0x5140, 0x5140, static_cast<std::uint16_t>(0 - 0x5140), 0},
                                          {0x5280, 0x5280, static_cast<std::uint16_t>(3 - 0x5280), 0},
                                          {0xFFFF, 0xFFFF, 1, 0}})));
    return font.build();
}

TEST(MappedBlocksRun, ABlockCountsByItsOwnCodesOnlyAndTheFlagsTakeNothingAfterTheirLetter) {
    ScratchDir dir;
    const std::string fontPath = dir.file("edges.ttf");
    writeFile(fontPath, fontWithCodesAtBlockEdges());
    const std::string blocksLine = "client: 3 of 8 blocks have mapped codes\n";
    std::set<unsigned> unmappedOf4D;
    for (unsigned code = 0x4D00; code < 0x4DFF; ++code) unmappedOf4D.insert(code);
    const struct {
        std::vector<std::string> options;
        std::string structure;
        std::string blocksLine;
        bool marks;
    } cases[] = {
        {{"-s"}, "B 100,100 E B 100,100 E B 100,100 E ", blocksLine, false},
        {{"-s", "-4"}, "B 2400,100 E B 100,100 100,3150 E ", blocksLine, false},
        {{"-4", "-e", "-s"}, "B 2400,100 E B 100,100 100,3150 E ", blocksLine, true},
        // As with -v and -r, anything after the letter is ignored: -se is -s alone, -es is -e alone.
        {{"-se"}, "B 100,100 E B 100,100 E B 100,100 E ", blocksLine, false},
        {{"-es", "-a", "0x4D", "-z", "0x4D"}, "B 100,100 E ", "", true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> options{"-a", "0x4C", "-z", "0x53"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        const CoverageRun run = runWith(fontPath, options);
        EXPECT_EQ(run.console.status, 0) << c.options.at(0);
        EXPECT_EQ(run.console.out, consoleOf(fontPath, c.blocksLine)) << c.options.at(0);
        EXPECT_EQ(pageStructureOf(run.job.operators), c.structure) << c.options.at(0);
        ASSERT_FALSE(run.charts.empty());
        EXPECT_EQ(run.charts.front().block, 0x4Du);
        EXPECT_EQ(markedCodesOf(run.charts.front()), c.marks ? unmappedOf4D : std::set<unsigned>{}) << c.options.at(0);
    }
}

}  // namespace
}  // namespace tovan
