// Pages drawn on several threads, each reading the whole job and drawing the pages it claims.
#include "tovanview/drawing.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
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

// The order in which the threads write their pages: a page's file is written once every page
// of the range before it is settled, and only when one thread would write it too: when every
// page before it was written and the drawing did not stop at a fault before it. The pages
// written are then those of one thread however the threads run.
class PageOrder {
public:
    explicit PageOrder(std::uint32_t first) : next_(first) {}

    // Waits until every page before `page` is settled; true when the page is to be written.
    bool turn(std::uint32_t page) {
        std::unique_lock<std::mutex> lock(lock_);
        settled_.wait(lock, [&] { return next_ == page || page > last_; });
        return page <= last_;
    }
    static bool turnOf(void* order, std::uint32_t page) { return static_cast<PageOrder*>(order)->turn(page); }

    // Every page claimed is settled once: written, or not (it could not be, or it was not to
    // be); no page after one that could not be written is.
    void settle(std::uint32_t page, bool written) {
        {
            const std::lock_guard<std::mutex> lock(lock_);
            if (!written) last_ = std::min(last_, page - 1);
            ahead_.insert(page);
            while (!ahead_.empty() && *ahead_.begin() == next_) {
                ahead_.erase(ahead_.begin());
                ++next_;
            }
        }
        settled_.notify_all();
    }

    // A thread stopped at a fault of the job after page `page` began: one thread begins no
    // page after it.
    void noPageAfter(std::uint32_t page) {
        {
            const std::lock_guard<std::mutex> lock(lock_);
            last_ = std::min(last_, page);
        }
        settled_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable settled_;
    std::uint32_t next_;               // the first page not settled
    std::set<std::uint32_t> ahead_;    // pages settled after it
    std::uint32_t last_ = UINT32_MAX;  // the last page that may be written
};

// The cairo output of a thread, which counts its pages done and settles each page it takes
// in the order of the pages.
class CountingDevice : public DrawingDevice {
public:
    CountingDevice(const CairoOutput& output, PageOrder& order, Progress& progress)
        : device_(makeCairoDevice(output, &PageOrder::turnOf, &order)), order_(order), progress_(progress) {}

    bool beginPage(const PageSetup& page) override {
        page_ = page.number;
        if (device_->beginPage(page)) return true;
        order_.settle(page_, false);
        return false;
    }
    void fillBox(const PageBox& box) override { device_->fillBox(box); }
    void drawGlyphs(const GlyphRun& run) override { device_->drawGlyphs(run); }
    bool endPage() override {
        const bool written = device_->endPage();
        order_.settle(page_, written);
        if (!written) return false;
        progress_.pageDone();
        return true;
    }
    bool finish() override { return device_->finish(); }
    const std::string& failure() const override { return device_->failure(); }

private:
    std::unique_ptr<DrawingDevice> device_;
    PageOrder& order_;
    Progress& progress_;
    std::uint32_t page_ = 0;
};

// One thread's reading of the job: its fonts, output and renderer, and its notes, each with
// the place in the job of the operator that gave it.
class Worker : public JobConsumer {
public:
    Worker(const CairoOutput& output, const RenderSettings& settings, Claims& claims, PageOrder& order,
           Progress& progress)
        : device_(output, order, progress),
          claims_(claims),
          order_(order),
          renderer_(device_, fonts_, settings, [this](const std::string& note) { notes_.push_back({at_, note}); },
                    [&claims](std::uint32_t page) { return claims.claim(page); }) {}

    void operation(const Operator& op) override {
        at_ = op.offset;
        renderer_.operation(op);
        if (renderer_.stopped()) stopping();
    }

    void draw(std::span<const std::uint8_t> job, std::size_t available) {
        const JobError read = readJob(job, available, [available] { return available; }, *this);
        at_ = std::numeric_limits<std::size_t>::max();
        fault_ = renderer_.finish(read);
        if (fault_ || !renderer_.outputFailure().empty()) stopping();
    }

