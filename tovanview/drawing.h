// The drawing of a job's pages on several threads at once. Each thread reads the whole job
// (its bytes are all in memory) with a renderer, fonts and an output of its own, and draws
// the pages it claims: a thread that reaches a page no other has claimed draws it, and the
// others pass over it. The state a page starts from is the job's up to that page, whichever
// thread reads it, so every page comes out exactly as one thread would draw it; a thread
// behind with a long page leaves the pages after it to the others. A page's image is made as
// soon as it is drawn, and its file written once every page before it is written: after a
// page that cannot be written no page is, and what is said ends where one thread would have
// stopped, so that the outcome never hangs on the thread count or on timing. FreeType faces
// and cairo surfaces are never shared between threads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "jobreader/jobreader.h"
#include "tovanview/cairodevice.h"
#include "tovanview/renderer.h"

namespace tovan {

// Pages to draw, counted before any is drawn.
struct PagesToDraw {
    std::uint32_t inJob = 0;   // as far as the job could be read
    std::uint32_t inRange = 0;  // of them, those the range selects
};

// The job's pages (its bytes, the first `available` of them read), counted by the renderer
// itself with no page drawn.
PagesToDraw countPages(std::span<const std::uint8_t> job, std::size_t available, const RenderSettings& settings);

// A line on standard error, on a terminal only, that says how many of the pages are drawn;
// written again as each page is done, and cleared at the end.
class Progress {
public:
    Progress(std::FILE* err, std::uint32_t pages);
    ~Progress() { clear(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void pageDone();
    void clear();

private:
    std::FILE* err_;
    std::uint32_t pages_;
    bool shown_;  // standard error is a terminal
    std::mutex lock_;
    std::uint32_t done_ = 0;
    bool written_ = false;
};

// What the threads drew, taken together as one thread would have told it.
struct DrawnPages {
    std::uint32_t inJob = 0;
    std::uint32_t drawn = 0, first = 0, last = 0;
    JobError fault;              // the first in the job
    std::string outputFailure;   // of the first page that could not be written
    std::vector<std::string> notes;  // in the order of the job, each once
};

// Draws the pages of the job (its bytes, the first `available` of them read) onto the
// output on `threads` threads (1 for a PDF file, which one thread writes).
DrawnPages drawPages(std::span<const std::uint8_t> job, std::size_t available, const CairoOutput& output,
                     const RenderSettings& settings, unsigned threads, Progress& progress);

}  // namespace tovan
