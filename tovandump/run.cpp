// The run of tovandump, top-down in the order of its work.
#include "tovandump/run.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "jobreader/jobreader.h"
#include "tovandump/listing.h"
#include "tovandump/options.h"
#include "tovandump/summary.h"

namespace tovan {

namespace {

// A font name as a file name: path separators and control bytes become '_'.
std::string fileNameOf(const std::string& fontName) {
    std::string name;
    for (const char c : fontName) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are kept, so a UTF-8 name survives; compared as plain char they could
        // be negative and be taken for control bytes.
        name += (b < 0x20 || b == 0x7F || c == '/' || c == '\\') ? '_' : c;
    }
    // An empty name becomes _.ttf and two dots become _...ttf, instead of names made of dots
    // before the suffix.
    if (name.empty() || name == "." || name == "..") name = "_" + name;
    return name + ".ttf";
}

int writeFonts(const FontCollector& collector, const std::string& dir, std::FILE* out, std::FILE* err) {
    std::error_code ec;
    // The error code keeps this call from throwing. If the folder could not be made, opening the
    // files in it fails and is reported for each font below.
    std::filesystem::create_directories(dir, ec);
    int status = 0;
    for (const DownloadedFont& font : collector.fonts()) {
        std::vector<std::uint8_t> file;
        // A font that cannot be rebuilt is reported and passed over, so the others are still
        // written, and the status remembers the failure.
        if (const JobError e = rebuildFont(font, file)) {
            std::fprintf(out, "\"%s\": %s\n", font.name.c_str(), describe(e).c_str());
            status = 1;
            continue;
        }
        const std::filesystem::path path = std::filesystem::path(dir) / fileNameOf(font.name);
        std::ofstream stream(path, std::ios::binary);
        stream.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        // Closing writes out what is still buffered, so the stream is tested after it; a full disk
        // may show only here. A file that could not be opened fails the same test.
        stream.close();
        if (!stream) {
            std::fprintf(err, "cannot write %s\n", path.c_str());
            status = 1;
            continue;
        }
        std::fprintf(out, "wrote %s: %zu glyphs of %zu characters, %zu bytes\n", path.c_str(), font.glyphCount(),
                     font.recordCount, file.size());
    }
    return status;
}

// What the listing and the summary are written to: standard output, which must take all of
// it. False after printing why not.
bool outputWritten(std::FILE* out, std::FILE* err) {
    // Cleared so that the reason printed belongs to this flush. When an earlier write failed and
    // the flush sets no error, the message goes without a reason.
    errno = 0;
    if (std::fflush(out) == 0 && !std::ferror(out)) return true;
    std::fprintf(err, "tovandump: cannot write standard output%s%s\n", errno != 0 ? ": " : "",
                 errno != 0 ? std::strerror(errno) : "");
    return false;
}

}  // namespace

int runDump(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
    DumpOptions options;
    JobBytes job;
    // A status returned here ends the run at once; otherwise the options are filled in and the job
    // is ready to read.
    if (const auto status = startJobRun(dumpTool, argc, argv, &options, options.command, job, out, err)) return *status;
    // The listing and the summary are the run's output; the fonts' lines only tell of it.
    if (options.mode != DumpMode::fonts && options.command.outputClosed) {
        std::fprintf(err, "tovandump: standard output is closed; there is nowhere to write the %s\n",
                     options.mode == DumpMode::summary ? "summary" : "listing");
        return 1;
    }

    // An error in reading the job and one in its font data are kept apart, because finish is
    // called even when the reading stopped early. Either one makes the exit status 1.
    JobError fault;
    JobError dataFault;
    if (options.mode == DumpMode::listing) {
        Listing listing(out, options.full);
        fault = readJobFile(dumpTool, job, listing, err);
        dataFault = listing.finish();
    } else {
        Summary summary(options.mode == DumpMode::fonts);
        fault = readJobFile(dumpTool, job, summary, err);
        dataFault = summary.finish();
        if (options.mode == DumpMode::summary) {
            // The summary is printed after a fault too, and then covers what was gathered before
            // it.
            summary.print(out, job.bytes().size());
        } else if (!fault && !dataFault) {
            // Fonts are written only when the whole job was read without a fault; otherwise not
            // even the folder is created.
            return writeFonts(summary.fonts(), options.fontDir, out, err);
        }
        // A reading fault takes precedence and is printed below, so a summary or font run gives
        // one reason at most.
        if (dataFault && !fault) std::fprintf(out, "%s\n", describe(dataFault).c_str());
    }
    if (fault) std::fprintf(out, "%s\n", describe(fault).c_str());
    if (!outputWritten(out, err)) return 1;
    return fault || dataFault ? 1 : 0;
}

}  // namespace tovan
