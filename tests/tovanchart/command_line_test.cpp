// The tool as a user runs it: exit status, console text and the job file, for the
// successful run and for every refusal of the command line and the files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/tool.h"

namespace tovan {
namespace {

using testing::readFile;
using testing::runTool;
using testing::ScratchDir;

// Compared whole with standard error, so a changed space or line of the help has to be changed
// here too. Some refusals print a line of their own first and then this text; the table below
// builds those by putting that line in front of it. The blank line at the end is part of the
// expected bytes.
const std::string usage =
    "tovanchart V2.0\n"
    "Prints a chart of every character of a font, one page per 256-code block.\n"
    "USAGE: tovanchart -o s -f s [-t s -i n -n s -b n -m n -p s -a n -z n -4vrseguh]\n"
    "       tovanchart -l -t s [-i n]\n"
    "Options:\n"
    "  -o s    Output File Name (required)\n"
    "  -f s    Device Font Name (OR Soft Font Name if used with -t) (required)\n"
    "  -m n    Mapping\n"
    "            Examples: 590 - Unicode      (18N)\n"
    "                      619 - Win31J       (19K)\n"
    "                      579 - GB-2312      (18C)\n"
    "                      643 - GBK          (20C)\n"
    "                      596 - BIG5         (18T)\n"
    "                      616 - KSC5601-1987 (19H)\n"
    "                      680 - UHC          (21H)\n"
    "            (default = 590)\n"
    "  -t n    TrueType font file to download and print with (optional)\n"
    "  -i n    Face of a font collection (.ttc) to print, from 0 (with -t; default = 0)\n"
    "  -n s    Instance of a variable font: its number from 1 (0 = default outlines),\n"
    "            its name (\"Condensed Light\") or a location (wght=650,wdth=80) (with -t)\n"
    "  -b n    Strike of a bitmap font, by its pixels per em (with -t; default = its largest)\n"
    "  -a n    First Block (default = 0): 0 to 0x10FF, or a code such as U+1F600\n"
    "  -z n    Last Block  (default = 255); every plane: -s -a 0 -z 0x10FF\n"
    "  -4      4-Up mode\n"
    "  -v      Perform vertical substitution\n"
    "  -r      Perform vertical rotation\n"
    "  -s      Only the blocks in which the font maps a code (with -t)\n"
    "  -e      Mark the cells of the codes the font does not map (with -t)\n"
    "  -p s    Paper: letter or a4 (default = letter)\n"
    "  -g      The font's glyphs by their numbers, glyph blocks -a to -z (default: every one)\n"
    "            instead of codes (with -t; not with -v, -r, -s, -e or a legacy mapping)\n"
    "  -u      Unicode code-chart layout: block names, grey unassigned codes, codes in\n"
    "            every cell, names lists and a first page with an index (implies -e)\n"
    "  -l      List the faces, instances and blocks of the font file (with -t; writes no job)\n"
    "  -h      Print This Help Message\n"
    "  --help     Print This Help Message on standard output\n"
    "  --version  Print the version\n"
    "\n";

// The hex escape stops at the percent sign, which is no hex digit, so this is the escape byte
// followed by eight plain characters, nine in all. A job both begins and ends with it.
const std::string escape = "\x1b%-12345X";
// Built from escape, which has to stay defined above it: constants of one file are initialized in
// the order they are written. The zero byte is added as a one-character string because a zero
// inside a literal would end the text there when it is converted to std::string.
const std::string jobOpening = escape + "@QEM ENTER LANGUAGE=TOVAN\n" + ") ZV-TOVAN;2;0;Comment" +
                               "TOVAN character chart, tovanchart V2.0 job" + std::string(1, '\0') + "\n";
// The last console text of a successful run, and with a resident font the whole of it. It comes on
// standard output, or on standard error when the job itself goes to standard output.
const std::string done = "\nDONE\n\n";

// A failure of stat for whatever reason counts as "not there", and a symbolic link is followed to
// its target. A relative path is looked up in the working directory of the test.
bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Arguments with "OUT" replaced by the scratch output file's path.
std::vector<std::string> withOutput(std::vector<std::string> args, const std::string& out) {
    // The vector is taken by value, so the table of cases keeps its placeholders. An argument is
    // replaced just when it is exactly OUT or -oOUT; the same letters inside a longer argument
    // stay as they are.
    for (auto& a : args) {
        if (a == "OUT") a = out;
        else if (a == "-oOUT") a = "-o" + out;
    }
    return args;
}

// The refusal of a value that is no block.
std::string blockRefusal(const std::string& option, const std::string& value) {
    // The value is quoted as it was typed, not as the number it was read as: 0x1100 is reported as
    // '0x1100' and not as 4352.
    return "client: Option " + option + " needs a block from 0 to 0x10FF or a code from U+0000 to U+10FFFF, not '" +
           value + "'\n";
}

// One command line with its expected end. The arguments may hold OUT for a path that is known only
// once the scratch folder of the case exists.
struct Refusal {
    const char* name;
    std::vector<std::string> args;
    // Help that was asked for ends with 0, though it prints the same text as a refusal that ends
    // with 1.
    int status;
    // The complete text of standard error, compared byte for byte, not a part to be searched for.
    std::string err;
};

// The table fixes the order of the checks as well as their texts. A missing -o is reported before
// a missing -f, -s without -t before a reversed block range, and -h ends the run before an illegal
// letter that follows it. The cases that name font.ttf expect the complaint about the option and
// not one about opening a file, so options are judged before the font is opened.
TEST(CommandLine, RefusalsPrintTheirTextEndWithTheirStatusAndCreateNoFile) {
    // One length that is refused; the table does not fix the longest name that is still taken.
    const std::string tooLong(101, 'F');
    // The limits are tried one step beyond the end: 4352 is 0x1100, one more than the last block
    // 0x10FF, whose codes end at U+10FFFF. For a dash alone the letter reported is the zero byte
    // that ends the argument, so the expected text carries that byte between the dash and the line
    // break.
    const Refusal cases[] = {
        {"no arguments", {}, 1, "client: -o is required\n" + usage},
        {"argument without dash", {"chart.job"}, 1, usage},
        {"empty argument", {""}, 1, usage},
        {"help", {"-h", "-o", "OUT", "-f", "Courier"}, 0, usage},
        {"help stops at once", {"-h", "-c"}, 0, usage},
        {"illegal option", {"-o", "OUT", "-f", "Courier", "-c", "5"}, 1, "tovanchart: illegal option -c\n" + usage},
        {"illegal option x", {"-x"}, 1, "tovanchart: illegal option -x\n" + usage},
        {"dash alone", {"-"}, 1, std::string("tovanchart: illegal option -") + '\0' + "\n" + usage},
        {"no output", {"-f", "Courier"}, 1, "client: -o is required\n" + usage},
        {"no font", {"-o", "OUT"}, 1, "client: -f is required\n" + usage},
        {"no font, its value missing at the end", {"-o", "OUT", "-f"}, 1, "client: -f is required\n" + usage},
        {"neither, the output named first", {"-t", "font.ttf"}, 1, "client: -o is required\n" + usage},
        {"output at the end without value", {"-f", "Courier", "-o"}, 1, "client: -o is required\n" + usage},
        {"first above last", {"-o", "OUT", "-f", "Courier", "-a", "5", "-z", "3"}, 1,
         "\nError: First Block must be <= Last Block\n\n"},
        {"block past 0x10FF", {"-o", "OUT", "-f", "Courier", "-t", "font.ttf", "-a", "4352"}, 1,
         blockRefusal("-a", "4352")},
        {"hex block past 0x10FF", {"-o", "OUT", "-f", "Courier", "-t", "font.ttf", "-z", "0x1100"}, 1,
         blockRefusal("-z", "0x1100")},
        {"code past U+10FFFF", {"-o", "OUT", "-f", "Courier", "-t", "font.ttf", "-z", "U+110000"}, 1,
         blockRefusal("-z", "U+110000")},
        {"code without digits", {"-o", "OUT", "-f", "Courier", "-t", "font.ttf", "-a", "U+"}, 1, blockRefusal("-a", "U+")},
        {"code with a hex prefix", {"-o", "OUT", "-f", "Courier", "-t", "font.ttf", "-a", "U+0x1F600"}, 1,
         blockRefusal("-a", "U+0x1F600")},
        {"code not hexadecimal", {"-o", "OUT", "-f", "Courier", "-t", "font.ttf", "-a", "U+1G600"}, 1,
         blockRefusal("-a", "U+1G600")},
        {"block missing at the end", {"-o", "OUT", "-f", "Courier", "-z"}, 1,
         "client: Option -z needs a block from 0 to 0x10FF or a code from U+0000 to U+10FFFF\n"},
        // Codes beyond U+FFFF are a downloaded font's, under Unicode.
        {"resident font, block above 0xFF", {"-o", "OUT", "-f", "Courier", "-a", "300", "-z", "300"}, 1,
         "client: Blocks above 0xFF (codes from U+10000) need a TrueType font file (-t)\n"},
        {"resident font, code above U+FFFF", {"-o", "OUT", "-f", "Courier", "-a", "0", "-z", "U+10000"}, 1,
         "client: Blocks above 0xFF (codes from U+10000) need a TrueType font file (-t)\n"},
        {"another mapping, block above 0xFF", {"-o", "OUT", "-f", "Courier", "-t", "font.ttf", "-m", "619", "-z", "0x100"},
         1, "client: Blocks above 0xFF (codes from U+10000) need mapping 590, not 619\n"},
        {"negative block", {"-o", "OUT", "-f", "Courier", "-z", "-1"}, 1, blockRefusal("-z", "-1")},
        {"block not a number", {"-o", "OUT", "-f", "Courier", "-a", "abc"}, 1, blockRefusal("-a", "abc")},
        {"trailing junk", {"-o", "OUT", "-f", "Courier", "-a", "7x"}, 1, blockRefusal("-a", "7x")},
        {"bare hex prefix", {"-o", "OUT", "-f", "Courier", "-a", "0x"}, 1, blockRefusal("-a", "0x")},
        {"mapping above 65535", {"-o", "OUT", "-f", "Courier", "-m", "65536"}, 1,
         "client: Option -m needs a number from 0 to 65535, not '65536'\n"},
        {"mapping empty", {"-o", "OUT", "-f", "Courier", "-m", ""}, 1,
         "client: Option -m needs a number from 0 to 65535, not ''\n"},
        {"number missing at the end", {"-o", "OUT", "-f", "Courier", "-m"}, 1,
         "client: Option -m needs a number from 0 to 65535\n"},
        {"font name too long", {"-o", "OUT", "-f", tooLong}, 1, "\nError: FontName too long\n\n"},
        // The names the job's readers would misread: a plane's font name, or none at all.
        {"empty font name", {"-o", "OUT", "-f", "", "-t", "font.ttf"}, 1, "client: Option -f needs a font name, not ''\n"},
        {"font name of plane 1", {"-o", "OUT", "-f", "Sans U+1xxxx", "-t", "font.ttf"}, 1,
         "client: Font name 'Sans U+1xxxx' ends as the name of a plane's soft font: the job's readers would take it "
         "for plane 1's\n"},
        {"font name of plane 16, resident", {"-o", "OUT", "-fCourier U+10xxxx"}, 1,
         "client: Font name 'Courier U+10xxxx' ends as the name of a plane's soft font: the job's readers would take "
         "it for plane 16's\n"},
        // The options that ask what a TrueType font maps, without one.
        {"mapped blocks without -t", {"-o", "OUT", "-f", "Courier", "-s"}, 1,
         "client: Option -s needs a TrueType font file (-t)\n"},
        {"marks without -t", {"-o", "OUT", "-f", "Courier", "-e", "-4"}, 1,
         "client: Option -e needs a TrueType font file (-t)\n"},
        {"both without -t, one line", {"-e", "-o", "OUT", "-s", "-f", "Courier"}, 1,
         "client: Option -s needs a TrueType font file (-t)\n"},
        {"refused before the block range", {"-o", "OUT", "-f", "Courier", "-s", "-a", "5", "-z", "3"}, 1,
         "client: Option -s needs a TrueType font file (-t)\n"},
        {"face without -t", {"-o", "OUT", "-f", "Courier", "-i", "0"}, 1,
         "client: Option -i needs a TrueType font file (-t)\n"},
        {"strike without -t", {"-o", "OUT", "-f", "Courier", "-b", "13"}, 1,
         "client: Option -b needs a TrueType font file (-t)\n"},
        {"strike above 16 bits", {"-o", "OUT", "-f", "Courier", "-t", "font.pcf", "-b", "65536"}, 1,
         "client: Option -b needs a number from 0 to 65535, not '65536'\n"},
        {"face above 32 bits", {"-o", "OUT", "-f", "Courier", "-t", "font.ttc", "-i", "0x100000000"}, 1,
         "client: Option -i needs a number from 0 to 4294967295, not '0x100000000'\n"},
        {"negative face", {"-o", "OUT", "-f", "Courier", "-t", "font.ttc", "-i-1"}, 1,
         "client: Option -i needs a number from 0 to 4294967295, not '-1'\n"},
        {"-s and -e with nothing else", {"-s", "-e"}, 1, "client: -o is required\n" + usage},
        // With the job on standard output the refusals print what they always print.
        {"illegal option, job to standard output", {"-o", "-", "-f", "Courier", "-c"}, 1,
         "tovanchart: illegal option -c\n" + usage},
        {"first above last, job to standard output", {"-o-", "-f", "Courier", "-a", "5", "-z", "3"}, 1,
         "\nError: First Block must be <= Last Block\n\n"},
        {"help, job to standard output", {"-o", "-", "-h"}, 0, usage},
        {"help before the refusal", {"-o", "OUT", "-f", "Courier", "-s", "-h"}, 0, usage},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so a file left by one case cannot be taken for the output of
        // the next.
        ScratchDir dir;
        const std::string out = dir.file("chart.job");
        const auto run = runTool(withOutput(c.args, out));
        EXPECT_EQ(run.status, c.status) << c.name;
        EXPECT_EQ(run.err, c.err) << c.name;
        // This holds for the help cases too: -h prints on standard error. Standard output stays
        // free for a job, which matters for the cases with "-o -".
        EXPECT_EQ(run.out, "") << c.name;
        // Says something about the cases that pass OUT: they are refused before the output is
        // created, so an earlier chart of that name would not have been emptied.
        EXPECT_FALSE(exists(out)) << c.name;
    }
}

// Three failures in the order a run can meet them: the font cannot be opened, the output cannot be
// created, and the output is created but cannot take the bytes. None of them may end with the DONE
// text, which a user would read as success.
TEST(CommandLine, FileFailuresNameTheFileAndLeaveNoDoneLine) {
    ScratchDir dir;
    const std::string missingFont = dir.file("missing.ttf");
    const std::string out = dir.file("chart.job");
    auto run = runTool({"-o", out, "-f", "Courier", "-t", missingFont});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "client: Unable to open " + missingFont + " for reading\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(exists(out)) << "the font is opened before the output is created";

    // The folders above the file do not exist and are not made for the user. The message ends with
    // the system's own text for the error.
    const std::string noFolder = dir.file("no/such/folder/chart.job");
    run = runTool({"-o", noFolder, "-f", "Courier"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "client: Unable to create " + noFolder + " for writing: No such file or directory\n");
    EXPECT_EQ(run.out, "");

    // /dev/full opens like an ordinary file, but writes to it fail as on a full disk. The failure
    // thus comes after the output was opened, and with buffered output perhaps not before the last
    // flush, so it has to be noticed before success is reported.
    run = runTool({"-o", "/dev/full", "-f", "Courier"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "client: Unable to write /dev/full\n");
    EXPECT_EQ(run.out, "");
}

// Whether two names mean one file cannot be told from their text. The output is given as the
// font's own path, as a path that goes through a subfolder and back, and as a second hard link.
TEST(CommandLine, AnOutputThatIsTheFontFileItselfIsRefusedAndTheFontKept) {
    ScratchDir dir;
    const std::string font = dir.file("font.ttf");
    const std::string fontBytes = "\x00\x01\x00\x00 not really a font";
    std::ofstream(font, std::ios::binary) << fontBytes;
    // The folder has to exist, or the path sub/../font.ttf would not resolve to the font.
    std::filesystem::create_directory(dir.path() / "sub");
    const std::string link = dir.file("link.ttf");
    // A hard link is a second name of equal rank, so resolving paths does not reveal it; the
    // identity of the file itself has to be compared. The leading :: is needed because the local
    // variable link hides the system function. If the link cannot be made the test stops, as its
    // third name would then lead nowhere.
    ASSERT_EQ(::link(font.c_str(), link.c_str()), 0);
    for (const std::string& sameFile : {font, dir.file("sub/../font.ttf"), link}) {
        const auto run = runTool({"-o", sameFile, "-f", "Soft", "-t", font});
        EXPECT_EQ(run.status, 1) << sameFile;
        // Both names appear as the user gave them, not resolved, so the message for the subfolder
        // path still shows the "sub/.." in it.
        EXPECT_EQ(run.err, "client: " + sameFile + " is the font file " + font + "; it would be overwritten\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(readFile(font), fontBytes) << sameFile;
    }
}

// Only a name that ends exactly as a plane's font is named is refused: the readers take
// these for the names they are.
TEST(CommandLine, FontNamesThatNameNoPlanesFontAreTaken) {
    // Each name misses the refused form in its own way: nothing before the U+; plane 0; 11, which
    // is hexadecimal for 17 and past the last plane, 16; a leading zero; a small hex digit; a
    // space after the end; and no U. The refused neighbours are in the table above, such as "Sans
    // U+1xxxx" for plane 1.
    for (const std::string name : {"U+1xxxx", "Sans U+0xxxx", "Sans U+11xxxx", "Sans U+01xxxx", "Sans U+axxxx",
                                   "Sans U+1xxxx ", "Sans+1xxxx"}) {
        ScratchDir dir;
        const std::string out = dir.file("chart.job");
        // The last block is set to 0 to keep the runs short; without -z they would go on to block
        // 255.
        const auto run = runTool({"-o", out, "-f", name, "-z", "0"});
        EXPECT_EQ(run.status, 0) << name;
        EXPECT_EQ(run.err, "") << name;
        EXPECT_EQ(run.out, done) << name;
    }
}

// The four runs write to differently named files and are then compared byte for byte, so the job
// must not depend on the name of its output either.
TEST(CommandLine, ValuesAttachedToTheirLettersGiveTheSameJobAsSeparateValues) {
    ScratchDir dir;
    const std::string separate = dir.file("separate.job");
    const std::string attached = dir.file("attached.job");
    const std::string hex = dir.file("hex.job");
    const auto a = runTool({"-o", separate, "-f", "Courier", "-m", "619", "-a", "78", "-z", "79"});
    const auto b = runTool({"-o" + attached, "-fCourier", "-m619", "-a78", "-z79"});
    // The same numbers in hexadecimal: 0x26B is 2*256 + 6*16 + 11 = 619, 0x4e is 78 and 0x4F is
    // 79. Both cases of the prefix and of the digits are used.
    const auto c = runTool({"-o", hex, "-f", "Courier", "-m", "0x26B", "-a", "0x4e", "-z", "0X4F"});
    // A code stands for its block.
    const std::string codes = dir.file("codes.job");
    // A block holds 256 codes, so the last two hex digits drop out: U+4E00 gives 0x4E = 78, and
    // U+4FA7, though in the middle of its block, gives 0x4F = 79.
    const auto d = runTool({"-o", codes, "-f", "Courier", "-m", "619", "-a", "U+4E00", "-z", "u+4fA7"});
    for (const auto& run : {a, b, c, d}) {
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, done);
        EXPECT_EQ(run.err, "");
    }
    // All are compared with the first job, which makes the four equal to one another.
    EXPECT_EQ(readFile(separate), readFile(attached));
    EXPECT_EQ(readFile(separate), readFile(hex));
    EXPECT_EQ(readFile(separate), readFile(codes));
}

TEST(CommandLine, ASuccessfulRunWritesTheEnvelopeAndHeaderLineAndEndsWithTheEscape) {
    ScratchDir dir;
    const std::string out = dir.file("chart.job");
    const auto run = runTool({"-o", out, "-f", "Courier"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, done);
    EXPECT_EQ(run.err, "");
    const std::string job = readFile(out);
    // Stops the test on a job that is too short. The sizes are unsigned, so for an empty job the
    // subtraction below would wrap round to a huge position and substr would throw. Asking for the
    // sum of both lengths also keeps the escape that opens the job from being counted as the one
    // that closes it.
    ASSERT_GE(job.size(), jobOpening.size() + escape.size());
    EXPECT_EQ(job.substr(0, jobOpening.size()), jobOpening);
    EXPECT_EQ(job.substr(job.size() - escape.size()), escape);
}

// Read from the system's font folder. The tests here do not skip when it is absent, so the
// downloaded font case, which expects status 0, needs the font installed.
constexpr const char* dejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// "-o -" sends the job to standard output and every console line to standard error: the
// bytes on standard output are those the same run writes into a file, and standard error
// carries what that run prints on either stream. Each run here prints on one stream only,
// so the order of its lines is the order the file run gives them.
TEST(StandardOutput, TheJobIsTheSameRunsFileAndTheConsoleLinesGoToStandardError) {
    // The arguments leave out -o, since the test runs them twice, once with a file and once with
    // "-".
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
    };
    // The last case fails after output has begun, so it shows that even the part of a job written
    // before a failure is the same on both ways out.
    const Case cases[] = {
        {"resident font", {"-f", "Courier", "-a", "3", "-z", "4"}, 0},
        {"4-up resident font", {"-f", "Courier", "-4", "-v"}, 0},
        {"downloaded font with its progress lines", {"-f", "DejaVu", "-t", dejaVuSans, "-s", "-e", "-z", "3"}, 0},
        {"mapping refused after the file was created", {"-f", "DejaVu", "-t", dejaVuSans, "-m", "621"}, 1},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        const std::string file = dir.file("chart.job");
        std::vector<std::string> toFile{"-o", file};
        std::vector<std::string> toOutput{"-o", "-"};
        toFile.insert(toFile.end(), c.args.begin(), c.args.end());
        toOutput.insert(toOutput.end(), c.args.begin(), c.args.end());
        const auto fileRun = runTool(toFile);
        const auto outputRun = runTool(toOutput);

        EXPECT_EQ(fileRun.status, c.status) << c.name;
        EXPECT_EQ(outputRun.status, c.status) << c.name;
        // Checks what the next comparison rests on. If the file run printed on both streams,
        // joining the two texts would not tell in which order the lines came.
        EXPECT_TRUE(fileRun.out.empty() || fileRun.err.empty()) << c.name;
        EXPECT_EQ(outputRun.err, fileRun.out + fileRun.err) << c.name;
        // Compared as a plain truth value so that a difference does not pour two binary jobs into
        // the test's report.
        EXPECT_TRUE(outputRun.out == readFile(file)) << c.name << ": the job on standard output differs from the file";
        // A failed run promises no complete job, so the opening is looked for only after a
        // success.
        if (c.status == 0) {
            EXPECT_EQ(outputRun.out.substr(0, jobOpening.size()), jobOpening) << c.name;
        }
        // Guards against "-" being taken for an ordinary file name, which would leave a file of
        // that name in the working directory.
        EXPECT_FALSE(exists("-")) << c.name << ": no file named -";
    }
}

TEST(StandardOutput, AJobThatCannotBeWrittenIsReportedOnStandardError) {
    // The second argument is where the tool's standard output leads. The message names the output
    // as typed, "-", as the tool is not told the path behind it.
    const auto run = runTool({"-o", "-", "-f", "Courier"}, "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "client: Unable to write -\n");
}

// `tovanchart -o - -t font.ttf >> font.ttf` would append the job to the font it reads.
TEST(StandardOutput, StandardOutputLedOntoTheFontFileIsRefusedAndTheFontKept) {
    ScratchDir dir;
    const std::string font = dir.file("font.ttf");
    const std::string fontBytes = "\x00\x01\x00\x00 not really a font";
    std::ofstream(font, std::ios::binary) << fontBytes;
    // The output is named just "-", so no comparison of paths can find the clash; what the open
    // standard output leads to has to be compared with the font.
    const auto run = runTool({"-o", "-", "-f", "Soft", "-t", font}, font);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "client: - is the font file " + font + "; it would be overwritten\n");
    EXPECT_EQ(readFile(font), fontBytes);

    // Standard output led onto another file takes the job there.
    const std::string elsewhere = dir.file("elsewhere.job");
    // The counterpart of the refusal above: a redirected standard output is no reason to refuse by
    // itself. The DONE text goes to standard error, so it does not end up in the job file.
    const auto resident = runTool({"-o", "-", "-f", "Courier", "-a", "1", "-z", "1"}, elsewhere);
    EXPECT_EQ(resident.status, 0);
    EXPECT_EQ(resident.err, done);
    EXPECT_EQ(readFile(elsewhere).substr(0, jobOpening.size()), jobOpening);
}

}  // namespace
}  // namespace tovan
