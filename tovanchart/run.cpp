// The run sequence of the chart tool: options, files, TrueType library (and what the font
// maps, when the charts ask), stream, job envelope, session, downloaded fonts (one for each
// plane charted), charts, closing escape, then every resource released in order and the
// closing line.
#include "tovanchart/run.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "jobtool/standarddescriptors.h"
#include "outputfile/outputfile.h"
#include "tovanchart/chart.h"
#include "tovanchart/codechartrun.h"
#include "tovanchart/fontfile.h"
#include "tovanchart/glyphcharts.h"
#include "tovanchart/listing.h"
#include "tovanchart/options.h"
#include "tovanchart/preparation.h"
#include "tovanchart/truetypefont.h"

namespace tovan {

namespace {

constexpr std::uint8_t jobLanguageEscape[] = {0x1B, '%', '-', '1', '2', '3', '4', '5', 'X'};
constexpr std::string_view languageSwitch = "@QEM ENTER LANGUAGE=TOVAN\n";
// The stream header's comment: 42 characters and their terminating zero byte.
constexpr char headerNotice[] = "TOVAN character chart, tovanchart V2.0 job";
static_assert(sizeof headerNotice == 43);

template <std::size_t n>
void writeBytes(Stream* stream, const std::uint8_t (&bytes)[n]) {
    writeRawBytes(stream, bytes, n);
}

void writeText(Stream* stream, std::string_view text) {
    writeRawBytes(stream, reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<std::uint32_t>(text.size()));
}

// The output name "-" sends the job to standard output.
bool isStandardOutput(const char* outputName) { return std::string_view(outputName) == "-"; }

void writeJobOpening(Stream* stream) {
    writeBytes(stream, jobLanguageEscape);
    writeText(stream, languageSwitch);
    writeStreamHeader(stream, 2, 0, reinterpret_cast<const std::uint8_t*>(headerNotice), sizeof headerNotice);
}

void writeJobClosing(Stream* stream) { writeBytes(stream, jobLanguageEscape); }

// Hands out what is still buffered, then releases the stream.
struct StreamFinisher {
    void operator()(Stream* stream) const {
        stream->flushCallback(stream, stream->userData, stream->buffer, stream->fillCount);
        closeStream(stream);
    }
};
using JobStream = std::unique_ptr<Stream, StreamFinisher>;

// The job's file, with a buffer of its own: the stream hands over at most 4 KB at a time,
// a few bytes after most operators, and the buffer gathers them into large writes. A named
// output is a file that takes the output's name only when the run has ended well (a failed
// or stopped run leaves an earlier job as it was).
// Standard output as the output takes the job alone: the job gets a descriptor of its own,
// claimed before anything is printed, and descriptor 1 then leads to standard error, so that
// every console line the run prints on standard output lands there, each line as it is
// printed. And a job on standard output goes there only once the steps that can fail are
// behind it: until release() an unnamed temporary file holds it (on disk, however large the
// fonts make it), and a run that stops before then leaves the pipe empty rather than holding
// a job cut short.
class JobFile {
public:
    JobFile() = default;
    ~JobFile() {
        if (held_ != nullptr) std::fclose(held_);  // a job that failed before its release is never sent
        if (job_ >= 0) {
            if (file_ != nullptr) {
                std::fclose(file_);
            } else {
                ::close(job_);
            }
        }
        std::free(buffer_);
    }
    JobFile(const JobFile&) = delete;
    JobFile& operator=(const JobFile&) = delete;

    // Takes standard output for the job and leads descriptor 1 to standard error; false, with
    // the console left as it was and errno saying why, when that cannot be done (the console
    // lines would land in the job).
    bool claimStandardOutput() {
        job_ = dup(STDOUT_FILENO);
        if (job_ < 0) return false;
        std::fflush(stdout);
        if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
            const int reason = errno;
            ::close(std::exchange(job_, -1));
            errno = reason;
            return false;
        }
        std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
        return true;
    }
    // The descriptor of the job on standard output, or -1.
    int jobDescriptor() const { return job_; }

    // False, with errno saying why, when the job has nowhere to go.
    bool create(const char* name) {
        if (isStandardOutput(name)) {
            if (job_ < 0 || (held_ = openHoldingFile()) == nullptr) return false;
            file_ = fdopen(job_, "wb");
            if (file_ == nullptr) return false;
        } else {
            if (!named_.open(name)) return false;
            file_ = named_.stream();
        }
        // Without the memory for it, every piece goes to the file as it comes.
        buffer_ = static_cast<std::uint8_t*>(std::malloc(bufferBytes));
        capacity_ = buffer_ != nullptr ? bufferBytes : 0;
        return true;
    }

