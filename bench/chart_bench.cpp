// The default job (256 charts of a printer font) written into memory, and the whole run of
// the tool that writes it into a file.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/chartjobs.h"
#include "tovanchart/chart.h"
#include "tovanchart/run.h"

namespace {

struct Counter {
    std::int64_t bytes = 0;
    std::int64_t flushes = 0;
    static void flush(tovan::Stream* stream, void* user, const std::uint8_t*, std::int32_t count) {
        auto* c = static_cast<Counter*>(user);
        c->bytes += count;
        ++c->flushes;
        stream->fillCount = 0;
    }
};

void writeDefaultBody(tovan::Stream* stream) {
    tovan::beginChartSession(stream);
    tovan::drawCharts(stream, "Courier", 590, 0, 255, false, false, false);
    tovan::endChartSession(stream);
}

void BM_DefaultChartsIntoMemory(benchmark::State& state) {
    Counter counter;
    for (auto _ : state) {
        counter = {};
        tovan::Stream* stream = tovan::createStream(4096, &Counter::flush, &counter);
        writeDefaultBody(stream);
        tovan::closeStream(stream);
    }
    state.counters["bytes"] = static_cast<double>(counter.bytes);
    state.counters["flushes"] = static_cast<double>(counter.flushes);
    state.SetBytesProcessed(state.iterations() * counter.bytes);
}
BENCHMARK(BM_DefaultChartsIntoMemory)->Unit(benchmark::kMillisecond);

// The whole run of the tool, as a user starts it, into /dev/null: options, output file,
// job, and the file's own buffering of the stream's pieces.
void BM_DefaultRunIntoFile(benchmark::State& state) {
    std::vector<std::string> words{"tovanchart", "-o", "/dev/null", "-f", "Courier         "};
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    tovan::bench::QuietStdout quiet;
    for (auto _ : state) {
        if (tovan::runChartTool(static_cast<int>(words.size()), argv.data()) != 0) state.SkipWithError("the run failed");
    }
}
BENCHMARK(BM_DefaultRunIntoFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
