// tovanview run as a user runs it: its exit status and console text, the files it writes
// and their names, refused command lines, jobs in grey, and jobs that are broken or draw what
// it does not.
#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "greyjobs.h"
#include "jobreader/jobreader.h"
#include "pixels.h"
#include "viewruns.h"

namespace tovan::testing {
namespace {

// Runs the built tovanview program as a process of its own and compares its exit status, console
// text and output files with exact expected values. A test makes a scratch folder, has the chart
// tool write a job there, in some cases edits the job's bytes at the offsets the job reader
// reports, and then runs the tool through runView or, for a terminal, through posix_spawn. Runs
// that must agree are compared byte for byte with a reference run. Since the messages hold full
// paths, such runs have to write to the same names, and their outputs are read before the next run
// replaces them.
constexpr const char* dejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The names are sorted because a directory is listed in no fixed order. Folders are listed as well
// as files, but not what is in them, so a comparison with this list also catches an output nobody
// expected.
std::vector<std::string> filesIn(const ScratchDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
    std::ranges::sort(names);
    return names;
}

// The page number in a file name is the page's number in the job, not its place among the pages
// drawn: with --pages 2- the first file is p2.png.
TEST(Png, PagesAreWrittenUnderTheirPageNumbers) {
    // The names here are bare, in the sorted order the folder listing is compared in. The loop
    // puts the scratch folder's path before them, both in the options and in the expected console
    // text.
    const struct {
        std::vector<std::string> options;
        std::vector<std::string> files;
        const char* out;
    } cases[] = {
        {{"-o", "page-%03d.png"}, {"page-001.png", "page-002.png", "page-003.png"}, "3 of 3 pages drawn into page-001.png to page-003.png\n"},
        {{"-o", "p%d.png", "--pages", "2-"}, {"p2.png", "p3.png"}, "2 of 3 pages drawn into p2.png to p3.png\n"},
        {{"-o", "%%_%4d.png", "--pages", "3"}, {"%_   3.png"}, "1 of 3 pages drawn into %_   3.png\n"},
        {{"-o", "only.png", "--pages", "2"}, {"only.png"}, "1 of 3 pages drawn into only.png\n"},
        {{"-o", "P.PNG", "--dpi", "30", "--pages=1"}, {"P.PNG"}, "1 of 3 pages drawn into P.PNG\n"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        // The chart tool's pages are chosen from 0, so -a 0 -z 2 gives a job of three pages, which
        // tovanview numbers 1 to 3.
        const std::string job = chartJob(dir, {"-f", "Courier", "-a", "0", "-z", "2"});
        std::filesystem::create_directory(dir.file("out"));
        std::vector<std::string> args{job};
        // Only the output name is moved into the out folder, known by its ending. Options and
        // their values, such as 2- or --dpi, go through as they are.
        for (const std::string& option : c.options) args.push_back(option.ends_with(".png") || option.ends_with(".PNG") ? dir.file("out/" + option) : option);
        const ToolRun run = runView(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        std::string out = c.out;
        for (const std::string& name : c.files) {
            // The console text names only the first and the last file, so a name between them,
            // such as page-002.png, is not found and is passed over. Replacing the first match is
            // enough, as no name stands twice in the text.
            const std::size_t at = out.find(name);
            if (at != std::string::npos) out.replace(at, name.size(), dir.file("out/" + name));
        }
        EXPECT_EQ(run.out, out);
        std::vector<std::string> written;
        // The job lies outside the out folder, so what is listed here is exactly what the run
        // wrote.
        for (const auto& entry : std::filesystem::directory_iterator(dir.file("out"))) written.push_back(entry.path().filename());
        std::ranges::sort(written);
        EXPECT_EQ(written, c.files);
    }
    // The size follows the resolution.
    ScratchDir dir;
    const std::string job = chartJob(dir, {"-f", "Courier", "-a", "0", "-z", "0"});
    // A4 is 210 x 297 mm, which at 72 dpi is 595.28 x 841.89 pixels. The expected 595 x 842
    // therefore fixes rounding to the nearest pixel.
    ASSERT_EQ(runView({job, "-o", dir.file("a4.png"), "--dpi", "72", "--paper", "a4"}).status, 0);
    const PageImage a4(dir.file("a4.png"));
    EXPECT_EQ(a4.width(), 595);
    EXPECT_EQ(a4.height(), 842);
}

// The count in the message is of the pages selected, not of the pages in the job: 2-3 of three
// pages gives 2. The job has to be read before that is known, and still no file may appear.
TEST(Png, ANameWithoutAPageNumberTakesOnlyOnePageAndIsRefusedBeforeAnyIsDrawn) {
    ScratchDir dir;
    const std::string job = chartJob(dir, {"-f", "Courier", "-a", "0", "-z", "2"});
    for (const auto& [pages, count] : {std::pair<const char*, int>{"1-", 3}, {"2-3", 2}}) {
        const ToolRun run = runView({job, "-o", dir.file("chart.png"), "--pages", pages});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "tovanview: " + std::to_string(count) + " pages to draw need names of their own: " +
                               dir.file("chart.png") + " holds no page number (as page-%03d.png), or choose one page with --pages\n");
        EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"chart.job"}));
    }
    // The pages to draw as far as the job goes: one.
    const ToolRun run = runView({job, "-o", dir.file("chart.png"), "--pages", "3-9"});
    // The range 3-9 looks like seven pages, but the job ends at page 3, so one page remains and a
    // name without a number is enough.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "1 of 3 pages drawn into " + dir.file("chart.png") + "\n");
}

