// The tool as a user meets it beyond the charts themselves: the help and version options,
// a job refused on a terminal and on a closed standard output, the paper each page asks for
// (-p), the listing of a font file (-l) and the note of a -v that changes nothing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fontjob.h"

namespace tovan {
namespace {

using namespace testing;

// The one test that uses this path skips itself when the file is not installed.
constexpr const char* uming = "/usr/share/fonts/truetype/arphic/uming.ttc";

// Runs the tool with standard output on `outputFd` (or closed, when it is -1), standard input
// from /dev/null and standard error into a file.
// With `closeStandardError`, the run starts with standard error closed.
ToolRun runWithOutput(const std::vector<std::string>& arguments, int outputFd, bool closeStandardError = false) {
    ScratchDir console;
    const std::string errPath = console.file("stderr");
    // The first word becomes argv[0]. The program that is run comes from TOVANCHART_PATH, so this
    // name does not choose it.
    std::vector<std::string> words{"tovanchart"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = argvOf(words);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The file actions are carried out in the child, in the order they are added, so the test's
    // own descriptors 0 to 2 stay as they are. Closing descriptor 1, rather than pointing it at
    // /dev/null, leaves the number free, and that is the state the closed output tests need.
    if (outputFd >= 0) posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    else posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    if (closeStandardError) posix_spawn_file_actions_addclose(&actions, STDERR_FILENO);
    else posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    ToolRun run;
    if (posix_spawn(&pid, TOVANCHART_PATH, &actions, nullptr, argv.data(), environ) == 0) {
        int wstatus = 0;
        // Nothing reads the other end of a terminal or pipe while this waits. What the tool writes
        // to one must fit its buffer, or both processes would wait for each other.
        waitpid(pid, &wstatus, 0);
        // A tool ended by a signal gives -1, which matches neither of the statuses the tests
        // expect, 0 and 1.
        run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.err = readFile(errPath);
    return run;
}

// What stands to be read on a terminal's master side, without waiting for more.
std::string pendingOn(int master) {
    std::string text;
    char buffer[4096];
    // The timeout of 0 makes poll answer at once, so an empty terminal ends the loop instead of
    // blocking in read. The temporary vector lives until the whole condition has been evaluated,
    // which keeps the pointer from data() good for the call.
    while (poll(std::vector<pollfd>{{master, POLLIN, 0}}.data(), 1, 0) > 0) {
        const ssize_t count = read(master, buffer, sizeof buffer);
        // poll also returns more than 0 for a hang-up or an error. Without this break such a state
        // would be reported again and again, and the loop would not end.
        if (count <= 0) break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    return text;
}

// Covers both spellings of standard output, `-o -` and `-o-`, the second with a font file that
// could be charted, so that the terminal is the reason for the refusal in both runs.
TEST(JobOnStandardOutput, ATerminalIsRefusedBeforeAnythingReachesIt) {
    int master = -1;
    int terminal = -1;
    // The test holds both ends open until its last read. With the terminal side closed everywhere,
    // reading the master could fail instead of showing that nothing was written.
    ASSERT_EQ(openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
    ScratchDir dir;
    const std::string font = dir.file("font.ttf");
    writeFile(font, minimalFont().build());
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-o", "-", "-f", "Courier", "-z", "0"},
                                                 std::vector<std::string>{"-o-", "-f", "Soft", "-t", font}}) {
        const ToolRun run = runWithOutput(args, terminal);
        EXPECT_EQ(run.status, 1) << args[1];
        EXPECT_EQ(run.err, "client: standard output is a terminal; redirect it to a file or a printer\n");
        EXPECT_EQ(pendingOn(master), "") << "nothing is written to the terminal";
    }
    // A job file is written as ever with standard output on a terminal, and DONE shows there.
    const ToolRun file = runWithOutput({"-o", dir.file("chart.job"), "-f", "Courier", "-z", "0"}, terminal);
    EXPECT_EQ(file.status, 0);
    EXPECT_EQ(file.err, "");
    // Searched for rather than compared as a whole, because a terminal may change line ends on the
    // way, such as a newline into a carriage return and a newline.
    EXPECT_NE(pendingOn(master).find("DONE"), std::string::npos);
    close(terminal);
    close(master);
}

TEST(JobOnStandardOutput, AClosedStandardOutputIsSaidToBeClosed) {
    // The -1 has runWithOutput close descriptor 1 in the child. The message has to differ from the
    // one for a terminal, since redirecting is not what is amiss here.
    const ToolRun run = runWithOutput({"-o", "-", "-f", "Courier", "-z", "0"}, -1);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "client: standard output is closed; there is nowhere to write the job\n");
}

// Descriptors closed when the tool starts are not handed to the job: with standard error
// closed the job on standard output is byte for byte the job file of a run with it open,
// and with standard output closed a job file holds no console line.
TEST(JobOnStandardOutput, ClosedConsoleDescriptorsLeaveTheJobAsItIs) {
    ScratchDir dir;
    const std::string font = dir.file("font.ttf");
    writeFile(font, minimalFont().build());
    const std::string expected = dir.file("expected.job");
    // The reference job comes from an ordinary run. ASSERT stops the test here if it fails, since
    // both comparisons below would otherwise be made against a file that means nothing.
    ASSERT_EQ(runTool({"-o", expected, "-f", "Soft", "-t", font, "-z", "0"}).status, 0);

    const std::string piped = dir.file("piped.job");
    const int job = open(piped.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(job, 0);
    // open takes the lowest free descriptor. With 2 free at the start, a file the tool opens could
    // receive that number, and text meant for standard error would then go into that file. The
    // piped job must equal the reference in spite of this.
    const ToolRun run = runWithOutput({"-o", "-", "-f", "Soft", "-t", font, "-z", "0"}, job, true);
    close(job);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(piped), readFile(expected));

    const std::string file = dir.file("file.job");
    // The same danger with descriptor 1: if the job file were opened under that number, the
    // console lines, DONE among them, would be written into the job. Equal bytes show that this
    // does not happen.
    const ToolRun closedOutput = runWithOutput({"-o", file, "-f", "Soft", "-t", font, "-z", "0"}, -1);
    EXPECT_EQ(closedOutput.status, 0) << closedOutput.err;
    EXPECT_EQ(readFile(file), readFile(expected));
}

TEST(OutputFile, AnOutputThatCannotBeCreatedIsRefusedWithTheSystemsReason) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "locked");
    // Replaces the permissions, leaving the owner free to list and enter the folder but not to
    // create a file in it.
    std::filesystem::permissions(dir.path() / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {dir.file("no/such/folder/chart.job"), "No such file or directory"},
        {dir.file("font.ttf/chart.job"), "Not a directory"},
        {dir.file("locked/chart.job"), "Permission denied"},
    };
    // The path font.ttf/chart.job gives "Not a directory" only because font.ttf exists as a
    // regular file. It must therefore be written before the runs; without it the reason would be
    // "No such file or directory".
    writeFile(dir.file("font.ttf"), toBytes("not a folder"));
    for (const auto& c : cases) {
        if (c.reason == "Permission denied" && geteuid() == 0) continue;  // root writes anywhere
        const ToolRun run = runTool({"-o", c.path, "-f", "Courier", "-z", "0"});
        EXPECT_EQ(run.status, 1) << c.path;
        // The whole text is compared, so the path has to appear as it was given and the system's
        // reason has to follow it.
        EXPECT_EQ(run.err, "client: Unable to create " + c.path + " for writing: " + c.reason + "\n");
        EXPECT_EQ(run.out, "");
    }
}

TEST(HelpAndVersion, TheLongOptionsPrintOnStandardOutputAndEndWithStatus0) {
    const ToolRun shortHelp = runTool({"-h"});
    const ToolRun help = runTool({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out, shortHelp.err) << "--help prints the text -h prints on standard error";
    EXPECT_NE(help.out.find("  -p s    Paper: letter or a4 (default = letter)\n"), std::string::npos);
    EXPECT_NE(help.out.find("USAGE: tovanchart -o s -f s"), std::string::npos);
    // The newline at each end pins the complete second usage line, so an option added to or
    // dropped from it fails here.
    EXPECT_NE(help.out.find("\n       tovanchart -l -t s [-i n]\n"), std::string::npos);

    // The first of them wins, as -h does, before anything else is checked.
    for (const auto& args : {std::vector<std::string>{"--version"}, std::vector<std::string>{"--version", "-x"},
                             std::vector<std::string>{"-o", "chart.job", "--version", "-f"}}) {
        const ToolRun version = runTool(args);
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, "tovanchart V2.0\n");
        EXPECT_EQ(version.err, "");
    }
    // A word that merely begins with --help is not taken for it.
    const ToolRun unknown = runTool({"--helpme"});
    EXPECT_EQ(unknown.status, 1);
    // rfind with position 0 can match only at the start of the text, so this checks how the
    // message begins and leaves what follows open.
    EXPECT_EQ(unknown.err.rfind("tovanchart: illegal option --\n", 0), 0u) << unknown.err;
}

// The media size attribute of every page's beginPage.
std::vector<double> mediaSizes(const std::string& job) {
    const ReadStream read = readJobRecords(std::vector<std::uint8_t>(job.begin(), job.end()));
    EXPECT_EQ(read.error, "");
    std::vector<double> sizes;
    for (const ReadOperator& op : read.operators) {
        if (op.code != 0x43) continue;
        const ReadValue* size = op.find(0x25);
        sizes.push_back(size != nullptr && size->numbers.size() == 1 ? size->numbers[0] : -1);
    }
    return sizes;
}

TEST(Paper, A4PagesBeginWithMediaSize2AndLetterIsTheJobAsItWas) {
    ScratchDir dir;
    struct Job {
        std::vector<std::string> paper;
        std::string path;
    };
    // With these options the chart has three pages, which gives the three media sizes and the
    // three differing bytes expected below.
    const std::vector<std::string> chart{"-f", "Courier", "-a", "2", "-z", "9", "-4"};
    // The papers are named in any case.
    Job jobs[] = {{{}, dir.file("default.job")}, {{"-p", "letter"}, dir.file("letter.job")},
                  {{"-pa4"}, dir.file("a4.job")},  {{"-p", "Letter"}, dir.file("Letter.job")},
                  {{"-pA4"}, dir.file("A4.job")},  {{"-p", "LETTER"}, dir.file("LETTER.job")}};
    for (Job& job : jobs) {
        // Each job differs from the others only in its path and its paper words, so a difference
        // in the bytes can come only from the paper.
        std::vector<std::string> args{"-o", job.path};
        args.insert(args.end(), chart.begin(), chart.end());
        args.insert(args.end(), job.paper.begin(), job.paper.end());
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, done);
    }
    const std::string original = readFile(jobs[0].path);
    const std::string a4 = readFile(jobs[2].path);
    EXPECT_EQ(readFile(jobs[1].path), original);
    EXPECT_EQ(readFile(jobs[3].path), original);
    EXPECT_EQ(readFile(jobs[4].path), a4);
    EXPECT_EQ(readFile(jobs[5].path), original);
    EXPECT_EQ(mediaSizes(original), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(mediaSizes(a4), (std::vector<double>{2, 2, 2}));
    // Nothing else changes: one byte a page.
    ASSERT_EQ(a4.size(), original.size());
    std::size_t differing = 0;
    // A comparison counts as 1 when the bytes differ. Three pages, each with its media size going
    // from 0 to 2, give a total of 3.
    for (std::size_t i = 0; i < a4.size(); ++i) differing += a4[i] != original[i];
    EXPECT_EQ(differing, 3u);

    // An unknown paper, a trailing space, the mere beginning of a name and an empty value are all
    // refused. The quotes in the message make the space and the empty value visible.
    for (const auto& value : {std::string("legal"), std::string("A4 "), std::string("a"), std::string("")}) {
        const ToolRun refused = runTool({"-o", dir.file("refused.job"), "-f", "Courier", "-p", value});
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err, "client: Option -p needs a paper: letter or a4, not '" + value + "'\n");
        // The refusal comes without leaving a job file behind.
        EXPECT_FALSE(std::filesystem::exists(dir.file("refused.job")));
    }
    // With -p as the last word there is no value to quote, so the message ends after the two
    // papers.
    EXPECT_EQ(runTool({"-o", dir.file("refused.job"), "-f", "Courier", "-p"}).err,
              "client: Option -p needs a paper: letter or a4\n");
}

