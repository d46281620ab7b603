// Fonts made for the download timed beside their floor, FreeType alone loading every glyph's
// outline unscaled, in the same iterations: a face with PostScript outlines (one face of Noto
// Sans CJK Regular, 65,535 glyphs), the Type 1 font Nimbus Sans (855 glyphs), and the named
// instance Bold of a variable CJK font (12,728 glyphs, made by bench/make_variable_cjk.py; its
// path in TOVAN_VARIABLE_CJK, by default build-release/VariableCJK.ttf) beside FreeType
// loading every outline at that instance. The counter `ratio` is the making's time over
// FreeType's, `cpu_ratio` the same for processor time, which other work on a shared machine
// disturbs less. Beside them the whole -t run of the Noto face and the -t -n run of the
// instance, all 256 blocks. Each reports the peak of the process's heap during the work,
// counted by a malloc that wraps the C library's for this program (FreeType's memory included).
// Then the -t run of GNU Unifont's PCF beside reading the font and writing its job, and the
// peak of the heap in the -t run of a small hostile bitmap font. Last, the listing (-l) of the
// ten faces of Noto Sans CJK Regular beside FreeType reading each face's character map.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/chartjobs.h"
#include "bench/timing.h"
#include FT_MULTIPLE_MASTERS_H

#include "otfconvert/bitmapfont.h"
#include "otfconvert/freetypeface.h"
#include "otfconvert/instance.h"
#include "otfconvert/otfconvert.h"
#include "otfconvert/type1.h"
#include "otfconvert/hostilefonts.h"
#include "support/scratchdir.h"
#include "tovanchart/run.h"

// The heap in use and its peak, in the bytes malloc actually handed out.
namespace heap {
std::atomic<std::size_t> live{0};
std::atomic<std::size_t> peak{0};
void took(void* block) {
    if (block == nullptr) return;
    const std::size_t now = live += malloc_usable_size(block);
    for (std::size_t seen = peak; now > seen && !peak.compare_exchange_weak(seen, now);) {
    }
}
void gives(void* block) {
    if (block != nullptr) live -= malloc_usable_size(block);
}
// Starts a measurement: the peak from now on, over what is live now.
std::size_t start() {
    peak = live.load();
    return live;
}
}  // namespace heap

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) {
    void* block = __libc_malloc(size);
    heap::took(block);
    return block;
}
void* calloc(std::size_t count, std::size_t size) {
    void* block = __libc_calloc(count, size);
    heap::took(block);
    return block;
}
void* realloc(void* old, std::size_t size) {
    heap::gives(old);
    void* block = __libc_realloc(old, size);
    heap::took(block != nullptr || size == 0 ? block : old);
    return block;
}
void* memalign(std::size_t alignment, std::size_t size) {
    void* block = __libc_memalign(alignment, size);
    heap::took(block);
    return block;
}
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    *out = memalign(alignment, size);
    return *out == nullptr ? 12 : 0;  // ENOMEM
}
void free(void* block) {
    heap::gives(block);
    __libc_free(block);
}
}

