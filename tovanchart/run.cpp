// The run sequence of the chart tool: options, files, TrueType library, stream, job
// envelope, session, downloaded font (and what it maps, when the charts ask), charts,
// closing escape, then every resource released in order and the closing line.
#include "tovanchart/run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "tovanchart/chart.h"
#include "tovanchart/conversion.h"
#include "tovanchart/fontfile.h"
#include "tovanchart/instance.h"
#include "tovanchart/options.h"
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

// True when the open font and the output are one and the same file, however they were named;
// for standard output, whatever the shell redirected it onto (`>> font.ttf` included).
bool sameFile(std::FILE* font, const char* outputName) {
    struct stat fontStat {};
    struct stat outputStat {};
    const int outputFound = isStandardOutput(outputName) ? fstat(STDOUT_FILENO, &outputStat) : stat(outputName, &outputStat);
    if (fstat(fileno(font), &fontStat) != 0 || outputFound != 0) return false;
    return fontStat.st_dev == outputStat.st_dev && fontStat.st_ino == outputStat.st_ino;
}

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

// The TrueType file, opened before the output so that a missing font leaves no output behind.
bool openFontFile(const Options& options, std::optional<FontFile>& font) {
    std::FILE* file = std::fopen(options.trueTypeName, "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "client: Unable to open %s for reading\n", options.trueTypeName);
        return false;
    }
    font.emplace(file);
    // Creating the output would truncate the font it is about to read.
    if (sameFile(file, options.outputName)) {
        std::fprintf(stderr, "client: %s is the TrueType file %s; it would be overwritten\n", options.outputName,
                     options.trueTypeName);
        return false;
    }
    return true;
}

// The output file, with a buffer of its own: the stream hands over at most 4 KB at a time,
// a few bytes after most operators, and the buffer gathers them into large writes.
// Standard output as the output takes the job alone: the job keeps the descriptor it
// was given, and descriptor 1 then leads to standard error, so that every console line
// the run prints on standard output lands there, each line as it is printed.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile() {
        if (file_ != nullptr) {
            writeGathered();
            std::fclose(file_);
        }
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool create(const char* name) {
        file_ = isStandardOutput(name) ? takeStandardOutput() : std::fopen(name, "wb");
        if (file_ == nullptr) return false;
        // Without the memory for it, every piece goes to the file as it comes.
        buffer_.reset(new (std::nothrow) std::uint8_t[bufferBytes]);
        capacity_ = buffer_ ? bufferBytes : 0;
        return true;
    }

    // Takes one piece of the job.
    void write(const std::uint8_t* bytes, std::size_t count) {
        if (count > capacity_ - gathered_) writeGathered();
        if (count <= capacity_ - gathered_) {
            std::memcpy(buffer_.get() + gathered_, bytes, count);
            gathered_ += count;
        } else {
            // The run has one thread: the file needs no lock around its writes.
            fwrite_unlocked(bytes, 1, count, file_);
        }
    }

    // Closes the file; false when any byte of the job failed to reach it.
    bool close() {
        writeGathered();
        const bool writeFailed = std::ferror(file_) != 0;
        return std::fclose(std::exchange(file_, nullptr)) == 0 && !writeFailed;
    }

private:
    // The job's own copy of standard output; null, with the console left as it was, when
    // descriptor 1 cannot be led to standard error (the console lines would land in the job).
    static std::FILE* takeStandardOutput() {
        const int job = dup(STDOUT_FILENO);
        std::FILE* file = job < 0 ? nullptr : fdopen(job, "wb");
        if (file == nullptr) {
            if (job >= 0) ::close(job);
            return nullptr;
        }
        std::fflush(stdout);
        if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
            std::fclose(file);
            return nullptr;
        }
        std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
        return file;
    }

    void writeGathered() {
        if (gathered_ > 0) fwrite_unlocked(buffer_.get(), 1, gathered_, file_);
        gathered_ = 0;
    }

    static constexpr std::size_t bufferBytes = 256 * 1024;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t gathered_ = 0;
    std::FILE* file_ = nullptr;
};

bool createOutput(const Options& options, OutputFile& output) {
    if (!output.create(options.outputName)) {
        std::fprintf(stderr, "client: Unable to create %s for writing\n", options.outputName);
        return false;
    }
    return true;
}

// The flush callback of the job: the user data is the output file. Write errors stay in
// the file's error indicator, which the run checks when it closes the file.
void writeToFile(Stream* stream, void* userData, const std::uint8_t* bytes, std::int32_t count) {
    if (count > 0) static_cast<OutputFile*>(userData)->write(bytes, static_cast<std::size_t>(count));
    stream->fillCount = 0;
}

}  // namespace

int runChartTool(int argc, char** argv) {
    Options options;
    if (const auto status = parseOptions(argc, argv, options)) return *status;

    // A failed step returns at once, and what the run holds is released in reverse order of
    // these lines: the TrueType library, the font file, the stream with its pending bytes
    // flushed, then the output file. A complete run releases them itself, in the order of the job.
    OutputFile output;
    JobStream stream;
    std::optional<FontFile> font;
    TrueTypeLibrary trueType;
    std::uint32_t faceCount = 0;
    FontInfo fontInfo{};
    MappedCodes mappedCodes;
    const bool chartsAskCoverage = options.mappedBlocksOnly || options.markUnmapped;  // only with -t

    if (options.trueTypeName != nullptr && !openFontFile(options, font)) return 1;
    if (font && !checkFontFace(*font, options, faceCount)) return 1;
    if (font && !prepareInstance(*font, options)) return 1;
    if (!createOutput(options, output)) return 1;
    if (font && !convertPostScriptOutlines(*font, options, options.faceIndex)) return 1;
    if (font && !registerTrueTypeFont(trueType, *font, options, faceCount, fontInfo)) return 1;

    stream.reset(createStream(4096, &writeToFile, &output));
    if (!stream) {
        std::fprintf(stderr, "Error: Stream not initialized.\n");
        // Also without a TrueType file: the library then only notes that it was not set up.
        trueType.terminate();
        return 1;
    }

    writeJobOpening(stream.get());
    beginChartSession(stream.get());
    if (font && !downloadTrueTypeFont(stream.get(), fontInfo, options)) return 1;
    if (chartsAskCoverage && !readMappedCodes(fontInfo, mappedCodes)) return 1;
    const unsigned charted =
        drawCharts(stream.get(), options.fontName, options.mapping, options.firstBlock, options.lastBlock,
                   options.fourUp, options.verticalSubstitution, options.verticalRotation,
                   {&mappedCodes, options.mappedBlocksOnly, options.markUnmapped});
    if (options.mappedBlocksOnly) {
        std::printf("client: %u of %u blocks have mapped codes\n", charted, options.lastBlock - options.firstBlock + 1u);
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