// The output is compared in full, so a note that appeared twice, or appeared without -v, would
// fail as surely as a missing one.
TEST(VerticalNote, MinusVOnAFontWithoutVerticalFormsSaysItChangesNothingOnce) {
    ScratchDir dir;
    const std::string plain = dir.file("plain.ttf");
    const std::string vertical = dir.file("vertical.ttf");
    writeFile(plain, minimalFont().build());
    SfntBuilder withForms = minimalFont();
    writeFile(vertical, addVertical(withForms).build());
    const std::string job = dir.file("chart.job");
    const std::string head = "fontHandle = 1\n";
    // The first case gives -4 along with -v and still expects a single note. The second shows that
    // the same font stays quiet without -v, and the third that a font with vertical forms gets no
    // note.
    const struct {
        std::string font;
        std::vector<std::string> options;
        std::string note;
    } cases[] = {
        {plain, {"-v", "-4"}, plain + ": no vertical forms; -v changes nothing\n"},
        {plain, {}, ""},
        {vertical, {"-v"}, ""},
    };
    for (const auto& c : cases) {
        // All cases write to the same job path, so the tool must be able to replace an existing
        // job.
        std::vector<std::string> args{"-o", job, "-f", "Soft", "-t", c.font, "-z", "7"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, head + c.font + " mapping = 590\n" + c.note + done);
    }
}