// A job of the chart tool whose pages begin with the given media sizes, one for each page.
std::string jobWithMediaSizes(const ScratchDir& dir, const std::vector<std::uint8_t>& sizes) {
    // The chart tool takes the number of the last page counted from 0, so three sizes ask for -z
    // 2. The list must hold at least one size, as 0 - 1 would wrap round in an unsigned number.
    const std::string last = std::to_string(sizes.size() - 1);
    const std::string path = chartJob(dir, {"-f", "Courier", "-a", "0", "-z", last});
    std::string bytes = readFile(path);
    const ReadResult read = readAllOperators(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    std::size_t page = 0;
    // Bytes are replaced in place and never added or removed, so the offsets found by the one
    // reading above stay right for every later page.
    for (const Operator& op : read.operators) {
        // One operator 0x43 stands for each page, and its attribute 0x25 holds the media size.
        if (op.code != 0x43) continue;
        const Value* size = op.find(0x25);
        // The job must come with size 0 on its pages. Were the attribute absent or of another
        // form, the byte written below would not be the media size.
        EXPECT_TRUE(size != nullptr && size->count == 1 && size->integer(0) == 0);
        // The byte at the value's offset is kept and the one after it is replaced, which is where
        // the single number of this attribute lies. Pages beyond the end of the list keep their
        // size.
        if (size != nullptr && page < sizes.size()) bytes[size->offset + 1] = static_cast<char>(sizes[page++]);
    }
    // A job with fewer pages than sizes would leave some sizes unused, and the tests would then
    // look at pages that do not exist.
    EXPECT_EQ(page, sizes.size());
    writeFile(path, Bytes(bytes.begin(), bytes.end()));
    return path;
}

TEST(Png, EachPageIsDrawnOnThePaperOfTheJobUnlessPaperIsAsked) {
    ScratchDir dir;
    // Media size 2 is A4: 595 x 842 pixels at 72 dpi; letter 612 x 792.
    const std::string job = jobWithMediaSizes(dir, {2, 0, 2});
    // One pair of width and height for each of the three pages. Without --paper they follow the
    // job's sizes 2, 0, 2; with it all three are alike.
    const struct {
        std::vector<std::string> paper;
        std::pair<int, int> sizes[3];
    } cases[] = {
        {{}, {{595, 842}, {612, 792}, {595, 842}}},
        {{"--paper", "letter"}, {{612, 792}, {612, 792}, {612, 792}}},
        {{"--paper", "a4"}, {{595, 842}, {595, 842}, {595, 842}}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{job, "-o", dir.file("page-%d.png"), "--dpi", "72"};
        args.insert(args.end(), c.paper.begin(), c.paper.end());
        // Each case writes the same three names again, so the sizes read below are those of this
        // run as long as its status is 0.
        const ToolRun run = runView(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        for (int page = 1; page <= 3; ++page) {
            const PageImage image(dir.file("page-" + std::to_string(page) + ".png"));
            EXPECT_EQ(std::pair(image.width(), image.height()), c.sizes[page - 1]) << "page " << page;
        }
    }
    // In a PDF too, each page has its own size, in points.
    ASSERT_EQ(runView({job, "-o", dir.file("charts.pdf")}).status, 0);
    const std::string pdf = readFile(dir.file("charts.pdf"));
    // The same A4 measures in points, not rounded to whole ones: 210 / 25.4 * 72 = 595.275591 and
    // 297 / 25.4 * 72 = 841.889764.
    EXPECT_NE(pdf.find("/MediaBox [ 0 0 595.275591 841.889764 ]"), std::string::npos);
    EXPECT_NE(pdf.find("/MediaBox [ 0 0 612 792 ]"), std::string::npos);
}

TEST(Png, PagesDrawnOnSeveralThreadsAreThoseOneThreadDraws) {
    ScratchDir dir;
    // A downloaded font whose characters arrive page by page, drawn under vertical rotation
    // (-r), an operator that is not drawn on every page, and pages of two papers.
    const std::string job = dir.file("rotated.job");
    writeAfterEachPageBegins(chartJob(dir, {"-f", "DejaVu", "-t", dejaVuSans, "-a", "0", "-z", "6", "-r"}), job,
                             [](Stream* s) { op60(s); });
    // Draws the job on the given number of threads and returns all that can be seen of the run:
    // both console texts and each page's name with its bytes. The folder has the same name in
    // every run, because the console text holds it and would differ otherwise.
    const auto drawn = [&](const std::string& threads, const std::vector<std::string>& more) {
        const std::string folder = dir.file("pages");
        std::filesystem::create_directory(folder);
        std::vector<std::string> args{job, "-o", folder + "/page-%d.png", "--dpi", "40", "--threads", threads};
        args.insert(args.end(), more.begin(), more.end());
        const ToolRun run = runView(args);
        EXPECT_EQ(run.status, 0) << run.err;
        std::vector<std::string> pages;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) pages.push_back(entry.path().filename());
        // Sorted while the entries are still plain names; the next line appends each file's bytes
        // to its name.
        std::ranges::sort(pages);
        for (std::string& page : pages) page += ":" + readFile(folder + "/" + page);
        // The folder must be gone before the next call, or pages of this run would be counted in
        // that one.
        std::filesystem::remove_all(folder);
        return std::tuple(run.out, run.err, pages);
    };
    for (const std::vector<std::string>& more : {std::vector<std::string>{}, {"--pages", "2-6", "--smooth"}}) {
        const auto one = drawn("1", more);
        // The operator stands on every page, yet the line comes once. The comparison below extends
        // this to runs where several threads meet it.
        EXPECT_EQ(std::get<1>(one), "tovanview: 0x60 op60 is not drawn\n");
        // -a 0 -z 6 gives seven pages, and 2-6 selects five of them. Without this count, runs that
        // all wrote nothing would pass as equal.
        EXPECT_EQ(std::get<2>(one).size(), more.empty() ? 7u : 5u);
        // The tuple is compared as a whole, so the order and number of console lines must match
        // one thread's as well as the pages.
        for (const char* threads : {"2", "3", "8"}) EXPECT_EQ(drawn(threads, more), one) << threads << " threads";
    }
}

// A page that cannot be written (a folder has its name) ends the drawing there, as one thread
// ends it: the pages before it are written and none after it, and only what one thread
// meets before it is said (an operator not drawn, on the pages after it, is not named),
// however many threads draw and however they run.
TEST(Png, AfterAPageThatCannotBeWrittenEveryThreadCountWritesWhatOneThreadWrites) {
    ScratchDir dir;
    const std::string job = dir.file("charts.job");
    // The job has eight pages, and the last argument, 6, puts the operator only on pages from the
    // sixth on. One thread stops at page 5 and never meets it, so a line about op60 would show
    // that a later page had been reported.
    writeAfterEachPageBegins(chartJob(dir, {"-f", "Courier", "-a", "0", "-z", "7"}), job, [](Stream* s) { op60(s); }, 6);
    const std::string folder = dir.file("pages");
    const struct {
        std::vector<std::string> pages;
        std::vector<std::string> written;
    } cases[] = {
        {{}, {"page-1.png", "page-2.png", "page-3.png", "page-4.png"}},
        {{"--pages", "3-"}, {"page-3.png", "page-4.png"}},
    };
    for (const auto& c : cases) {
        std::string firstRun;  // the pages of the first run, which every other run writes again
        // Two threads run in a different order from time to time, so that count is tried
        // repeatedly. The second run on one thread shows that the reference itself does not vary.
        for (const char* threads : {"1", "2", "1", "2", "2", "2", "2", "2"}) {
            const std::string what = std::string(threads) + " threads" + (c.pages.empty() ? "" : ", --pages 3-");
            std::filesystem::remove_all(folder);
            // A folder takes the name of page 5, so opening that file for writing fails while its
            // neighbours can be written. It is made anew each time, since the whole folder was
            // just removed.
            std::filesystem::create_directories(folder + "/page-5.png");
            std::vector<std::string> args{job, "-o", folder + "/page-%d.png", "--dpi", "30", "--threads", threads};
            args.insert(args.end(), c.pages.begin(), c.pages.end());
            const ToolRun run = runView(args);
            EXPECT_EQ(run.status, 1) << what;
            EXPECT_EQ(run.err, "tovanview: cannot write " + folder + "/page-5.png: Is a directory\n") << what;
            // The count is of pages written, not of pages selected: with --pages 3- six are
            // selected and the text says 2, for pages 3 and 4.
            EXPECT_EQ(run.out, std::to_string(c.written.size()) + " pages drawn into " + folder + "/" + c.written.front() +
                                   " to " + folder + "/" + c.written.back() + "\n")
                << what;
            std::vector<std::string> files;
            std::string pages;
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                // The folder named page-5.png is no regular file and is left out, so only what the
                // tool wrote is listed. A page 6 that another thread had finished and left behind
                // would show up here.
                if (entry.is_regular_file()) files.push_back(entry.path().filename());
            }
            std::ranges::sort(files);
            for (const std::string& file : files) pages += readFile(folder + "/" + file);
            EXPECT_EQ(files, c.written) << what;
            // The first run is on one thread, which makes its pages the reference for all the
            // later ones.
            if (firstRun.empty()) firstRun = pages;
            EXPECT_TRUE(pages == firstRun) << what;
        }
    }
}

// A downloaded font that cannot be rebuilt (its characters came without a header) is a
// fault at the first text in it, on page 1: the page is kept as far as it was drawn, and
// no page after it is written, even one that another thread drew as far as its own text.
TEST(Png, AfterAFaultOfTheJobEveryThreadCountWritesWhatOneThreadWrites) {
    ScratchDir dir;
    // -t has the chart tool put the TrueType font itself into the job, so there are font header
    // operators to take out.
    const std::string whole = readFile(chartJob(dir, {"-f", "DejaVu", "-t", dejaVuSans, "-a", "0", "-z", "5"}));
    const ReadResult read = readAllOperators(std::span(reinterpret_cast<const std::uint8_t*>(whole.data()), whole.size()));
    ASSERT_FALSE(read.error);
    std::string headless;
    std::size_t from = 0;
    for (const Operator& op : read.operators) {
        // Copies the job without its header operators. When one is met, the bytes since the last
        // one removed are appended and the copying point moves to its end; two in a row append
        // nothing between them.
        if (op.code != beginFontHeaderCode && op.code != fontHeaderDataCode && op.code != endFontHeaderCode) continue;
        headless.append(whole, from, op.offset - from);
        from = op.end();
    }
    // The copying point moves only when an operator is removed. Still at 0, it would mean that the
    // job is unchanged and would draw without a fault.
    ASSERT_NE(from, 0u);
    // The bytes after the last header operator, with the characters and pages, are still to be
    // copied.
    headless.append(whole, from);
    const std::string job = dir.file("headless.job");
    writeFile(job, Bytes(headless.begin(), headless.end()));

    const std::string folder = dir.file("pages");
    std::string firstRun;
    for (const char* threads : {"1", "2", "1", "2", "2", "2", "2", "2"}) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        const ToolRun run = runView({job, "-o", folder + "/page-%d.png", "--dpi", "30", "--threads", threads});
        EXPECT_EQ(run.status, 1) << threads;
        EXPECT_EQ(run.err, "tovanview: offset 0: font cannot be rebuilt; expected a font header for the characters of "
                           "\"DejaVu\"\n")
            << threads;
        // Page 1 counts as drawn although the fault is on it, and the text leaves out the job's
        // page total, unlike that of a run that reaches the end.
        EXPECT_EQ(run.out, "1 page drawn into " + folder + "/page-1.png\n") << threads;
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path().filename());
        EXPECT_EQ(files, std::vector<std::string>{"page-1.png"}) << threads;
        const std::string page = readFile(folder + "/page-1.png");
        if (firstRun.empty()) firstRun = page;
        EXPECT_TRUE(page == firstRun) << threads;
    }
}

