// The default job (256 charts of a printer font) written into memory and into a file.
#include <benchmark/benchmark.h>

#include <cstdio>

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

void BM_DefaultChartsIntoFile(benchmark::State& state) {
    std::int64_t bytes = 0;
    for (auto _ : state) {
        std::FILE* file = std::fopen("/dev/null", "wb");
        tovan::Stream* stream = tovan::createStream(4096, &tovan::writeToFile, file);
        writeDefaultBody(stream);
        bytes = tovan::closeStream(stream);
        std::fclose(file);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_DefaultChartsIntoFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
