// Pages drawn on several threads, each reading the whole job and drawing the pages it claims.
#include "tovanview/drawing.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <set>
#include <thread>

namespace tovan {

namespace {

// A device that takes no page: the renderer counting pages draws none.
class NoDevice : public DrawingDevice {
public:
    bool beginPage(const PageSetup&) override { return false; }
    void fillBox(const PageBox&) override {}
    void drawGlyphs(const GlyphRun&) override {}
    bool endPage() override { return false; }
    bool finish() override { return true; }
    const std::string& failure() const override { return failure_; }

private:
    std::string failure_;
};

// What the threads share: the pages claimed so far, and whether the drawing stops.
struct Claims {
    PageRange range;
    std::atomic<std::uint32_t> claimed{0};  // pages of the range, from its first
    std::atomic<bool> stop{false};          // a thread met a fault or a failure of the output

    // Every thread reaches the pages of the range in order; the first to reach one draws it.
    // So a page is free exactly when all before it are taken, and claiming it is moving the
    // count on from it.
    bool claim(std::uint32_t page) {
        if (stop.load(std::memory_order_relaxed)) return false;
        std::uint32_t before = page - range.first;
        return claimed.compare_exchange_strong(before, before + 1);
    }
};

// The cairo output of a thread, which counts its pages done and knows the page it is on.
class CountingDevice : public DrawingDevice {
public:
    CountingDevice(std::unique_ptr<DrawingDevice> device, Progress& progress)
        : device_(std::move(device)), progress_(progress) {}

    bool beginPage(const PageSetup& page) override {
        page_ = page.number;
        return device_->beginPage(page);
    }
    void fillBox(const PageBox& box) override { device_->fillBox(box); }
    void drawGlyphs(const GlyphRun& run) override { device_->drawGlyphs(run); }
    bool endPage() override {
        if (!device_->endPage()) return false;
        progress_.pageDone();
        return true;
    }
    bool finish() override { return device_->finish(); }
    const std::string& failure() const override { return device_->failure(); }
    std::uint32_t page() const { return page_; }

private:
    std::unique_ptr<DrawingDevice> device_;
    Progress& progress_;
    std::uint32_t page_ = 0;
};

// One thread's reading of the job: its fonts, output and renderer, and its notes, each with
// the place in the job of the operator that gave it.
class Worker : public JobConsumer {
public:
    Worker(const CairoOutput& output, const RenderSettings& settings, Claims& claims, Progress& progress)
        : device_(makeCairoDevice(output), progress),
          claims_(claims),
          renderer_(device_, fonts_, settings, [this](const std::string& note) { notes_.push_back({at_, note}); },
                    [&claims](std::uint32_t page) { return claims.claim(page); }) {}

    void operation(const Operator& op) override {
        at_ = op.offset;
        renderer_.operation(op);
        if (renderer_.stopped()) claims_.stop = true;
    }

    void draw(std::span<const std::uint8_t> job, std::size_t available) {
        const JobError read = readJob(job, available, [available] { return available; }, *this);
        at_ = std::numeric_limits<std::size_t>::max();
        fault_ = renderer_.finish(read);
        if (fault_ || !renderer_.outputFailure().empty()) claims_.stop = true;
    }

    struct Note {
        std::size_t at;
        std::string text;
    };
    const std::vector<Note>& notes() const { return notes_; }
    const JobError& fault() const { return fault_; }
    const Renderer& renderer() const { return renderer_; }
    // The page whose output failed.
    std::uint32_t failedPage() const { return device_.page(); }

private:
    FontBook fonts_;
    CountingDevice device_;
    Claims& claims_;
    Renderer renderer_;
    std::size_t at_ = 0;
    std::vector<Note> notes_;
    JobError fault_;
};

// The threads' notes in the order of the job, each once: each thread names a note at the
// first place it meets it, and one thread would have named it at the first of those.
std::vector<std::string> notesOf(const std::vector<std::unique_ptr<Worker>>& workers) {
    std::vector<Worker::Note> all;
    for (const auto& worker : workers) all.insert(all.end(), worker->notes().begin(), worker->notes().end());
    std::ranges::stable_sort(all, {}, &Worker::Note::at);
    std::vector<std::string> notes;
    std::set<std::string> named;
    for (Worker::Note& note : all) {
        if (named.insert(note.text).second) notes.push_back(std::move(note.text));
    }
    return notes;
}

}  // namespace

PagesToDraw countPages(std::span<const std::uint8_t> job, std::size_t available, const RenderSettings& settings) {
    NoDevice none;
    FontBook fonts;
    Renderer renderer(none, fonts, settings, {}, [](std::uint32_t) { return false; });
    renderer.finish(readJob(job, available, [available] { return available; }, renderer));
    const std::uint32_t inJob = renderer.pagesInJob();
    const PageRange& range = settings.pages;
    return {inJob, range.first > inJob ? 0 : std::min(inJob, range.last) - range.first + 1};
}

Progress::Progress(std::FILE* err, std::uint32_t pages) : err_(err), pages_(pages), shown_(isatty(fileno(err)) != 0) {}

void Progress::pageDone() {
    const std::lock_guard<std::mutex> lock(lock_);
    ++done_;
    if (!shown_) return;
    std::fprintf(err_, "\rtovanview: %u of %u pages drawn", done_, pages_);
    std::fflush(err_);
    written_ = true;
}

void Progress::clear() {
    const std::lock_guard<std::mutex> lock(lock_);
    if (!written_) return;
    std::fputs("\r\033[K", err_);
    std::fflush(err_);
    written_ = false;
}

DrawnPages drawPages(std::span<const std::uint8_t> job, std::size_t available, const CairoOutput& output,
                     const RenderSettings& settings, unsigned threads, Progress& progress) {
    Claims claims;
    claims.range = settings.pages;
    if (output.kind == OutputKind::pdf) threads = 1;
    std::vector<std::unique_ptr<Worker>> workers;
    for (unsigned i = 0; i < std::max(threads, 1u); ++i) {
        workers.push_back(std::make_unique<Worker>(output, settings, claims, progress));
    }
    std::vector<std::thread> others;
    for (std::size_t i = 1; i < workers.size(); ++i) {
        others.emplace_back([&, i] { workers[i]->draw(job, available); });
    }
    workers[0]->draw(job, available);
    for (std::thread& thread : others) thread.join();

    DrawnPages drawn;
    std::uint32_t failedPage = 0;
    for (const auto& worker : workers) {
        const Renderer& r = worker->renderer();
        drawn.inJob = std::max(drawn.inJob, r.pagesInJob());
        drawn.drawn += r.pagesDrawn();
        if (r.pagesDrawn() > 0) {
            drawn.first = drawn.first == 0 ? r.firstPageDrawn() : std::min(drawn.first, r.firstPageDrawn());
            drawn.last = std::max(drawn.last, r.lastPageDrawn());
        }
        if (worker->fault() && (!drawn.fault || worker->fault().offset < drawn.fault.offset)) drawn.fault = worker->fault();
        if (!r.outputFailure().empty() && (drawn.outputFailure.empty() || worker->failedPage() < failedPage)) {
            drawn.outputFailure = r.outputFailure();
            failedPage = worker->failedPage();
        }
    }
    drawn.notes = notesOf(workers);
    return drawn;
}

}  // namespace tovan