TEST(Png, OnATerminalALineSaysHowManyPagesAreDrawnAndIsClearedAtTheEnd) {
    ScratchDir dir;
    const std::string job = chartJob(dir, {"-f", "Courier", "-a", "0", "-z", "2"});
    int terminal = -1, side = -1;
    // A pseudoterminal gives the tool a standard error that is a terminal: it writes to one side
    // and the test reads the other.
    ASSERT_EQ(openpty(&terminal, &side, nullptr, nullptr, nullptr), 0);
    // Standard error on the terminal's side, standard output into a file.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // With standard output in a file, the progress line and the closing summary can be checked
    // apart from each other.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, dir.file("out").c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_adddup2(&actions, side, STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, terminal);
    std::vector<std::string> words{"tovanview", job, "-o", dir.file("page-%d.png"), "--dpi", "30", "--threads", "2"};
    std::vector<char*> argv;
    // The pointers lead into the strings of words, which must neither change nor go away until the
    // process is started. The list has to end with a null pointer.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, TOVANVIEW_PATH, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The test's own copy of the tool's side must be closed. While any copy is open, reading the
    // other side waits for more text, and the loop below would not end when the tool does.
    close(side);
    std::string shown;
    char buffer[256];
    // Reads until the tool has closed its side, which shows here as 0 or an error. This comes
    // before waitpid, so that the tool cannot be held up by a terminal nobody reads while the test
    // waits for it to end.
    for (ssize_t n = 0; (n = read(terminal, buffer, sizeof buffer)) > 0;) shown.append(buffer, static_cast<std::size_t>(n));
    close(terminal);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Each report goes back to the start of the line and writes over the one before, without a
    // line feed. The last return and the escape sequence, which erases to the end of the line,
    // leave the line empty. The count rises in order though two threads draw.
    EXPECT_EQ(shown, "\rtovanview: 1 of 3 pages drawn\rtovanview: 2 of 3 pages drawn\rtovanview: 3 of 3 pages drawn\r\033[K");
    EXPECT_EQ(readFile(dir.file("out")), "3 of 3 pages drawn into " + dir.file("page-1.png") + " to " + dir.file("page-3.png") + "\n");
}

