// The run of tovanview, top-down in the order of its work.
#include "tovanview/run.h"

#include <fontconfig/fontconfig.h>

#include <string>

#include "jobreader/jobreader.h"
#include "tovanview/cairodevice.h"
#include "tovanview/fontbook.h"
#include "tovanview/options.h"
#include "tovanview/renderer.h"

namespace tovan {

namespace {

CairoOutput outputOf(const ViewOptions& options) {
    const std::string& jobPath = options.command.jobPath;
    return CairoOutput{options.output, options.outputPath, options.pngName, options.dpi,
                       jobPath == "-" ? std::string() : jobPath, options.smooth};
}

// What was written: "charts.pdf" or "page-003.png to page-007.png".
std::string writtenNames(const ViewOptions& options, const Renderer& renderer) {
    if (options.output == OutputKind::pdf) return options.outputPath;
    const std::string first = outputNameOf(options.pngName, renderer.firstPageDrawn());
    if (renderer.pagesDrawn() == 1) return first;
    return first + " to " + outputNameOf(options.pngName, renderer.lastPageDrawn());
}

// Why no page was drawn.
std::string nothingDrawn(const PageRange& pages, std::uint32_t pagesInJob) {
    if (pages.first == 1 && pages.last == UINT32_MAX) return pagesInJob == 0 ? "the job has no pages" : "";
    std::string range = std::to_string(pages.first);
    if (pages.last != pages.first) range += "-" + (pages.last == UINT32_MAX ? "" : std::to_string(pages.last));
    return "--pages " + range + " selects none of the job's " + std::to_string(pagesInJob) + " pages";
}

int render(const ViewOptions& options, JobBytes& job, std::FILE* out, std::FILE* err) {
    FontBook fonts;
    const auto device = makeCairoDevice(outputOf(options));
    Renderer renderer(*device, fonts, RenderSettings{options.paper, options.pages},
                      [err](const std::string& note) { std::fprintf(err, "tovanview: %s\n", note.c_str()); });

    const JobError readFault = readJobFile(viewTool, job, renderer, err);
    const JobError fault = renderer.finish(readFault);

    int status = 0;
    const bool wholeJob = !fault && renderer.outputFailure().empty();
    if (renderer.pagesDrawn() > 0) {
        // The job's page count is known only when the whole job was read.
        const std::string ofJob = wholeJob ? " of " + std::to_string(renderer.pagesInJob()) : "";
        std::fprintf(out, "%u%s page%s drawn into %s\n", renderer.pagesDrawn(), ofJob.c_str(),
                     renderer.pagesDrawn() == 1 && !wholeJob ? "" : "s", writtenNames(options, renderer).c_str());
    } else if (wholeJob) {
        std::fprintf(err, "tovanview: no page to draw: %s\n", nothingDrawn(options.pages, renderer.pagesInJob()).c_str());
        status = 1;
    }
    if (!renderer.outputFailure().empty()) {
        std::fprintf(err, "tovanview: %s\n", renderer.outputFailure().c_str());
        status = 1;
    }
    if (fault) {
        std::fprintf(err, "tovanview: %s\n", describe(fault).c_str());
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
