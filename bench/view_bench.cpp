// tovanview on the chart tool's own jobs: the default job (256 pages of the printer font
// Courier) and the -t job of DejaVu Sans (its characters downloaded, 256 pages) into one
// PDF, and the first 16 pages of the default job into PNG images at 100, 150 and 300 dpi,
// painted by the printer's rule and, with --smooth, shaded; a long job, the 181 blocks of
// Noto Sans CJK that map a code (-s), into PNG images at 300 dpi on one thread and on one for
// each core, timed by the clock on the wall; and one page at 150 dpi of a font whose one glyph
// is a comb of a thousand thin bars, by either rule: a glyph of many edges to a row, whose
// cost must grow with its crossings and no faster. Each run is a whole run of the tool:
// reading the job, finding the fonts, drawing, writing the files.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/chartjobs.h"
#include "tovanview/run.h"
#include "truetype/sfntbuilder.h"

namespace {

constexpr const char* dejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* notoSansCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

using tovan::bench::chartJob;
using tovan::bench::tempPath;

const std::string& defaultJob() {
    static const std::string path = chartJob("view_bench_default.job", {"-f", "Courier         "});
    return path;
}

const std::string& dejaVuJob() {
    static const std::string path = chartJob("view_bench_dejavu.job", {"-f", "DejaVu", "-t", dejaVuSans});
    return path;
}

const std::string& cjkJob() {
    static const std::string path = [] {
        tovan::bench::QuietStdout quiet;
        return chartJob("view_bench_cjk.job", {"-f", "NotoSansCJK", "-t", notoSansCjk, "-s"});
    }();
    return path;
}

// A comb of `bars` bars one unit wide and two apart, 1,400 units high, each a contour of its
// own, as glyf holds it: every row of the glyph crosses two edges of each bar.
tovan::testing::Bytes combOutline(int bars) {
    using tovan::testing::put16;
    tovan::testing::Bytes outline;
    put16(outline, static_cast<std::uint16_t>(bars));
    for (const int edge : {0, 0, 2 * bars - 1, 1400}) put16(outline, static_cast<std::uint16_t>(edge));
    for (int bar = 0; bar < bars; ++bar) put16(outline, static_cast<std::uint16_t>(4 * bar + 3));
    put16(outline, 0);                                                    // no instructions
    outline.insert(outline.end(), static_cast<std::size_t>(4 * bars), 0x01);  // on the curve; steps in words
    // Each bar clockwise from its bottom left corner: up, right, down.
    const int xs[] = {0, 0, 1, 1}, ys[] = {0, 1400, 1400, 0};
    int x = 0, y = 0;
    for (int bar = 0; bar < bars; ++bar) {
        for (const int corner : xs) {
            put16(outline, static_cast<std::uint16_t>(2 * bar + corner - x));
            x = 2 * bar + corner;
        }
    }
    for (int bar = 0; bar < bars; ++bar) {
        for (const int corner : ys) {
            put16(outline, static_cast<std::uint16_t>(corner - y));
            y = corner;
        }
    }
    return outline;
}

// A font of one glyph at A, the comb of 1,000 bars, charted in block 0.
const std::string& combJob() {
    static const std::string path = [] {
        tovan::testing::SfntBuilder font = tovan::testing::minimalFont();
        tovan::testing::setGlyphs(font, {{}, combOutline(1000), {}, {}});
        const tovan::testing::Bytes bytes = font.build();
        const std::string file = tempPath("view_bench_comb.ttf");
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        const tovan::bench::QuietStdout quiet;
        return chartJob("view_bench_comb.job", {"-f", "Comb", "-t", file, "-a", "0", "-z", "0"});
    }();
    return path;
}

void view(benchmark::State& state, const std::string& job, std::vector<std::string> options, const std::string& output,
          int pages) {
    if (job.empty()) return state.SkipWithError("the chart tool did not write the job");
    std::FILE* sink = std::fopen("/dev/null", "w");
    std::vector<std::string> words{"tovanview", job, "-o", output};
    words.insert(words.end(), options.begin(), options.end());
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    rusage before {};
    getrusage(RUSAGE_SELF, &before);
    for (auto _ : state) {
        if (tovan::runView(static_cast<int>(argv.size()), argv.data(), sink, sink) != 0) {
            state.SkipWithError("tovanview failed");
        }
    }
    // The processor time of every thread together (the CPU column is the first thread's).
    rusage after {};
    getrusage(RUSAGE_SELF, &after);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    state.counters["all threads CPU s"] = benchmark::Counter(
        seconds(after.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_utime) - seconds(before.ru_stime),
        benchmark::Counter::kAvgIterations);
    std::fclose(sink);
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsIterationInvariantRate);
    struct stat info {};
    const std::string written = output.find('%') == std::string::npos ? output : tempPath("view_bench-1.png");
    if (stat(written.c_str(), &info) == 0) state.counters["bytes"] = static_cast<double>(info.st_size);
}

void BM_DefaultJobToPdf(benchmark::State& state) { view(state, defaultJob(), {}, tempPath("view_bench.pdf"), 256); }
void BM_DejaVuJobToPdf(benchmark::State& state) { view(state, dejaVuJob(), {}, tempPath("view_bench.pdf"), 256); }
void BM_DefaultJob16PagesToPng(benchmark::State& state) {
    view(state, defaultJob(), {"--pages", "1-16", "--dpi", std::to_string(state.range(0))},
         tempPath("view_bench-%d.png"), 16);
}
BENCHMARK(BM_DefaultJobToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DejaVuJobToPdf)->Unit(benchmark::kMillisecond);
void BM_DefaultJob16PagesToSmoothPng(benchmark::State& state) {
    view(state, defaultJob(), {"--pages", "1-16", "--dpi", std::to_string(state.range(0)), "--smooth"},
         tempPath("view_bench-%d.png"), 16);
}
void BM_CombGlyphPageToPng(benchmark::State& state) {
    view(state, combJob(), {"--dpi", "150"}, tempPath("view_bench-%d.png"), 1);
}
void BM_CombGlyphPageToSmoothPng(benchmark::State& state) {
    view(state, combJob(), {"--dpi", "150", "--smooth"}, tempPath("view_bench-%d.png"), 1);
}
BENCHMARK(BM_CombGlyphPageToPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CombGlyphPageToSmoothPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefaultJob16PagesToPng)->ArgName("dpi")->Arg(100)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefaultJob16PagesToSmoothPng)->ArgName("dpi")->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

// The 181 pages on one thread, and on one thread for each core.
void BM_CjkJob181PagesToPng300Dpi(benchmark::State& state) {
    view(state, cjkJob(), {"--dpi", "300", "--threads", std::to_string(state.range(0))}, tempPath("view_bench-%d.png"), 181);
}
BENCHMARK(BM_CjkJob181PagesToPng300Dpi)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u)))
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