    // Takes one piece of the job.
    void write(const std::uint8_t* bytes, std::size_t count) {
        if (heldLost_) return;  // the rest of a job whose start is lost would only mislead
        if (count > capacity_ - gathered_) writeGathered();
        if (count <= capacity_ - gathered_) {
            std::memcpy(buffer_ + gathered_, bytes, count);
            gathered_ += count;
        } else {
            // The run has one thread: the file needs no lock around its writes.
            fwrite_unlocked(bytes, 1, count, destination());
        }
    }

    // The job is sent from now on, what was held first. A held job that could not be kept
    // whole is not sent at all, and the closing says so.
    void release() {
        writeGathered();
        if (held_ == nullptr) return;
        std::FILE* held = std::exchange(held_, nullptr);
        heldLost_ = std::fflush(held) != 0 || std::ferror(held) != 0 || std::fseek(held, 0, SEEK_SET) != 0;
        std::uint8_t piece[64 * 1024];
        while (!heldLost_) {
            const std::size_t count = fread_unlocked(piece, 1, sizeof piece, held);
            if (count > 0) fwrite_unlocked(piece, 1, count, file_);
            if (count < sizeof piece) {
                heldLost_ = std::ferror(held) != 0;
                break;
            }
        }
        std::fclose(held);
    }

    // Closes the file, a named one taking the output's name; false when any byte of the
    // job failed to reach it.
    bool close() {
        release();
        if (job_ < 0) return named_.commit() && !heldLost_;
        job_ = -1;
        const bool writeFailed = std::ferror(file_) != 0 || heldLost_;
        return std::fclose(std::exchange(file_, nullptr)) == 0 && !writeFailed;
    }

private:
    std::FILE* destination() const { return held_ != nullptr ? held_ : file_; }

    void writeGathered() {
        if (gathered_ > 0) fwrite_unlocked(buffer_, 1, gathered_, destination());
        gathered_ = 0;
    }

    static constexpr std::size_t bufferBytes = 256 * 1024;
    std::uint8_t* buffer_ = nullptr;  // from malloc
    std::size_t capacity_ = 0;
    std::size_t gathered_ = 0;
    ReplacingFile named_;            // the output named by -o
    std::FILE* file_ = nullptr;      // where the job goes: the named output's, or standard output's
    std::FILE* held_ = nullptr;      // the job on standard output until release()
    bool heldLost_ = false;          // a held job that could not be read back whole
    int job_ = -1;                   // standard output's descriptor for the job
};

// A run of more pages than a printer's tray holds, charting every block of its range mapped
// or not: one note says that -s charts only the blocks the font maps.
void noteLongRun(const Options& options) {
    if (options.trueTypeName == nullptr || options.mappedBlocksOnly || options.glyphCharts) return;
    const unsigned blocks = options.lastBlock - options.firstBlock + 1u;
    const unsigned pages = options.fourUp ? (blocks + 3) / 4 : blocks;
    if (pages > 256) std::printf("client: %u blocks to chart; -s charts only the blocks the font maps\n", blocks);
}

// The line of an output that cannot be created, with the system's reason (errno).
bool reportUncreatedOutput(const Options& options) {
    std::fprintf(stderr, "client: Unable to create %s for writing: %s\n", options.outputName, std::strerror(errno));
    return false;
}

bool createOutput(const Options& options, JobFile& output) {
    return output.create(options.outputName) || reportUncreatedOutput(options);
}

// Standard output for the job, when the output is "-": never a terminal, which would show
// the job's bytes, and a descriptor that was open when the tool started. False after printing why.
bool claimStandardOutput(const Options& options, JobFile& output, bool outputWasClosed) {
    if (!isStandardOutput(options.outputName)) return true;
    if (outputWasClosed) {
        std::fprintf(stderr, "client: standard output is closed; there is nowhere to write the job\n");
        return false;
    }
    if (isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "client: standard output is a terminal; redirect it to a file or a printer\n");
        return false;
    }
    if (output.claimStandardOutput()) return true;
    if (errno == EBADF) {
        std::fprintf(stderr, "client: standard output is closed; there is nowhere to write the job\n");
    } else {
        std::fprintf(stderr, "client: Unable to write the job to standard output: %s\n", std::strerror(errno));
    }
    return false;
}

