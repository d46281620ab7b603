// tovandump --summary against reading the same job file into memory, on the default chart
// job (256 pages of a printer font) and on the chart tool's job of a large CJK font
// (Baekmuk Batang downloaded with -t, about 15 MB). The summary should take at most 3 times
// the read.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/chartjobs.h"
#include "jobreader/jobfile.h"
#include "tovandump/run.h"

namespace {

constexpr const char* batang = "/usr/share/fonts/truetype/baekmuk/batang.ttf";

using tovan::bench::chartJob;

const std::string& defaultJob() {
    static const std::string path = chartJob("dump_bench_default.job", {"-f", "Courier"});
    return path;
}

// The chart tool's job of Batang (-t): its header, every character of the font and the 256
// charts; empty when the font is missing. The tool's progress lines go to standard output.
const std::string& cjkJob() {
    static const std::string path = chartJob("dump_bench_batang.job", {"-f", "Batang", "-t", batang});
    return path;
}

void readWhole(benchmark::State& state, const std::string& path) {
    std::size_t size = 0;
    for (auto _ : state) {
        // The plainest whole read: the file's size, one buffer, one fread.
        std::FILE* file = std::fopen(path.c_str(), "rb");
        std::fseek(file, 0, SEEK_END);
        std::vector<char> bytes(static_cast<std::size_t>(std::ftell(file)));
        std::fseek(file, 0, SEEK_SET);
        size = std::fread(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void summary(benchmark::State& state, const std::string& path) {
    std::FILE* sink = std::fopen("/dev/null", "w");
    const char* argv[] = {"tovandump", "--summary", path.c_str()};
    for (auto _ : state) {
        if (tovan::runDump(3, argv, sink, sink) != 0) state.SkipWithError("the job does not read");
    }
    std::fclose(sink);
}

void BM_ReadDefaultJob(benchmark::State& state) { readWhole(state, defaultJob()); }
void BM_SummaryOfDefaultJob(benchmark::State& state) { summary(state, defaultJob()); }
void BM_ReadCjkJob(benchmark::State& state) {
    if (cjkJob().empty()) return state.SkipWithError("Batang is not installed (fonts-baekmuk)");
    readWhole(state, cjkJob());
}
void BM_SummaryOfCjkJob(benchmark::State& state) {
    if (cjkJob().empty()) return state.SkipWithError("Batang is not installed (fonts-baekmuk)");
    summary(state, cjkJob());
}
// How tovandump brings the job into memory, alone.
void BM_OpenCjkJob(benchmark::State& state) {
    for (auto _ : state) {
        tovan::JobBytes job;
        std::string message;
        job.open(cjkJob(), message);
        job.readAll(message);
        benchmark::DoNotOptimize(job.bytes().data());
    }
}
BENCHMARK(BM_OpenCjkJob)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDefaultJob)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryOfDefaultJob)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCjkJob)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryOfCjkJob)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
