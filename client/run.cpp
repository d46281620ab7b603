// The run sequence of the chart tool: options, files, stream, job envelope, session and
// charts, closing escape, then every resource released in order and the closing line.
#include "client/run.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string_view>

#include "client/chart.h"
#include "client/options.h"

namespace tovan {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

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

// True when both open files are one and the same file, however they were named.
bool sameFile(std::FILE* font, const char* outputName) {
    struct stat fontStat {};
    struct stat outputStat {};
    if (fstat(fileno(font), &fontStat) != 0 || stat(outputName, &outputStat) != 0) return false;
    return fontStat.st_dev == outputStat.st_dev && fontStat.st_ino == outputStat.st_ino;
}

void writeJobOpening(Stream* stream) {
    writeBytes(stream, jobLanguageEscape);
    writeText(stream, languageSwitch);
    writeStreamHeader(stream, 2, 0, reinterpret_cast<const std::uint8_t*>(headerNotice), sizeof headerNotice);
}

void writeJobClosing(Stream* stream) { writeBytes(stream, jobLanguageEscape); }

// Hands out what is still buffered, then releases the stream.
void finishStream(Stream* stream) {
    stream->flushCallback(stream, stream->userData, stream->buffer, stream->fillCount);
    closeStream(stream);
}

// Closes the output file; false when any byte of the job failed to reach it.
bool closeOutput(File output) {
    const bool writeFailed = std::ferror(output.get()) != 0;
    return std::fclose(output.release()) == 0 && !writeFailed;
}

}  // namespace

void writeToFile(Stream* stream, void* userData, const std::uint8_t* bytes, std::int32_t count) {
    if (count > 0) std::fwrite(bytes, 1, static_cast<std::size_t>(count), static_cast<std::FILE*>(userData));
    stream->fillCount = 0;
}

int runChartTool(int argc, char** argv) {
    Options options;
    if (const auto status = parseOptions(argc, argv, options)) return *status;

    File font;
    if (options.trueTypeName != nullptr) {
        font.reset(std::fopen(options.trueTypeName, "rb"));
        if (!font) {
            std::fprintf(stderr, "client: Unable to open %s for reading\n", options.trueTypeName);
            return 1;
        }
        // Creating the output would truncate the font it is about to read.
        if (sameFile(font.get(), options.outputName)) {
            std::fprintf(stderr, "client: %s is the TrueType file %s; it would be overwritten\n", options.outputName,
                         options.trueTypeName);
            return 1;
        }
    }

    File output(std::fopen(options.outputName, "wb"));
    if (!output) {
        std::fprintf(stderr, "client: Unable to create %s for writing\n", options.outputName);
        return 1;
    }

    Stream* stream = createStream(4096, &writeToFile, output.get());
    if (stream == nullptr) {
        std::fprintf(stderr, "Error: Stream not initialized.\n");
        return 1;
    }

    writeJobOpening(stream);
    beginChartSession(stream);
    drawCharts(stream, options.fontName, options.mapping, options.firstBlock, options.lastBlock, options.fourUp,
               options.verticalSubstitution, options.verticalRotation);
    endChartSession(stream);
    writeJobClosing(stream);
    finishStream(stream);

    if (!closeOutput(std::move(output))) {
        std::fprintf(stderr, "client: Unable to write %s\n", options.outputName);
        return 1;
    }
    font.reset();
    std::printf("\nDONE\n\n");
    return 0;
}

}  // namespace tovan