namespace {

constexpr const char* notoSansCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

const char* notoPath() { return notoSansCjk; }
const char* nimbusPath() { return "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1"; }
// A variable CJK font of several thousand glyphs, made by bench/make_variable_cjk.py.
const char* variableCjk() {
    const char* path = std::getenv("TOVAN_VARIABLE_CJK");
    return path != nullptr ? path : "build-release/VariableCJK.ttf";
}
constexpr FT_UInt boldInstance = 3;

// A font converted beside FreeType loading it: its file, its face, the named instance both
// take (0: none), what to do without the file, and the conversion.
struct Source {
    const char* (*path)();
    long face;
    FT_UInt named;
    const char* missing;
    bool (*convert)(const char* path, std::uint32_t face, tovan::ConvertedFont&, tovan::ConversionFailure&);
};

bool convertType1(const char* path, std::uint32_t, tovan::ConvertedFont& font, tovan::ConversionFailure& failure) {
    return tovan::convertType1File(path, font, failure);
}

bool makeBold(const char* path, std::uint32_t face, tovan::ConvertedFont& font, tovan::ConversionFailure& failure) {
    return tovan::instanceFontFile(path, face, {boldInstance, {}}, font, failure);
}

constexpr Source notoSource{notoPath, 0, 0, "fonts-noto-cjk is not installed", tovan::convertFontFile};
// A Type 1 font of 855 glyphs, with its AFM file beside it.
constexpr Source nimbusSource{nimbusPath, 0, 0, "fonts-urw-base35 is not installed", convertType1};
constexpr Source boldSource{variableCjk, 0, boldInstance, "no variable CJK font: make it with bench/make_variable_cjk.py",
                            makeBold};

using tovan::bench::Clock;
using tovan::bench::cpuSeconds;
using tovan::bench::secondsSince;

// The floor: every glyph's outline decoded by FreeType, unscaled and unhinted; of a
// variable font, at its named instance `named` (from 1) when that is not 0.
bool loadEveryOutline(const char* path, long faceIndex, FT_UInt named, std::size_t& points) {
    const tovan::FreeTypeFace source(path, faceIndex);
    bool ok = static_cast<bool>(source);
    if (ok && named != 0) ok = FT_Set_Named_Instance(source.get(), named) == 0;
    for (FT_Long g = 0; ok && g < source->num_glyphs; ++g) {
        const auto glyph = static_cast<FT_UInt>(g);
        ok = FT_Load_Glyph(source.get(), glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0;
        if (ok) points += static_cast<std::size_t>(source->glyph->outline.n_points);
    }
    return ok;
}

// The counters of a run beside its floor, measured in the same iterations: `floorCounter`
// the floor's time an iteration in milliseconds, `ratio` the run's time over the floor's,
// `cpu_ratio` the same in processor time.
void setRatioCounters(benchmark::State& state, const char* floorCounter, double floorSeconds, double runSeconds,
                      double floorCpu, double runCpu) {
    const auto iterations = static_cast<double>(state.iterations());
    state.counters[floorCounter] = iterations > 0 ? floorSeconds / iterations * 1e3 : 0;
    state.counters["ratio"] = floorSeconds > 0 ? runSeconds / floorSeconds : 0;
    state.counters["cpu_ratio"] = floorCpu > 0 ? runCpu / floorCpu : 0;
}

void BM_ConversionBesideFreeType(benchmark::State& state, const Source* source) {
    const char* path = source->path();
    if (!std::filesystem::exists(path)) {
        state.SkipWithError(source->missing);
        return;
    }
    double freeTypeSeconds = 0, conversionSeconds = 0, freeTypeCpu = 0, conversionCpu = 0;
    std::size_t freeTypePeak = 0, conversionPeak = 0, fontBytes = 0;
    for (auto _ : state) {
        std::size_t base = heap::start();
        auto start = Clock::now();
        double cpu = cpuSeconds();
        std::size_t points = 0;
        if (!loadEveryOutline(path, source->face, source->named, points)) {
            state.SkipWithError("FreeType cannot load the face");
            break;
        }
        benchmark::DoNotOptimize(points);
        freeTypeSeconds += secondsSince(start);
        freeTypeCpu += cpuSeconds() - cpu;
        freeTypePeak = heap::peak - base;

        base = heap::start();
        start = Clock::now();
        cpu = cpuSeconds();
        tovan::ConvertedFont font;
        tovan::ConversionFailure failure;
        if (!source->convert(path, static_cast<std::uint32_t>(source->face), font, failure)) {
            state.SkipWithError("the conversion failed");
            break;
        }
        const double converted = secondsSince(start);
        conversionCpu += cpuSeconds() - cpu;
        conversionPeak = heap::peak - base;
        fontBytes = font.bytes.size();
        state.SetIterationTime(converted);
        conversionSeconds += converted;
    }
    setRatioCounters(state, "freetype_ms", freeTypeSeconds, conversionSeconds, freeTypeCpu, conversionCpu);
    state.counters["font_MB"] = static_cast<double>(fontBytes) / 1e6;
    state.counters["peak_heap_MB"] = static_cast<double>(conversionPeak) / 1e6;
    state.counters["freetype_peak_heap_MB"] = static_cast<double>(freeTypePeak) / 1e6;
}
BENCHMARK_CAPTURE(BM_ConversionBesideFreeType, NotoSansCJK, &notoSource)
    ->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConversionBesideFreeType, NimbusSansType1, &nimbusSource)
    ->UseManualTime()->Iterations(20)->Repetitions(5)->Unit(benchmark::kMillisecond);
// The named instance Bold of the variable CJK font beside FreeType loading every outline there.
BENCHMARK_CAPTURE(BM_ConversionBesideFreeType, InstanceOfVariableCJK, &boldSource)
    ->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

using tovan::bench::QuietStdout;

// One run of the chart tool in this process on the command line `words` (its name first),
// its console lines out of sight; its status.
int quietChartRun(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    QuietStdout quiet;
    return tovan::runChartTool(static_cast<int>(words.size()), argv.data());
}

// A whole run of the chart tool on a font that needs making: its source, and the options
// after -t FILE.
struct ToolRun {
    const Source* source;
    std::vector<std::string> options;
};

// The whole run: the font made, registered, every block downloaded and charted.
void BM_ToolRun(benchmark::State& state, const ToolRun* run) {
    const char* path = run->source->path();
    if (!std::filesystem::exists(path)) {
        state.SkipWithError(run->source->missing);
        return;
    }
    tovan::testing::ScratchDir dir;
    const std::string job = dir.file("chart.job");
    std::vector<std::string> words{"tovanchart", "-o", job, "-f", "Bench", "-t", path};
    words.insert(words.end(), run->options.begin(), run->options.end());
    std::size_t peak = 0;
    for (auto _ : state) {
        const std::size_t base = heap::start();
        const int status = quietChartRun(words);
        peak = heap::peak - base;
        if (status != 0) {
            state.SkipWithError("the run failed");
            break;
        }
    }
    state.counters["job_MB"] = static_cast<double>(std::filesystem::file_size(job)) / 1e6;
    state.counters["peak_heap_MB"] = static_cast<double>(peak) / 1e6;
}
// The -t run of the converted face, and the -t -n run of the instance.
const ToolRun postScriptRun{&notoSource, {}};
const ToolRun instanceRun{&boldSource, {"-n", "Bold"}};
BENCHMARK_CAPTURE(BM_ToolRun, PostScript, &postScriptRun)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ToolRun, Instance, &instanceRun)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// ---- A bitmap font: GNU Unifont's PCF (xfonts-unifont), 57,000 glyphs of 16 pixels in all
// 256 blocks.

