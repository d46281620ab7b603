// The run of tovanview, top-down in the order of its work.
#include "tovanview/run.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <string>
#include <thread>

#include "jobreader/jobreader.h"
#include "tovanview/cairodevice.h"
#include "tovanview/drawing.h"
#include "tovanview/options.h"

namespace tovan {

namespace {

CairoOutput outputOf(const ViewOptions& options) {
    const std::string& jobPath = options.command.jobPath;
    return CairoOutput{options.output, options.outputPath, options.pngName, options.dpi,
                       jobPath == "-" ? std::string() : jobPath, options.smooth};
}

// What was written: "charts.pdf" or "page-003.png to page-007.png".
std::string writtenNames(const ViewOptions& options, const DrawnPages& drawn) {
    if (options.output == OutputKind::pdf) return options.outputPath;
    const std::string first = outputNameOf(options.pngName, drawn.first);
    if (drawn.drawn == 1) return first;
    return first + " to " + outputNameOf(options.pngName, drawn.last);
}

// Why no page was drawn.
std::string nothingDrawn(const PageRange& pages, std::uint32_t pagesInJob) {
    if (pages.first == 1 && pages.last == UINT32_MAX) return pagesInJob == 0 ? "the job has no pages" : "";
    std::string range = std::to_string(pages.first);
    if (pages.last != pages.first) range += "-" + (pages.last == UINT32_MAX ? "" : std::to_string(pages.last));
    return "--pages " + range + " selects none of the job's " + std::to_string(pagesInJob) + " pages";
}

// Threads to draw on: as many as asked, else one on each core; no more than the pages.
unsigned threadsFor(const ViewOptions& options, std::uint32_t pages) {
    const unsigned cores = options.threads != 0 ? options.threads : std::max(std::thread::hardware_concurrency(), 1u);
    return std::clamp(pages, 1u, cores);
}

int render(const ViewOptions& options, JobBytes& job, std::FILE* out, std::FILE* err) {
    // The whole job in memory, its pages counted before any is drawn.
    std::string readFailure;
    if (!job.readAll(readFailure)) std::fprintf(err, "tovanview: %s\n", readFailure.c_str());
    const RenderSettings settings{options.paper, options.pages};
    const PagesToDraw pages = countPages(job.bytes(), job.filled(), settings);
    if (options.output == OutputKind::png && !options.pngName.numbered && pages.inRange > 1) {
        std::fprintf(err,
                     "tovanview: %u pages to draw need names of their own: %s holds no page number (as page-%%03d.png), "
                     "or choose one page with --pages\n",
                     pages.inRange, options.pngName.before.c_str());
        return 1;
    }

    // Fontconfig set up once, before the threads ask it for fonts.
    FcInit();
    Progress progress(err, pages.inRange);
    const DrawnPages drawn = drawPages(job.bytes(), job.filled(), outputOf(options), settings,
                                       threadsFor(options, pages.inRange), progress);
    progress.clear();
    for (const std::string& note : drawn.notes) std::fprintf(err, "tovanview: %s\n", note.c_str());

    int status = 0;
    const bool wholeJob = !drawn.fault && drawn.outputFailure.empty();
    // A PDF file that could not be written whole holds no page to speak of.
    const bool written = options.output == OutputKind::png || drawn.outputFailure.empty();
    if (drawn.drawn > 0 && written) {
        // The job's page count is known only when the whole job was read.
        const std::string ofJob = wholeJob ? " of " + std::to_string(drawn.inJob) : "";
        std::fprintf(out, "%u%s page%s drawn into %s\n", drawn.drawn, ofJob.c_str(),
                     drawn.drawn == 1 && !wholeJob ? "" : "s", writtenNames(options, drawn).c_str());
    } else if (wholeJob) {
        std::fprintf(err, "tovanview: no page to draw: %s\n", nothingDrawn(options.pages, drawn.inJob).c_str());
        status = 1;
    }
    if (!drawn.outputFailure.empty()) {
        std::fprintf(err, "tovanview: %s\n", drawn.outputFailure.c_str());
        status = 1;
    }
    if (drawn.fault) {
        std::fprintf(err, "tovanview: %s\n", describe(drawn.fault).c_str());
        status = 1;
    }
    return status;
}

}  // namespace

int runView(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
    ViewOptions options;
    JobBytes job;
    if (const auto status = startJobRun(viewTool, argc, argv, &options, options.command, job, out, err)) return *status;
    const int status = render(options, job, out, err);
    // Every font has been let go; fontconfig's own memory goes with it.
    FcFini();
    return status;
}

}  // namespace tovan
