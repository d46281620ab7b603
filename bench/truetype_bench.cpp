// The tool's -t run (every block of a font downloaded and charted into a job file), timed
// beside the least such a run must do: read the font file and write a file of the job's
// size. The counter `ratio` is the run's time over that copy's time, `cpu_ratio` the same
// for the processor time they take (user and system), which other work on a shared machine
// disturbs less. And the peak of the
// TrueType library's heap over the same downloads, counted through its allocation callback,
// for real fonts and for a built one whose vertical forms chain through all its glyphs.
// For fonts with codes above U+FFFF (planes 1 and 2): the time of a registration, which
// checks every group of the full-repertoire subtable, and of the blocks of every plane; and
// the peak heap over the downloads of the BMP alone and of every plane.
//
// The library hands out at most 255 font handles per process, so every benchmark here runs
// a fixed, small number of iterations.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/chartjobs.h"
#include "bench/timing.h"
#include "tovanchart/fontfile.h"
#include "tovanchart/run.h"
#include "support/scratchdir.h"
#include "truetype/gsubbuilder.h"
#include "truetype/tovanttlib.h"

namespace {

constexpr const char* batang = "/usr/share/fonts/truetype/baekmuk/batang.ttf";
constexpr const char* dejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* ipaGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
constexpr const char* droidSansFallback = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
constexpr const char* bkai00mp = "/usr/share/fonts/truetype/arphic-bkai00mp/bkai00mp.ttf";
constexpr const char* gbsn00lp = "/usr/share/fonts/truetype/arphic-gbsn00lp/gbsn00lp.ttf";
// Collections whose first face maps codes in plane 2 (AR PL UMing) and in planes 1 and 2
// (WenQuanYi Zen Hei).
constexpr const char* uming = "/usr/share/fonts/truetype/arphic/uming.ttc";
constexpr const char* zenHei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

using tovan::bench::Clock;
using tovan::bench::cpuSeconds;
using tovan::bench::secondsSince;

using tovan::bench::QuietStdout;
using tovan::testing::ScratchDir;

// Reads the whole font and writes `bytes` bytes into `out`, 64 KB at a time.
void copyFontToJobSize(const char* font, const std::string& out, std::uintmax_t bytes) {
    static std::vector<char> buffer(65536, 'x');
    std::FILE* in = std::fopen(font, "rb");
    while (std::fread(buffer.data(), 1, buffer.size(), in) == buffer.size()) {
    }
    std::fclose(in);
    std::FILE* file = std::fopen(out.c_str(), "wb");
    for (std::uintmax_t left = bytes; left > 0;) {
        const std::size_t n = left < buffer.size() ? static_cast<std::size_t>(left) : buffer.size();
        std::fwrite(buffer.data(), 1, n, file);
        left -= n;
    }
    std::fclose(file);
}

void BM_TrueTypeRun(benchmark::State& state, const char* font) {
    ScratchDir dir;
    const std::string job = dir.file("chart.job");
    const std::string copy = dir.file("copy.job");
    std::vector<std::string> words{"tovanchart", "-o", job, "-f", "Bench", "-t", font};
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    copyFontToJobSize(font, copy, 0);  // the font in the page cache, as for every run after it
    double runSeconds = 0, copySeconds = 0, runCpu = 0, copyCpu = 0;
    std::uintmax_t jobBytes = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        double cpuStart = cpuSeconds();
        int status = 0;
        {
            QuietStdout quiet;
            status = tovan::runChartTool(static_cast<int>(words.size()), argv.data());
        }
        const double run = secondsSince(start);
        runCpu += cpuSeconds() - cpuStart;
        if (status != 0) {
            state.SkipWithError("the -t run failed");
            break;
        }
        jobBytes = std::filesystem::file_size(job);
        start = Clock::now();
        cpuStart = cpuSeconds();
        copyFontToJobSize(font, copy, jobBytes);
        const double copied = secondsSince(start);
        copyCpu += cpuSeconds() - cpuStart;
        state.SetIterationTime(run);
        runSeconds += run;
        copySeconds += copied;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["job_MB"] = static_cast<double>(jobBytes) / 1e6;
    state.counters["copy_ms"] = iterations > 0 ? copySeconds / iterations * 1e3 : 0;
    state.counters["ratio"] = copySeconds > 0 ? runSeconds / copySeconds : 0;
    state.counters["cpu_ratio"] = copyCpu > 0 ? runCpu / copyCpu : 0;
}
BENCHMARK_CAPTURE(BM_TrueTypeRun, batang, batang)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TrueTypeRun, dejavu_sans, dejaVuSans)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// Blocks of the library, each with its size in front, and the peak of their sum.
struct HeapCount {
    static inline std::size_t live = 0;
    static inline std::size_t peak = 0;
    static inline std::size_t largest = 0;