TEST(Listing, AVariableFontsAxesAndNamedInstancesAreListedAndNothingIsWritten) {
#ifndef VARIABLE_FONTS_DIR
    GTEST_SKIP() << "the listing of a variable font's design space needs the converter";
#else
    ScratchDir dir;
    const std::string font = std::string(VARIABLE_FONTS_DIR) + "/VarTestSans.ttf";
    const std::string job = dir.file("chart.job");
    // -o and -v are given on purpose: the listing has to leave the job unwritten and print no note
    // about vertical forms.
    const ToolRun run = runTool({"-l", "-t", font, "-o", job, "-v"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, font + ": 1 face\n"
                       "face 0: VarTest Sans, Regular; TrueType outlines, charted as it is, a variable font; "
                       "6 codes mapped, blocks 0x00 to 0x4E\n"
                       "  axis wght: 100 to 900, default 400\n"
                       "  axis wdth: 75 to 100, default 100\n"
                       "  instance 1: Light\n"
                       "  instance 2: Regular\n"
                       "  instance 3: Bold\n"
                       "  instance 4: Black\n"
                       "  instance 5: Condensed Light\n"
                       "  instance 6: Condensed Bold\n");
    EXPECT_FALSE(std::filesystem::exists(job));

    const std::string cff2 = std::string(VARIABLE_FONTS_DIR) + "/VarTestCFF2.otf";
    const ToolRun converted = runTool({"-l", "-t", cff2});
    EXPECT_EQ(converted.status, 0);
    // Only the text before the first axis line is compared. If there were no axis line, find would
    // give npos and substr would keep the whole output for the comparison.
    EXPECT_EQ(converted.out.substr(0, converted.out.find("\n  axis")),
              cff2 + ": 1 face\nface 0: VarTest CFF2, Regular; CFF2 outlines, charted converted, a variable font; "
                     "6 codes mapped, blocks 0x00 to 0x4E");
#endif
}

// The collection has two faces, numbered from 0, so -i 1 is the last one that can be chosen and -i
// 2 the first that must be refused.
TEST(Listing, EveryFaceOfACollectionIsListedOrTheOneMinusIChooses) {
    ScratchDir dir;
    const std::string path = dir.file("faces.ttc");
    writeFile(path, twoFaceCollection().build());
    const ToolRun all = runTool({"-l", "-t", path});
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.err, "");
    // The faces of the builder have no names; both map codes in block 0 alone.
    const std::string face0 = "face 0: (no family name); TrueType outlines, charted as it is; ";
    // Takes the first line with its newline: find gives the position of the newline, and the 1
    // added includes it.
    EXPECT_EQ(all.out.substr(0, all.out.find('\n') + 1), path + ": 2 faces\n");
    EXPECT_NE(all.out.find(face0), std::string::npos) << all.out;
    EXPECT_NE(all.out.find("\nface 1: "), std::string::npos) << all.out;

    const ToolRun second = runTool({"-l", "-t", path, "-i", "1"});
    EXPECT_EQ(second.status, 0);
    // With -i the other face must be absent, not merely listed second.
    EXPECT_EQ(second.out.find("face 0:"), std::string::npos);
    EXPECT_NE(second.out.find("face 1:"), std::string::npos);

    const ToolRun missing = runTool({"-l", "-t", path, "-i", "2"});
    EXPECT_EQ(missing.status, 1);
    // The refused face number leaves standard output empty, so not even the line with the file
    // name and the face count is printed.
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "client: " + path + " holds 2 faces; there is no face 2\n");

    const ToolRun withoutFont = runTool({"-l"});
    EXPECT_EQ(withoutFont.status, 1);
    EXPECT_EQ(withoutFont.err, "client: Option -l needs a TrueType font file (-t)\n");

    writeFile(dir.file("notes.txt"), toBytes("Fonts to chart.\n"));
    // This file exists and can be read, so it is refused for its contents and not for failing to
    // open.
    const ToolRun notAFont = runTool({"-l", "-t", dir.file("notes.txt")});
    EXPECT_EQ(notAFont.status, 1);
    EXPECT_EQ(notAFont.err, "client: " + dir.file("notes.txt") + ": not a font file\n");
}