// The flush callback of the job: the user data is the output file. Write errors stay in
// the file's error indicator, which the run checks when it closes the file.
void writeToFile(Stream* stream, void* userData, const std::uint8_t* bytes, std::int32_t count) {
    if (count > 0) static_cast<JobFile*>(userData)->write(bytes, static_cast<std::size_t>(count));
    stream->fillCount = 0;
}

}  // namespace

int runChartTool(int argc, char** argv) {
    const bool outputWasClosed = openClosedStandardDescriptors().output;
    Options options;
    if (const auto status = parseOptions(argc, argv, options)) return *status;
    if (options.listFaces) return listFontFaces(options);

    // A failed step returns at once, and what the run holds is released in reverse order of
    // these lines: the TrueType library, the font file, the stream with its pending bytes
    // flushed, then the output file. A complete run releases them itself, in the order of the job.
    JobFile output;
    JobStream stream;
    std::optional<FontFile> font;
    TrueTypeLibrary trueType;
    FontPreparation preparation;
    FontInfo fontInfo{};
    MappedCodes mappedCodes;
    // Only with -t; the code charts show what the font has in every cell.
    const bool chartsAskCoverage =
        options.mappedBlocksOnly || options.markUnmapped || (options.codeCharts && options.trueTypeName != nullptr);
    CodeChartJob codeCharts;
    GlyphFacts glyphFacts;
    GlyphNumbering glyphNumbering;

    // With the job on standard output, every console line goes to standard error from the start.
    if (!claimStandardOutput(options, output, outputWasClosed)) return 1;
    // The font is made ready and registered before the output is created: a font the tool
    // cannot chart leaves an earlier job of the same name as it was.
    if (options.trueTypeName != nullptr && !prepareFont(options, output.jobDescriptor(), font, preparation)) return 1;
    if (font && !registerTrueTypeFont(trueType, *font, options, preparation.faceCount, fontInfo)) return 1;
    if (font && !checkFullRepertoire(fontInfo, options)) return 1;
    const ChartedFont charted = font ? ChartedFont{&*font, &preparation, &fontInfo, &mappedCodes} : ChartedFont{};
    if (options.glyphCharts && !prepareGlyphCharts(options, charted, options.codeCharts ? &glyphFacts : nullptr,
                                                   glyphNumbering.glyphCount)) {
        return 1;
    }
    if (chartsAskCoverage && !readMappedCodes(fontInfo, options, mappedCodes)) return 1;
    if (font && options.verticalSubstitution && !noteVerticalForms(fontInfo, options)) return 1;
    if (options.codeCharts &&
        !prepareCodeCharts(options, charted, options.glyphCharts ? &glyphFacts : nullptr, codeCharts)) {
        return 1;
    }
    noteLongRun(options);
    if (!createOutput(options, output)) return 1;

    stream.reset(createStream(4096, &writeToFile, &output));
    if (!stream) {
        std::fprintf(stderr, "Error: Stream not initialized.\n");
        // Also without a TrueType file: the library then only notes that it was not set up.
        trueType.terminate();
        return 1;
    }

    writeJobOpening(stream.get());
    beginChartSession(stream.get());
    if (font && !downloadTrueTypeFont(stream.get(), fontInfo, options, chartsAskCoverage ? &mappedCodes : nullptr)) {
        return 1;
    }
    if (font && options.codeCharts && !downloadCircle(stream.get(), options, charted, codeCharts)) return 1;
    output.release();  // nothing after this fails but the writing itself
    const unsigned chartCount =
        options.codeCharts
            ? writeCodeCharts(stream.get(), codeCharts)
            : drawCharts(stream.get(), options.fontName, options.mapping, options.firstBlock, options.lastBlock,
                         options.fourUp, options.verticalSubstitution, options.verticalRotation,
                         {{&mappedCodes, options.mappedBlocksOnly, options.markUnmapped},
                          options.paper,
                          options.glyphCharts ? &glyphNumbering : nullptr});
    if (options.mappedBlocksOnly) {
        std::printf("client: %u of %u blocks have mapped codes\n", chartCount, options.lastBlock - options.firstBlock + 1u);
    }
    endChartSession(stream.get());
    writeJobClosing(stream.get());

    stream.reset();  // flushes what is still buffered, then closes the stream
    if (!output.close()) {
        std::fprintf(stderr, "client: Unable to write %s\n", options.outputName);
        return 1;
    }
    if (font) trueType.terminate();
    font.reset();
    std::printf("\nDONE\n\n");
    return 0;
}

}  // namespace tovan