    static void* alloc(std::uint16_t size) {
        auto* block = static_cast<std::max_align_t*>(std::malloc(sizeof(std::max_align_t) + size));
        if (block == nullptr) return nullptr;
        *reinterpret_cast<std::size_t*>(block) = size;
        live += size;
        if (live > peak) peak = live;
        if (size > largest) largest = size;
        return block + 1;
    }
    static void free(void* pointer) {
        if (pointer == nullptr) return;
        auto* block = static_cast<std::max_align_t*>(pointer) - 1;
        live -= *reinterpret_cast<std::size_t*>(block);
        std::free(block);
    }
};

void discard(tovan::Stream* stream, void*, const std::uint8_t*, std::int32_t) { stream->fillCount = 0; }

// The registration and the downloads of the -t run (header, its characters, every block)
// through the client's font file callbacks, with the library's memory counted.
void BM_LibraryPeakHeap(benchmark::State& state, const char* font) {
    bool ok = true;
    std::size_t registrationPeak = 0;
    for (auto _ : state) {
        HeapCount::live = HeapCount::peak = HeapCount::largest = 0;
        tovan::FontFile file(std::fopen(font, "rb"));
        tovan::FontInfo info{};
        tovan::Stream* stream = tovan::createStream(4096, &discard, nullptr);
        ok = tovan::tovanttlib_Initialize(&HeapCount::alloc, &HeapCount::free) &&
             tovan::tovanttlib_RegisterFont(&tovan::clientSeek, &tovan::clientRead, file.handle(), &info);
        registrationPeak = HeapCount::peak;
        ok = ok && tovan::tovanttlib_DownloadHeader(stream, info.fontHandle, "Bench") &&
             tovan::tovanttlib_DownloadCharacter(stream, info.fontHandle, "Bench", 0, 0xFFFF);
        tovan::closeStream(stream);
        tovan::tovanttlib_Terminate();
        if (!ok) break;
    }
    if (!ok) state.SkipWithError("the downloads failed");
    state.counters["registration_peak_KB"] = static_cast<double>(registrationPeak) / 1024;
    state.counters["peak_heap_KB"] = static_cast<double>(HeapCount::peak) / 1024;
    state.counters["largest_block_KB"] = static_cast<double>(HeapCount::largest) / 1024;
    state.counters["left_after_terminate"] = static_cast<double>(HeapCount::live);
}
BENCHMARK_CAPTURE(BM_LibraryPeakHeap, batang, batang)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibraryPeakHeap, dejavu_sans, dejaVuSans)->Iterations(1)->Unit(benchmark::kMillisecond);
// Fonts whose vertical forms come from GSUB, and one whose forms come from mort.
BENCHMARK_CAPTURE(BM_LibraryPeakHeap, ipa_gothic, ipaGothic)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibraryPeakHeap, droid_sans_fallback, droidSansFallback)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibraryPeakHeap, bkai00mp, bkai00mp)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibraryPeakHeap, gbsn00lp, gbsn00lp)->Iterations(1)->Unit(benchmark::kMillisecond);

// A built font of 600 glyphs of 38 KB whose vertical forms chain, 1 -> 2 -> ... -> 599,
// through one GSUB single substitution with delta 1: its code 'A' brings the whole chain.
void BM_LibraryPeakHeapOfAVerticalChain(benchmark::State& state) {
    ScratchDir dir;
    const std::string font = dir.file("chain.ttf");
    const auto bytes = tovan::testing::verticalChainFont(600, 38 * 1024, tovan::testing::FormsFrom::gsub).build();
    std::FILE* file = std::fopen(font.c_str(), "wb");
    const bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file != nullptr) std::fclose(file);
    if (!written) {
        state.SkipWithError("the font could not be written");
        return;
    }
    BM_LibraryPeakHeap(state, font.c_str());
}
BENCHMARK(BM_LibraryPeakHeapOfAVerticalChain)->Iterations(1)->Unit(benchmark::kMillisecond);

// Registers face 0 of `font` on a fresh initialisation, its memory counted; false when it fails.
bool registerCounted(tovan::FontFile& file, tovan::FontInfo& info) {
    HeapCount::live = HeapCount::peak = HeapCount::largest = 0;
    return tovan::tovanttlib_Initialize(&HeapCount::alloc, &HeapCount::free) &&
           tovan::tovanttlib_RegisterFontFace(&tovan::clientSeek, &tovan::clientRead, file.handle(), 0, &info);
}