    struct Note {
        std::size_t at;
        std::string text;
    };
    const std::vector<Note>& notes() const { return notes_; }
    const JobError& fault() const { return fault_; }
    const Renderer& renderer() const { return renderer_; }
    // Whether the drawing stopped at a fault or a failure of its own (not at a page it was
    // not to write), and where in the job: at the operator the renderer stopped at, or past
    // the last for a stop at the end. One thread would stop at the first of those places.
    bool stoppedOnItsOwn() const { return fault_ || !renderer_.outputFailure().empty(); }
    std::size_t stoppedAt() const { return stoppedAt_; }

private:
    // The drawing stops here: no thread claims a page after it, nor, after a fault of the job,
    // writes one begun after the page under way. (A failed output settled its page already.)
    void stopping() {
        claims_.stop = true;
        if (stoppedAt_ != notStopped) return;
        stoppedAt_ = at_;
        if (renderer_.outputFailure().empty()) order_.noPageAfter(renderer_.pagesInJob());
    }

    static constexpr std::size_t notStopped = std::numeric_limits<std::size_t>::max();
    FontBook fonts_;
    CountingDevice device_;
    Claims& claims_;
    PageOrder& order_;
    Renderer renderer_;
    std::size_t at_ = 0;
    std::size_t stoppedAt_ = notStopped;
    std::vector<Note> notes_;
    JobError fault_;
};

// The threads' notes in the order of the job up to `end` (where one thread would have
// stopped), each once: each thread names a note at the first place it meets it, and one
// thread would have named it at the first of those.
std::vector<std::string> notesOf(const std::vector<std::unique_ptr<Worker>>& workers, std::size_t end) {
    std::vector<Worker::Note> all;
    for (const auto& worker : workers) {
        for (const Worker::Note& note : worker->notes()) {
            if (note.at <= end) all.push_back(note);
        }
    }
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
    PageOrder order(settings.pages.first);
    if (output.kind == OutputKind::pdf) threads = 1;
    std::vector<std::unique_ptr<Worker>> workers;
    for (unsigned i = 0; i < std::max(threads, 1u); ++i) {
        workers.push_back(std::make_unique<Worker>(output, settings, claims, order, progress));
    }
    std::vector<std::thread> others;
    for (std::size_t i = 1; i < workers.size(); ++i) {
        others.emplace_back([&, i] { workers[i]->draw(job, available); });
    }
    workers[0]->draw(job, available);
    for (std::thread& thread : others) thread.join();

    DrawnPages drawn;
    // The thread that stopped first: one thread stops there, and that thread read the job
    // exactly as far, so its fault and its output's failure are those one thread finds.
    // What the others read after that place is not told. Of two stops at the end, the one
    // whose output failed there has the fault of the job too.
    const Worker* first = nullptr;
    const auto earlier = [](const Worker& a, const Worker& b) {
        return std::pair(a.stoppedAt(), a.renderer().outputFailure().empty()) <
               std::pair(b.stoppedAt(), b.renderer().outputFailure().empty());
    };
    for (const auto& worker : workers) {
        const Renderer& r = worker->renderer();
        drawn.inJob = std::max(drawn.inJob, r.pagesInJob());
        drawn.drawn += r.pagesDrawn();
        if (r.pagesDrawn() > 0) {
            drawn.first = drawn.first == 0 ? r.firstPageDrawn() : std::min(drawn.first, r.firstPageDrawn());
            drawn.last = std::max(drawn.last, r.lastPageDrawn());
        }
        if (worker->stoppedOnItsOwn() && (first == nullptr || earlier(*worker, *first))) first = worker.get();
    }
    std::size_t end = std::numeric_limits<std::size_t>::max();
    if (first != nullptr) {
        drawn.fault = first->fault();
        drawn.outputFailure = first->renderer().outputFailure();
        end = first->stoppedAt();
    }
    drawn.notes = notesOf(workers, end);
    return drawn;
}

}  // namespace tovan