// The listing opens the file as a run does: what is no regular file is refused before it is
// read, where a named pipe would hold the listing until a writer came.
TEST(Listing, ADirectoryOrANamedPipeIsRefusedAsTheRunRefusesIt) {
    ScratchDir dir;
    const std::string folder = dir.file("fonts");
    const std::string pipe = dir.file("font.pipe");
    std::filesystem::create_directory(folder);
    // No process opens this pipe for writing. A tool that opened it for reading in the ordinary
    // way would block, and the test would hang instead of failing.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        std::string path;
        std::string line;
    } cases[] = {
        {folder, "client: " + folder + ": a directory, not a font file\n"},
        {pipe, "client: " + pipe + ": a named pipe, not a font file\n"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runTool({"-l", "-t", c.path});
        EXPECT_EQ(run.status, 1) << c.path;
        EXPECT_EQ(run.out, "") << c.path;
        EXPECT_EQ(run.err, c.line) << c.path;
        // The same line as a chart run of the same file gives.
        EXPECT_EQ(runTool({"-o", dir.file("chart.job"), "-f", "Soft", "-t", c.path}).err, c.line) << c.path;
    }
}

// A name table of the records given (platform, encoding, language, name id, text as stored),
// its record count raised by `missingRecords` that the table does not hold.
struct NameRecordPlan {
    std::uint16_t platform, encoding, language, id;
    Bytes text;
};
// Builds a header of 6 bytes, then 12 bytes a record, then the strings end to end. Counts, lengths
// and offsets are cut to 16 bits, so the table has to stay small.
Bytes nameTable(const std::vector<NameRecordPlan>& records, std::uint16_t missingRecords = 0) {
    Bytes table;
    put16(table, 0);
    // Only the count is raised; the start of the strings below still follows from the records
    // really written. One record and 40 missing ones claim 41, which would need 6 + 12 * 41 = 498
    // bytes, far more than the table has.
    put16(table, static_cast<std::uint16_t>(records.size() + missingRecords));
    put16(table, static_cast<std::uint16_t>(6 + 12 * records.size()));
    Bytes strings;
    for (const NameRecordPlan& r : records) {
        for (const std::uint16_t field : {r.platform, r.encoding, r.language, r.id}) put16(table, field);
        put16(table, static_cast<std::uint16_t>(r.text.size()));
        // The offset counts from the start of the strings and must be taken before this text is
        // appended. For "Mac Family" (10 bytes) followed by a text of 4, the records hold offsets
        // 0 and 10.
        put16(table, static_cast<std::uint16_t>(strings.size()));
        strings.insert(strings.end(), r.text.begin(), r.text.end());
    }
    table.insert(table.end(), strings.begin(), strings.end());
    return table;
}