// A registration of face 0: the tables' headers, the character maps, the vertical forms
// and every group of the full-repertoire subtable. A fixed count of them, as each takes a
// handle.
void BM_PlaneFontRegistration(benchmark::State& state, const char* font) {
    tovan::FontFile file(std::fopen(font, "rb"));
    tovan::FullRepertoire status = tovan::fullRepertoireAbsent;
    for (auto _ : state) {
        tovan::FontInfo info{};
        if (!registerCounted(file, info) || !tovan::tovanttlib_GetFullRepertoire(info.fontHandle, &status)) {
            state.SkipWithError("the registration failed");
            break;
        }
        tovan::tovanttlib_Terminate();
    }
    state.counters["repertoire_read"] = status == tovan::fullRepertoireRead;
    state.counters["registration_peak_KB"] = static_cast<double>(HeapCount::peak) / 1024;
}
BENCHMARK_CAPTURE(BM_PlaneFontRegistration, ipa_gothic, ipaGothic)->Iterations(40)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlaneFontRegistration, uming, uming)->Iterations(40)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlaneFontRegistration, zenhei, zenHei)->Iterations(40)->Unit(benchmark::kMicrosecond);

// The blocks the font maps in every plane: the BMP's from the copied format 4 subtable, the
// others from the groups, read through the callbacks.
void BM_MappedBlocks(benchmark::State& state, const char* font) {
    tovan::FontFile file(std::fopen(font, "rb"));
    tovan::FontInfo info{};
    if (!registerCounted(file, info)) {
        state.SkipWithError("the registration failed");
        return;
    }
    std::vector<std::uint8_t> blocks(tovan::blockBitSetBytes);
    for (auto _ : state) {
        if (!tovan::tovanttlib_GetMappedBlocks(info.fontHandle, blocks.data())) {
            state.SkipWithError("the blocks failed");
            break;
        }
        benchmark::DoNotOptimize(blocks.data());
    }
    int mapped = 0;
    for (std::size_t block = 0; block < tovan::blockCount; ++block) mapped += blocks[block / 8] >> (block % 8) & 1;
    state.counters["blocks"] = mapped;
    tovan::tovanttlib_Terminate();
}
BENCHMARK_CAPTURE(BM_MappedBlocks, uming, uming)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MappedBlocks, zenhei, zenHei)->Unit(benchmark::kMicrosecond);

// The downloads of an -s run over the BMP alone (range 0) or over every plane (range 1):
// the BMP font's header and codes, then each plane font's header and codes; the library's
// peak heap and the code points sent.
void BM_LibraryPeakHeapOverPlanes(benchmark::State& state, const char* font) {
    const bool everyPlane = state.range(0) != 0;
    bool ok = true;
    std::int64_t characters = 0;
    for (auto _ : state) {
        tovan::FontFile file(std::fopen(font, "rb"));
        tovan::FontInfo info{};
        tovan::Stream* stream = tovan::createStream(4096, &discard, nullptr);
        ok = registerCounted(file, info) && tovan::tovanttlib_DownloadHeader(stream, info.fontHandle, "Bench") &&
             tovan::tovanttlib_DownloadCharacter(stream, info.fontHandle, "Bench", 0, 0xFFFF);
        std::vector<std::uint8_t> codes(tovan::codeBitSetBytes);
        for (std::uint8_t plane = 1; ok && everyPlane && plane <= 16; ++plane) {
            ok = tovan::tovanttlib_GetPlaneCodes(info.fontHandle, plane, codes.data());
            int inPlane = 0;
            for (const std::uint8_t byte : codes) inPlane += __builtin_popcount(byte);
            if (!ok || inPlane == 0) continue;
            characters += inPlane;
            const std::uint32_t first = std::uint32_t{plane} << 16;
            ok = tovan::tovanttlib_DownloadPlaneHeader(stream, info.fontHandle, "Bench-P", plane) &&
                 tovan::tovanttlib_DownloadCodePoints(stream, info.fontHandle, "Bench-P", first, first | 0xFFFF);
        }
        tovan::closeStream(stream);
        tovan::tovanttlib_Terminate();
        if (!ok) break;
    }
    if (!ok) state.SkipWithError("the downloads failed");
    state.counters["code_points_above_U+FFFF"] = static_cast<double>(characters);
    state.counters["peak_heap_KB"] = static_cast<double>(HeapCount::peak) / 1024;
    state.counters["largest_block_KB"] = static_cast<double>(HeapCount::largest) / 1024;
    state.counters["left_after_terminate"] = static_cast<double>(HeapCount::live);
}
BENCHMARK_CAPTURE(BM_LibraryPeakHeapOverPlanes, uming, uming)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibraryPeakHeapOverPlanes, zenhei, zenHei)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