constexpr const char* unifontPcf = "/usr/share/fonts/X11/misc/unifont.pcf.gz";

// Reading the font: FreeType loading every glyph's bitmap of its strike.
bool loadEveryBitmap(const char* path, std::size_t& pixels) {
    const tovan::FreeTypeFace source(path);
    bool ok = static_cast<bool>(source) && FT_Select_Size(source.get(), 0) == 0;
    for (FT_Long g = 0; ok && g < source->num_glyphs; ++g) {
        ok = FT_Load_Glyph(source.get(), static_cast<FT_UInt>(g), FT_LOAD_DEFAULT) == 0;
        if (ok) pixels += std::size_t{source->glyph->bitmap.rows} * source->glyph->bitmap.width;
    }
    return ok;
}

// One run of the chart tool, every block; its status.
int chartRun(const std::string& font, const std::string& job) {
    return quietChartRun({"tovanchart", "-o", job, "-f", "Bench", "-t", font});
}

// The -t run of Unifont's PCF (its outlines made, the font registered, every block downloaded
// and charted) beside its floor: FreeType reading every glyph's bitmap, and the same run on
// the TrueType font made of it, written to a file beforehand (which writes the same job).
// `ratio` is the run's time over the floor's; `conversion_peak_heap_MB` the peak of the heap
// while the font is made alone, beside `font_MB`, the size of the font it makes.
void BM_BitmapRunBesideFloor(benchmark::State& state) {
    if (!std::filesystem::exists(unifontPcf)) {
        state.SkipWithError("xfonts-unifont is not installed");
        return;
    }
    tovan::testing::ScratchDir dir;
    const std::string made = dir.file("unifont.ttf"), job = dir.file("chart.job");
    tovan::ConvertedFont font;
    tovan::ConversionFailure failure;
    std::size_t base = heap::start();
    if (!tovan::convertBitmapFontFile(unifontPcf, 0, {}, font, failure)) {
        state.SkipWithError("the conversion failed");
        return;
    }
    const double conversionPeak = static_cast<double>(heap::peak - base);
    const double fontBytes = static_cast<double>(font.bytes.size());
    {
        std::FILE* out = std::fopen(made.c_str(), "wb");
        std::fwrite(font.bytes.data(), 1, font.bytes.size(), out);
        std::fclose(out);
    }
    font = tovan::ConvertedFont{};
    double floorSeconds = 0, runSeconds = 0, floorCpu = 0, runCpu = 0;
    std::size_t runPeak = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        double cpu = cpuSeconds();
        std::size_t pixels = 0;
        if (!loadEveryBitmap(unifontPcf, pixels) || chartRun(made, job) != 0) {
            state.SkipWithError("the floor failed");
            break;
        }
        benchmark::DoNotOptimize(pixels);
        floorSeconds += secondsSince(start);
        floorCpu += cpuSeconds() - cpu;

        base = heap::start();
        start = Clock::now();
        cpu = cpuSeconds();
        if (chartRun(unifontPcf, job) != 0) {
            state.SkipWithError("the run failed");
            break;
        }
        const double ran = secondsSince(start);
        runCpu += cpuSeconds() - cpu;
        runPeak = heap::peak - base;
        state.SetIterationTime(ran);
        runSeconds += ran;
    }
    setRatioCounters(state, "floor_ms", floorSeconds, runSeconds, floorCpu, runCpu);
    state.counters["font_MB"] = fontBytes / 1e6;
    state.counters["conversion_peak_heap_MB"] = conversionPeak / 1e6;
    state.counters["run_peak_heap_MB"] = static_cast<double>(runPeak) / 1e6;
    state.counters["job_MB"] = static_cast<double>(std::filesystem::file_size(job)) / 1e6;
}
BENCHMARK(BM_BitmapRunBesideFloor)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// ---- A hostile bitmap font: 480 KB gzip-compressed, 65,000 glyphs of the same 44 x 44
// checkerboard, whose outlines would take some 680 MB. The -t run writing its job to a file:
// `peak_heap_MB` the peak of the heap during the run (the font unpacked, FreeType's face and
// the outlines made until the font is refused), `status` the run's.
void BM_HostileBitmapFontPeakHeap(benchmark::State& state) {
    tovan::testing::ScratchDir dir;
    const std::string bdf = dir.file("checkerboard.bdf"), job = dir.file("chart.job");
    {
        std::ofstream(bdf, std::ios::binary) << tovan::testing::checkerboardBdf(65000);
    }
    const std::string font = tovan::testing::gzipCopy(bdf);
    std::filesystem::remove(bdf);
    std::size_t peak = 0;
    int status = 0;
    for (auto _ : state) {
        const std::size_t base = heap::start();
        const auto start = Clock::now();
        status = chartRun(font, job);
        state.SetIterationTime(secondsSince(start));
        peak = heap::peak - base;
    }
    state.counters["font_KB"] = static_cast<double>(std::filesystem::file_size(font)) / 1e3;
    state.counters["peak_heap_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["status"] = status;
}
BENCHMARK(BM_HostileBitmapFontPeakHeap)->UseManualTime()->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

// ---- The listing of a collection of PostScript faces: Noto Sans CJK Regular, 10 faces of
// 65,535 glyphs.

// The floor of a listing: what any reader of a face's names and codes does, FreeType opening
// each face of the file (which reads its names) and walking its Unicode character map.
bool readEveryCharacterMap(const char* path, std::size_t& codes) {
    FT_Long faces = 1;
    for (FT_Long face = 0; face < faces; ++face) {
        const tovan::FreeTypeFace source(path, face);
        if (!source || FT_Select_Charmap(source.get(), FT_ENCODING_UNICODE) != 0) return false;
        faces = source->num_faces;
        FT_UInt glyph = 0;
        for (FT_ULong code = FT_Get_First_Char(source.get(), &glyph); glyph != 0;
             code = FT_Get_Next_Char(source.get(), code, &glyph)) {
            ++codes;
        }
    }
    return true;
}

// The listing of every face (names, outlines, codes and blocks) beside its floor, in the same
// iterations; `ratio` is the listing's time over the floor's. The goal is a listing within a
// second, which the run's own time shows.
void BM_ListingBesideFloor(benchmark::State& state) {
    if (!std::filesystem::exists(notoSansCjk)) {
        state.SkipWithError("fonts-noto-cjk is not installed");
        return;
    }
    const std::vector<std::string> words{"tovanchart", "-l", "-t", notoSansCjk};
    double floorSeconds = 0, listingSeconds = 0, floorCpu = 0, listingCpu = 0;
    std::size_t peak = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        double cpu = cpuSeconds();
        std::size_t codes = 0;
        if (!readEveryCharacterMap(notoSansCjk, codes)) {
            state.SkipWithError("the floor failed");
            break;
        }
        benchmark::DoNotOptimize(codes);
        floorSeconds += secondsSince(start);
        floorCpu += cpuSeconds() - cpu;

        const std::size_t base = heap::start();
        start = Clock::now();
        cpu = cpuSeconds();
        const int status = quietChartRun(words);
        const double listed = secondsSince(start);
        listingCpu += cpuSeconds() - cpu;
        peak = heap::peak - base;
        if (status != 0) {
            state.SkipWithError("the listing failed");
            break;
        }
        state.SetIterationTime(listed);
        listingSeconds += listed;
    }
    setRatioCounters(state, "floor_ms", floorSeconds, listingSeconds, floorCpu, listingCpu);
    state.counters["peak_heap_MB"] = static_cast<double>(peak) / 1e6;
}
BENCHMARK(BM_ListingBesideFloor)->UseManualTime()->Iterations(5)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