TEST(Grey, AChartInGreyPaintsInThatGreyWhereItsBlackPaintsAndGreyZeroIsBlack) {
    const std::string beforeGreyLevels =
        "tovanview: 0x63 op63 grey level before grey levels are chosen (0x6a op6A 1) is not drawn\n";
    const struct {
        const char* what;
        std::function<void(Stream*)> write;  // after each page begins
        int grey;                            // -1: the page is the black one, byte for byte
        std::string err;
    } cases[] = {
        {"grey 128", inGrey(128), 128, ""},
        {"grey 230", inGrey(230), 230, ""},
        {"grey 0", inGrey(0), -1, ""},
        {"grey 128, then 0 again", [](Stream* s) { op6A(s, 1), op63_09_u8(s, 128), op63_09_u8(s, 0); }, -1, ""},
        {"a grey level before grey levels are chosen", [](Stream* s) { op63_09_u8(s, 128); }, -1, beforeGreyLevels},
    };
    ScratchDir dir;
    const std::string job = chartJob(dir, {"-f", "Courier", "-a", "0", "-z", "0"});
    for (const bool smooth : {false, true}) {
        // Draws one job and checks its console text. The resolution and the smooth setting are the
        // same for the black page and the grey one, since the two are compared pixel by pixel.
        const auto draw = [&](const std::string& drawnJob, const std::string& png, const std::string& err) {
            std::vector<std::string> args{drawnJob, "-o", dir.file(png), "--dpi", "100"};
            if (smooth) args.push_back("--smooth");
            const ToolRun run = runView(args);
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.err, err);
            EXPECT_EQ(run.out, "1 of 1 pages drawn into " + dir.file(png) + "\n");
        };
        // The chart with no grey operator is the reference for all the cases of this pass, so it
        // is drawn once with and once without --smooth.
        draw(job, "black.png", "");
        const PageImage black(dir.file("black.png"));
        ASSERT_TRUE(black.loaded());
        for (const auto& c : cases) {
            const std::string what = std::string(c.what) + (smooth ? ", smooth" : "");
            writeAfterEachPageBegins(job, dir.file("grey.job"), c.write);
            draw(dir.file("grey.job"), "grey.png", c.err);
            // These cases must give the black page again, so the files themselves are compared and
            // no pixel needs to be read.
            if (c.grey < 0) {
                EXPECT_EQ(readFile(dir.file("grey.png")), readFile(dir.file("black.png"))) << what;
                continue;
            }
            const PageImage grey(dir.file("grey.png"));
            ASSERT_TRUE(grey.loaded()) << what;
            // By the printer's rule, each black pixel is the grey and nothing else changes. Shaded,
            // a pixel is the paper and the grey mixed as the black one is the paper and black.
            int wrong = 0, inked = 0;
            for (int y = 0; y < black.height(); ++y) {
                for (int x = 0; x < black.width(); ++x) {
                    const int cover = 255 - black.gray(x, y);
                    // Cover is how far black darkened the paper, 0 to 255, and the grey darkens it
                    // in proportion. With grey 128, full cover gives 255 - 255 * 127 / 255 = 128,
                    // and a cover of 100 gives 255 - 49.8 = 205.2.
                    const double expected = 255 - cover * (255.0 - c.grey) / 255;
                    inked += cover == 255 ? 1 : 0;
                    // Shaded pixels are whole numbers rounded from such mixtures, so they may be
                    // up to 1.5 off; without --smooth the match must be exact. Every wrong pixel
                    // is counted, but only the first three are printed.
                    if (std::abs(grey.gray(x, y) - expected) > (smooth ? 1.5 : 0) && ++wrong <= 3) {
                        ADD_FAILURE() << what << ": pixel " << x << ", " << y << " is " << grey.gray(x, y) << " where black has "
                                      << black.gray(x, y);
                    }
                }
            }
            EXPECT_EQ(wrong, 0) << what;
            // A blank page would agree with a blank page, so the chart must have a good number of
            // fully black pixels for the comparison to mean anything.
            EXPECT_GT(inked, 10000) << what;
        }
    }
}

