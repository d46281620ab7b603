// The cost of charting a Unicode font in a legacy mapping: building the mapping's code table
// (the codes of its character set converted through iconv, the font's glyph of each code's
// character, the format 4 subtable written and handed to the library), timed beside a
// 256-block -t run of the same font in its own Unicode mapping. The counter `ratio` is the
// table's time over the run's, `cpu_ratio` the same for the processor time they take; `table_KB` the library's copy of the table, the one block the
// conversion leaves behind, and `tool_KB` what the tool holds while it builds the table.
//
// The library hands out at most 255 font handles per process: each iteration registers the
// font once, and every benchmark runs a fixed, small number of iterations.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/chartjobs.h"
#include "bench/timing.h"
#include "support/scratchdir.h"
#include "sfnt/cmapwriter.h"
#include "tovanchart/fontfile.h"
#include "tovanchart/legacymapping.h"
#include "tovanchart/run.h"
#include "tovanchart/truetypefont.h"
#include "truetype/registry.h"

namespace {

constexpr const char* ipaGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
constexpr const char* droidSansFallback = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

using tovan::bench::Clock;
using tovan::bench::cpuSeconds;
using tovan::bench::QuietStdout;
using tovan::bench::secondsSince;

struct Seconds {
    double wall = 0;
    double cpu = 0;
};

// The mean times of a few whole runs of the tool: every block of the font, mapping 590.
Seconds unicodeRunSeconds(const char* font) {
    tovan::testing::ScratchDir dir;
    std::vector<std::string> words{"tovanchart", "-o", dir.file("chart.job"), "-f", "Bench", "-t", font};
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    constexpr int runs = 5;
    Seconds seconds;
    for (int i = 0; i <= runs; ++i) {
        const auto start = Clock::now();
        const double cpuStart = cpuSeconds();
        {
            QuietStdout quiet;
            if (tovan::runChartTool(static_cast<int>(words.size()), argv.data()) != 0) return {};
        }
        if (i == 0) continue;  // the first run brings the font into the page cache
        seconds.wall += secondsSince(start) / runs;
        seconds.cpu += (cpuSeconds() - cpuStart) / runs;
    }
    return seconds;
}

void BM_MappingTable(benchmark::State& state, std::uint16_t number, const char* font) {
    const tovan::LegacyMapping* mapping = tovan::findLegacyMapping(number);
    Seconds table;
    std::size_t tableBytes = 0;
    bool ok = tovan::tovanttlib_Initialize(&tovan::clientAlloc, &tovan::clientFree);
    for (auto _ : state) {
        tovan::FontFile file(std::fopen(font, "rb"));
        tovan::FontInfo info{};
        ok = ok && tovan::tovanttlib_RegisterFont(&tovan::clientSeek, &tovan::clientRead, file.handle(), &info);
        const auto start = Clock::now();
        const double cpuStart = cpuSeconds();
        tovan::MappingFailure failure;
        ok = ok && tovan::convertCharacterMap(info.fontHandle, *mapping, failure);
        const double seconds = secondsSince(start);
        table.cpu += cpuSeconds() - cpuStart;
        if (!ok) break;
        state.SetIterationTime(seconds);
        table.wall += seconds;
        tableBytes = tovan::findFontRecord(info.fontHandle)->cmapInfo.subtableLength;
        tovan::tovanttlib_RemoveFont(info.fontHandle);
    }
    tovan::tovanttlib_Terminate();
    if (!ok) {
        state.SkipWithError("the font could not be registered or converted");
        return;
    }
    const auto iterations = static_cast<double>(state.iterations());
    const Seconds run = unicodeRunSeconds(font);
    state.counters["table_cpu_ms"] = table.cpu / iterations * 1e3;
    state.counters["run_ms"] = run.wall * 1e3;
    state.counters["run_cpu_ms"] = run.cpu * 1e3;
    state.counters["ratio"] = run.wall > 0 ? table.wall / iterations / run.wall : 0;
    state.counters["cpu_ratio"] = run.cpu > 0 ? table.cpu / iterations / run.cpu : 0;
    state.counters["table_KB"] = static_cast<double>(tableBytes) / 1024;
    // The characters of every code, the font's glyph of every Unicode code, and at most one
    // code and glyph per code with the subtable written from them.
    state.counters["tool_KB"] = static_cast<double>(sizeof(tovan::CodeCharacters) + 0x10000 * 2 +
                                                    0x10000 * sizeof(tovan::CodeGlyph) + 0x10000) / 1024;
}
BENCHMARK_CAPTURE(BM_MappingTable, win31j_ipa_gothic, 619, ipaGothic)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MappingTable, win31j_droid, 619, droidSansFallback)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MappingTable, gb2312_droid, 579, droidSansFallback)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MappingTable, gbk_droid, 643, droidSansFallback)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MappingTable, big5_droid, 596, droidSansFallback)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MappingTable, ksc5601_droid, 616, droidSansFallback)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MappingTable, uhc_droid, 680, droidSansFallback)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
