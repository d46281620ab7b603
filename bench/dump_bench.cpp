// tovandump --summary against reading the same job file into memory, on the default chart
// job (256 pages of a printer font) and on the job of a large CJK font downloaded whole
// (Baekmuk Batang, about 11 MB). The summary should take at most 3 times the read.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/chart.h"
#include "client/run.h"
#include "streamwriter/streamwriter.h"
#include "tovandump/input.h"
#include "tovandump/run.h"
#include "truetype/tovanttlib.h"

namespace {

constexpr const char* batang = "/usr/share/fonts/truetype/baekmuk/batang.ttf";

std::string jobPath(const char* name) { return (std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/") + name; }

// Writes a job: envelope, header line, session, `body`, the session's end, envelope.
template <class Body>
bool writeJob(const std::string& path, Body body) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    tovan::Stream* s = tovan::createStream(4096, &tovan::writeToFile, file);
    const std::string escape = "\x1b%-12345X", language = "@QEM ENTER LANGUAGE=TOVAN\n";
    tovan::writeRawBytes(s, reinterpret_cast<const std::uint8_t*>(escape.data()), 9);
    tovan::writeRawBytes(s, reinterpret_cast<const std::uint8_t*>(language.data()), 26);
    tovan::writeStreamHeader(s, 2, 0, nullptr, 0);
    tovan::beginChartSession(s);
    const bool ok = body(s);
    tovan::endChartSession(s);
    tovan::writeRawBytes(s, reinterpret_cast<const std::uint8_t*>(escape.data()), 9);
    tovan::closeStream(s);
    return std::fclose(file) == 0 && ok;
}

const std::string& defaultJob() {
    static const std::string path = [] {
        const std::string p = jobPath("dump_bench_default.job");
        writeJob(p, [](tovan::Stream* s) {
            tovan::drawCharts(s, "Courier", 590, 0, 255, false, false, false);
            return true;
        });
        return p;
    }();
    return path;
}

// The whole of Batang downloaded through the TrueType library; empty when the font is missing.
const std::string& cjkJob() {
    static const std::string path = [] {
        std::FILE* font = std::fopen(batang, "rb");
        if (font == nullptr) return std::string();
        const std::string p = jobPath("dump_bench_batang.job");
        tovan::tovanttlib_Initialize([](std::uint16_t n) { return std::malloc(n); }, std::free);
        const auto seek = [](void* f, std::uint32_t at) { return std::fseek(static_cast<std::FILE*>(f), at, SEEK_SET) == 0; };
        const auto read = [](void* f, std::uint16_t n, void* to) { return std::fread(to, 1, n, static_cast<std::FILE*>(f)) == n; };
        tovan::FontInfo info{};
        const bool ok = tovan::tovanttlib_RegisterFont(seek, read, font, &info) &&
                        writeJob(p, [&](tovan::Stream* s) { return tovan::tovanttlib_DownloadFont(s, info.fontHandle, "Batang"); });
        tovan::tovanttlib_Terminate();
        std::fclose(font);
        return ok ? p : std::string();
    }();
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