TEST(CommandLine, RefusesWhatItCannotRunWithItsUsageAndWritesNothing) {
    // JOB and OTHER stand for paths in the scratch folder. Where a page number is refused, the
    // message quotes the name from its % to the first character that does not fit: %-3d is quoted
    // as %-. The form of %99d fits and only its width is too great, so it is quoted whole.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"-o", "x.pdf"}, "no job given"},
        {{"JOB"}, "no output given (-o charts.pdf or -o page-%03d.png)"},
        {{"JOB", "-o"}, "-o needs a value"},
        {{"JOB", "-o", "x.ps"}, "the output name must end in .pdf or .png"},
        {{"JOB", "-o", "p-%s.png"}, "the output name can hold one page number such as %d or %03d (width up to 10), not \"%s\""},
        {{"JOB", "-o", "p-%n.png"}, "the output name can hold one page number such as %d or %03d (width up to 10), not \"%n\""},
        {{"JOB", "-o", "p-%-3d.png"}, "the output name can hold one page number such as %d or %03d (width up to 10), not \"%-\""},
        {{"JOB", "-o", "p-%1$d.png"}, "the output name can hold one page number such as %d or %03d (width up to 10), not \"%1$\""},
        {{"JOB", "-o", "p-%.3d.png"}, "the output name can hold one page number such as %d or %03d (width up to 10), not \"%.\""},
        {{"JOB", "-o", "p-%ld.png"}, "the output name can hold one page number such as %d or %03d (width up to 10), not \"%l\""},
        {{"JOB", "-o", "p-%99d.png"}, "the output name can hold one page number such as %d or %03d (width up to 10), not \"%99d\""},
        {{"JOB", "-o", "p-%d-%d.png"}, "the output name holds more than one page number"},
        {{"JOB", "-o", "p-%.png"}, "the output name can hold one page number such as %d or %03d (width up to 10), not \"%.\""},
        {{"JOB", "-o", "p.png", "--dpi", "9"}, "--dpi takes a number from 10 to 600, not \"9\""},
        {{"JOB", "-o", "p.png", "--dpi", "601"}, "--dpi takes a number from 10 to 600, not \"601\""},
        {{"JOB", "-o", "p.png", "--dpi", "+150"}, "--dpi takes a number from 10 to 600, not \"+150\""},
        {{"JOB", "-o", "p.png", "--dpi", "99999999999999999999"}, "--dpi takes a number from 10 to 600, not \"99999999999999999999\""},
        {{"JOB", "-o", "x.pdf", "--pages", "0"}, "--pages takes a page or a range of pages counted from 1 (7, 3-7 or 3-), not \"0\""},
        {{"JOB", "-o", "x.pdf", "--pages", "7-3"}, "--pages takes a page or a range of pages counted from 1 (7, 3-7 or 3-), not \"7-3\""},
        {{"JOB", "-o", "x.pdf", "--pages", "-3"}, "--pages takes a page or a range of pages counted from 1 (7, 3-7 or 3-), not \"-3\""},
        {{"JOB", "-o", "x.pdf", "--pages", "1,2"}, "--pages takes a page or a range of pages counted from 1 (7, 3-7 or 3-), not \"1,2\""},
        {{"JOB", "-o", "x.pdf", "--paper", "legal"}, "--paper takes letter or a4, not \"legal\""},
        {{"JOB", "-o", "x.pdf", "--color"}, "unknown option --color"},
        {{"JOB", "-o", "x.png", "--smooth=yes"}, "unknown option --smooth=yes"},
        {{"JOB", "OTHER", "-o", "x.pdf"}, "only one job can be drawn"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        std::vector<std::string> args;
        for (const std::string& a : c.args) {
            // Output names are moved into the scratch folder too, so that a file written in spite
            // of the refusal would be found there. The jobs are never created: the command line
            // has to be refused before the job is opened, or the message would be about a missing
            // file.
            args.push_back(a == "JOB" || a == "OTHER" ? dir.file(a) : a.ends_with(".png") || a.ends_with(".pdf") || a.ends_with(".ps") ? dir.file(a) : a);
        }
        const ToolRun run = runView(args);
        EXPECT_EQ(run.status, 1) << c.message;
        EXPECT_EQ(run.out, "") << c.message;
        const auto lines = linesOf(run.err);
        ASSERT_FALSE(lines.empty()) << c.message;
        // The fault comes on the first line and the usage after it, so the reason is not lost
        // below the help.
        EXPECT_EQ(lines[0], std::string("tovanview: ") + c.message);
        EXPECT_NE(run.err.find("usage: tovanview JOB -o OUTPUT"), std::string::npos);
        EXPECT_TRUE(filesIn(dir).empty()) << c.message;
    }
    for (const char* asked : {"-h", "--help"}) {
        const ToolRun help = runView({asked, "x.job"});
        EXPECT_EQ(help.status, 0) << asked;
        // 30 is the length of the expected beginning. The rest of the help is left open, so its
        // wording can change without this test.
        EXPECT_EQ(help.out.substr(0, 30), "usage: tovanview JOB -o OUTPUT") << asked;
        EXPECT_EQ(help.err, "") << asked;
    }
    // The version of the project; it stops the run as the help does.
    const ToolRun version = runView({"--version", "/nonexistent/job", "-o", "x.png"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tovanview V" TOVAN_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

TEST(Jobs, WhatIsNotDrawnIsNamedOnceAndThePagesAreDrawnAllTheSame) {
    ScratchDir dir;
    // An operator that is not drawn, on every page.
    const std::string job = dir.file("charts.job");
    writeAfterEachPageBegins(chartJob(dir, {"-f", "Courier", "-a", "0", "-z", "3"}), job, [](Stream* s) { op60(s); });
    const ToolRun run = runView({job, "-o", dir.file("charts.pdf")});
    EXPECT_EQ(run.status, 0);
    // Four pages hold the operator and one line names it. What is not drawn is a note and no
    // fault: the status stays 0 and every page counts as drawn.
    EXPECT_EQ(run.err, "tovanview: 0x60 op60 is not drawn\n");
    EXPECT_EQ(run.out, "4 of 4 pages drawn into " + dir.file("charts.pdf") + "\n");
}

TEST(Jobs, AResidentFontWithAMappingItCannotReadIsNamedOnce) {
    ScratchDir dir;
    const std::string job = chartJob(dir, {"-f", "Mincho", "-m", "619", "-a", "0", "-z", "1"});
    const ToolRun run = runView({job, "-o", dir.file("charts.pdf")});
    EXPECT_EQ(run.status, 0);
    // Both pages use the font, and the note comes once. The job is drawn to its end, with status
    // 0.
    EXPECT_EQ(run.err, "tovanview: codes of mapping 619 in the resident font \"Mincho\" are not drawn\n");
}

// Whatever fontconfig gives for a name it does not know, the pages say so once, on any
// number of threads.
TEST(Jobs, AResidentFontNoInstalledFontStandsInForIsNamedOnce) {
    ScratchDir dir;
    // The name is padded with spaces to 16 characters, and the note must quote it with that
    // padding.
    const std::string job = chartJob(dir, {"-f", "NoSuchFont      ", "-a", "0", "-z", "3"});
    const std::string note = "tovanview: no installed font stands in for \"NoSuchFont      \": its text is drawn in ";
    for (const char* threads : {"1", "2"}) {
        const ToolRun run = runView({job, "-o", dir.file("page-%d.png"), "--dpi", "30", "--threads", threads});
        EXPECT_EQ(run.status, 0) << threads;
        const std::vector<std::string> lines = linesOf(run.err);
        ASSERT_EQ(lines.size(), 1u) << run.err;
        // The font named at the end depends on what is installed, so only the fixed beginning is
        // compared, and then that some name follows it.
        EXPECT_TRUE(lines[0].starts_with(note) && lines[0].size() > note.size()) << lines[0];
    }
}

TEST(Jobs, AMalformedJobKeepsThePagesDrawnBeforeTheFaultAndNamesItsOffset) {
    ScratchDir dir;
    const std::string job = chartJob(dir, {"-f", "DejaVu", "-t", dejaVuSans, "-a", "0", "-z", "3"});
    const std::string bytes = readFile(job);
    const ReadResult read = readAllOperators(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_FALSE(read.error);
    // Cut in the middle of the third page's first box.
    std::size_t pages = 0, cut = 0;
    for (const Operator& op : read.operators) {
        // Counts the pages begun so far, so the first 0xa0 met while the count is 3 is the third
        // page's first box.
        pages += op.code == 0x43 ? 1 : 0;
        if (pages == 3 && op.code == 0xa0) {
            // Five bytes past its start the operator is still incomplete. The check on the short
            // job's error below confirms that the cut falls inside it and not between two
            // operators.
            cut = op.offset + 5;
            break;
        }
    }
    ASSERT_NE(cut, 0u);
    const std::string shortJob = dir.file("short.job");
    writeFile(shortJob, Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
    // The expected message comes from reading the short job directly, so the offset need not be
    // written here: the tool must report the same fault that the reader finds.
    const JobError expected = readAllOperators(fileBytes(shortJob)).error;
    ASSERT_TRUE(expected);

    for (const char* threads : {"1", "2", "4"}) {
        const ToolRun run = runView({shortJob, "-o", dir.file("page-%d.png"), "--threads", threads});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "tovanview: " + describe(expected) + "\n");
        EXPECT_EQ(run.out, "3 pages drawn into " + dir.file("page-1.png") + " to " + dir.file("page-3.png") + "\n");
        // The whole folder is compared, so neither a fourth page nor a half-written file under
        // another name may be left by any thread count.
        EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"chart.job", "page-1.png", "page-2.png", "page-3.png", "short.job"}));
    }
    // The page under way is kept as far as it was drawn: its font label, before the grid.
    const PageImage third(dir.file("page-3.png"));
    const ChartPlace place;
    EXPECT_GT(third.inkCount(place.box(533, 900, 3413, 1100)), 200);
    // The box that was cut off comes before the grid, so the grid's area must be without any ink,
    // while the label above it is there. The page looked at is the one the last run, on four
    // threads, wrote.
    EXPECT_EQ(third.inkCount(place.box(500, 1150, 4400, 5600)), 0);
}

TEST(Jobs, FilesThatAreNoJobEndInOneLineAndStatusOne) {
    ScratchDir dir;
    writeFile(dir.file("garbage.job"), Bytes{0x1b, 'x', 0xC6, 0x00});
    writeFile(dir.file("empty.job"), Bytes{});
    const struct {
        std::string job;
        std::string message;
    } cases[] = {
        {dir.file("garbage.job"), describe(readAllOperators(Bytes{0x1b, 'x', 0xC6, 0x00}).error)},
        {dir.file("empty.job"), describe(readAllOperators(Bytes{}).error)},
        {dir.file("missing.job"), "cannot open " + dir.file("missing.job") + ": No such file or directory"},
        {dir.path().string(), "cannot read " + dir.path().string() + ": not a file"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runView({c.job, "-o", dir.file("x.pdf")});
        EXPECT_EQ(run.status, 1) << c.job;
        EXPECT_EQ(run.err, "tovanview: " + c.message + "\n");
        EXPECT_EQ(run.out, "");
        // The output must not be created before the job proves readable, not even as an empty
        // file.
        EXPECT_FALSE(std::filesystem::exists(dir.file("x.pdf"))) << c.job;
    }
}

TEST(Jobs, AJobWithoutThePagesAskedForDrawsNothing) {
    ScratchDir dir;
    const std::string job = chartJob(dir, {"-f", "Courier", "-a", "0", "-z", "1"});
    // The range is well formed, so the command line is accepted; only once the job's two pages are
    // known does it turn out to select none. The message therefore gives both the range and the
    // page count.
    const ToolRun run = runView({job, "-o", dir.file("x.pdf"), "--pages", "3-9"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tovanview: no page to draw: --pages 3-9 selects none of the job's 2 pages\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.pdf")));
}

TEST(Jobs, StandardInputIsReadAsAFileIs) {
    ScratchDir dir;
    const std::string job = chartJob(dir, {"-f", "Courier", "-a", "0", "-z", "1"});
    // The second argument is the file given to the tool as its standard input, for which - stands
    // as the job's name.
    const ToolRun run = runView({"-", "-o", dir.file("x.pdf")}, job);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "2 of 2 pages drawn into " + dir.file("x.pdf") + "\n");
}

// A PDF file's bytes but its creation date, which is the time of the run.
std::string withoutCreationDate(std::string pdf) {
    const std::size_t at = pdf.find("/CreationDate (");
    // Removes the text from the key up to the closing bracket, which stays. That is enough for a
    // comparison, as both files are treated alike. A file without the key comes back unchanged.
    if (at != std::string::npos) pdf.erase(at, pdf.find(')', at) - at);
    return pdf;
}

// A descriptor closed when the tool starts is opened on /dev/null, so that no output file
// takes its number and the console lines printed while it is open: those of the libraries
// too, as fontconfig's warning about a locale it cannot read, given when the first resident
// font is looked up, in the middle of the PDF. The outputs are byte for byte those of the
// run with every descriptor open.
TEST(Jobs, ClosedStandardDescriptorsLeaveTheOutputsAsTheyAre) {
    ScratchDir dir;
    const std::string job = chartJob(dir, {"-f", "Courier", "-a", "0", "-z", "2"});
    const std::string unreadableLocale = "LC_ALL=a@b";
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> outputs;
        RunStart closed;
    } cases[] = {
        {"a PDF from standard input, standard error closed", {"-", "-o", dir.file("x.pdf")}, {"x.pdf"}, closedDescriptors({STDERR_FILENO})},
        {"a PDF, standard output and error closed", {job, "-o", dir.file("x.pdf")}, {"x.pdf"}, closedDescriptors({STDOUT_FILENO, STDERR_FILENO})},
        {"PNG pages from standard input on two threads, standard error closed",
         {"-", "-o", dir.file("x-%d.png"), "--dpi", "30", "--threads", "2"}, {"x-1.png", "x-2.png", "x-3.png"},
         closedDescriptors({STDERR_FILENO})},
    };
    for (const auto& c : cases) {
        // The reference run has the same unreadable locale and standard input as the run with
        // closed descriptors, so the descriptors are the only difference between the two.
        RunStart open;
        open.environment = {unreadableLocale};
        const ToolRun whole = runView(c.args, job, open);
        ASSERT_EQ(whole.status, 0) << c.what << ": " << whole.err;
        std::vector<std::string> written;
        for (const std::string& output : c.outputs) written.push_back(withoutCreationDate(readFile(dir.file(output))));
        // The outputs are held in memory by now. Removing the files makes sure that those compared
        // below were written by the second run and are not left from this one.
        for (const std::string& output : c.outputs) std::filesystem::remove(dir.file(output));

        RunStart closed = c.closed;
        closed.environment = {unreadableLocale};
        const ToolRun run = runView(c.args, job, closed);
        EXPECT_EQ(run.status, 0) << c.what;
        // With standard output closed there is no text to compare; the output files are compared
        // in every case.
        if (!closed.outputClosed) {
            EXPECT_EQ(run.out, whole.out) << c.what;
        }
        for (std::size_t i = 0; i < c.outputs.size(); ++i) {
            // Compared whole: a difference would print every byte of both.
            EXPECT_TRUE(withoutCreationDate(readFile(dir.file(c.outputs[i]))) == written[i]) << c.what << ": " << c.outputs[i];
        }
    }
    // A job for standard input closed is none.
    const ToolRun noInput = runView({"-", "-o", dir.file("y.pdf")}, job, closedDescriptors({STDIN_FILENO}));
    // A closed standard input is told apart from an empty job: the message names the descriptor,
    // and no output is made.
    EXPECT_EQ(noInput.status, 1);
    EXPECT_EQ(noInput.err, "tovanview: standard input is closed; there is no job to read\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("y.pdf")));
}

TEST(Jobs, AnOutputThatCannotBeWrittenIsNamed) {
    ScratchDir dir;
    const std::string job = chartJob(dir, {"-f", "Courier", "-a", "0", "-z", "0"});
    // The second case asks for a numbered name, and its message must hold the name as written for
    // page 1, x-1.png, not the pattern.
    const struct {
        std::string output;
        std::string message;
    } cases[] = {
        {dir.file("no/such/folder/x.pdf"), "cannot write " + dir.file("no/such/folder/x.pdf") + ": No such file or directory"},
        {dir.file("no/such/folder/x-%d.png"), "cannot write " + dir.file("no/such/folder/x-1.png") + ": No such file or directory"},
        // A PDF that cannot be written whole holds no page.
        {dir.file("full.pdf"), "cannot write " + dir.file("full.pdf") + ": No space left on device"},
        {dir.file("full.png"), "cannot write " + dir.file("full.png") + ": No space left on device"},
    };
    // Names that lead to a device that is always full: the file opens, and writing it fails.
    std::filesystem::create_symlink("/dev/full", dir.file("full.pdf"));
    std::filesystem::create_symlink("/dev/full", dir.file("full.png"));
    for (const auto& c : cases) {
        const ToolRun run = runView({job, "-o", c.output});
        EXPECT_EQ(run.status, 1);
        // The job has one page and it could not be written, so no summary of pages drawn may
        // appear.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "tovanview: " + c.message + "\n");
    }
    // A job whose own name the output would take is left as it is.
    for (const char* name : {"job.pdf", "job-1.png"}) {
        ScratchDir other;
        const std::string named = other.file(name);
        std::filesystem::copy_file(job, named);
        // For job-1.png the output is given as job-%d.png, which is the job's own name only once
        // page 1 is filled in. The comparison must be made with the finished name, not with the
        // pattern.
        const ToolRun run = runView({named, "-o", other.file(std::string(name) == "job.pdf" ? "job.pdf" : "job-%d.png")});
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_EQ(run.err, "tovanview: cannot write " + named + ": it is the job being drawn\n");
        // Compared with the first copy of the job, to show that the file was not emptied or cut
        // before the refusal.
        EXPECT_EQ(readFile(named), readFile(job)) << name;
    }
}

}  // namespace
}  // namespace tovan::testing