// Works on code units, not letters. A letter beyond U+FFFF is already a surrogate pair in the
// u16string: U+1D400 is D835 DC00 and becomes 4 bytes.
Bytes utf16(const std::u16string& text) {
    Bytes bytes;
    for (const char16_t c : text) put16(bytes, static_cast<std::uint16_t>(c));
    return bytes;
}

// The family and style of a face as its name table gives them: the typographic names before
// the plain ones, English Windows records before other Windows, Unicode and Macintosh ones.
TEST(Listing, TheNamesComeFromTheBestRecordOfEachNameAndABrokenTableGivesNone) {
    // Name ids 1 and 2 are family and style, 16 and 17 their typographic counterparts. The
    // preferred record is often placed after a lesser one, so taking the first match would fail.
    // Family and style are chosen separately: "Ming, Bold" joins a Windows record and a Unicode
    // one. A Macintosh byte beyond ASCII shows as a question mark, and a face without a style
    // shows its family alone, with no comma.
    const struct {
        const char* name;
        Bytes table;
        std::string names;
    } cases[] = {
        {"Macintosh only", nameTable({{1, 0, 0, 1, toBytes("Mac Family")}, {1, 0, 0, 2, toBytes("Caf\x8E")}}),
         "Mac Family, Caf?"},
        {"English Windows before the others",
         nameTable({{1, 0, 0, 1, toBytes("Mac")}, {3, 1, 0x411, 1, utf16(u"\u660E\u671D")}, {3, 1, 0x409, 1, utf16(u"Ming")},
                    {0, 3, 0, 2, utf16(u"Bold")}}),
         "Ming, Bold"},
        {"another Windows language before Unicode and Macintosh",
         nameTable({{0, 3, 0, 1, utf16(u"Unicode")}, {3, 1, 0x411, 1, utf16(u"\u660E\u671D")}, {1, 0, 0, 1, toBytes("Mac")}}),
         "\xE6\x98\x8E\xE6\x9C\x9D"},
        {"typographic names first, a surrogate pair as one letter",
         nameTable({{3, 1, 0x409, 1, utf16(u"Sans Light")}, {3, 1, 0x409, 2, utf16(u"Regular")},
                    {3, 10, 0x409, 16, utf16(u"Sans \U0001D400")}, {3, 1, 0x409, 17, utf16(u"Light")}}),
         "Sans \xF0\x9D\x90\x80, Light"},
        {"records the table does not hold", nameTable({{3, 1, 0x409, 1, utf16(u"Kept")}}, 40), "Kept"},
        {"a string past the end of the table", [] {
             Bytes table = nameTable({{3, 1, 0x409, 1, utf16(u"Lost")}});
             // The record still claims 8 bytes from offset 18, which end at 26, while the table
             // now has 25. The name is then dropped as a whole, not shown shortened to what
             // remains.
             table.erase(table.end() - 1, table.end());
             return table;
         }(), "(no family name)"},
        {"no records", nameTable({}), "(no family name)"},
        {"cut off in its header", Bytes{0, 0, 0}, "(no family name)"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        const std::string path = dir.file("named.ttf");
        writeFile(path, minimalFont().set("name", c.table).build());
        const ToolRun run = runTool({"-l", "-t", path});
        // A damaged name table costs the face its name but does not fail the listing; the status
        // stays 0 and the codes are still counted.
        EXPECT_EQ(run.status, 0) << c.name;
        // The minimal font maps three codes of block 0.
        EXPECT_EQ(run.out, path + ": 1 face\nface 0: " + c.names + "; TrueType outlines, charted as it is; "
                           "3 codes mapped, blocks 0x00 to 0x00\n") << c.name;
    }
}

// A font's names reach the terminal that shows the listing: their control characters are
// shown as escapes, so that a name cannot retitle or clear it, and every other letter as it is.
TEST(Listing, ControlCharactersOfTheNamesAreShownAsEscapes) {
    ScratchDir dir;
    const std::string path = dir.file("hostile.ttf");
    // The characters mark the edges of what is escaped: U+001B and U+0007 from the low controls,
    // U+007F, and U+009B from the range 0x80 to 0x9F, which some terminals take as the start of a
    // control sequence. U+00A0, the first after that range, and U+00E9 must come through as
    // letters.
    const Bytes table = nameTable({{3, 1, 0x409, 1, utf16(u"Sans\u001B]0;owned\u0007\u001B[2J")},
                                   {3, 1, 0x409, 2, utf16(u"Caf\u00E9\u007F\u009B\u00A0")}});
    writeFile(path, minimalFont().set("name", table).build());
    const ToolRun run = runTool({"-l", "-t", path});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // The doubled backslashes stand for a visible backslash, x and two hexadecimal digits in the
    // output, while \xC3\xA9 and \xC2\xA0 are the real UTF-8 bytes of the two letters left as they
    // are.
    EXPECT_EQ(run.out, path + ": 1 face\nface 0: Sans\\x1B]0;owned\\x07\\x1B[2J, Caf\xC3\xA9\\x7F\\x9B\xC2\xA0; "
                              "TrueType outlines, charted as it is; 3 codes mapped, blocks 0x00 to 0x00\n");
}

TEST(Listing, TheFacesOfUMingWithTheirNamesCodesAndBlocks) {
    // GTEST_SKIP returns from the test, so the tool is not run without the font.
    if (!std::filesystem::exists(uming)) GTEST_SKIP() << uming << " is not installed";
    const ToolRun run = runTool({"-l", "-t", uming});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::string name = uming;
    // The code counts are exact, so they hold for a font file with these very mappings. A release
    // of the font that maps more or fewer codes would need new numbers here.
    EXPECT_EQ(run.out, name + ": 4 faces\n"
                       "face 0: AR PL UMing CN, Light; TrueType outlines, charted as it is; 24232 codes mapped, blocks 0x00 to 0x2F9\n"
                       "face 1: AR PL UMing HK, Light; TrueType outlines, charted as it is; 26804 codes mapped, blocks 0x00 to 0x2F9\n"
                       "face 2: AR PL UMing TW, Light; TrueType outlines, charted as it is; 24493 codes mapped, blocks 0x00 to 0x2F9\n"
                       "face 3: AR PL UMing TW MBE, Light; TrueType outlines, charted as it is; 24494 codes mapped, blocks 0x00 to 0x2F9\n");
}

}  // namespace
}  // namespace tovan
