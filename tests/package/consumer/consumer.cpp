// A program of another project built against the installed libraries: it writes the start
// of a TOVAN stream into memory and checks the bytes, registers DejaVu Sans and asks for a
// width, and reads a chart job, as the installed chart tool writes it, back into operators.
// Exits with 0 when every check holds.
//   consumer DejaVuSans.ttf CHART.job
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <jobreader/jobreader.h>
#include <streamwriter/streamwriter.h>
#include <truetype/tovanttlib.h>

namespace {

bool check(bool holds, const char* what) {
    if (!holds) std::fprintf(stderr, "consumer: %s\n", what);
    return holds;
}

void collect(tovan::Stream* stream, void* userData, const std::uint8_t* bytes, std::int32_t count) {
    static_cast<std::string*>(userData)->append(reinterpret_cast<const char*>(bytes),
                                                static_cast<std::size_t>(count));
    stream->fillCount = 0;
}

bool writesStreamStart() {
    std::string bytes;
    tovan::Stream* stream = tovan::createStream(64, collect, &bytes);
    if (!check(stream != nullptr, "no stream")) return false;
    const std::uint8_t comment[] = {'o', 'k'};
    tovan::writeStreamHeader(stream, 2, 0, comment, sizeof comment);
    tovan::endPage(stream);
    tovan::closeStream(stream);
    return check(bytes == ") ZV-TOVAN;2;0;Commentok\n\x44", "stream bytes differ");
}

void* allocate(std::uint16_t size) { return std::malloc(size); }
void release(void* block) { std::free(block); }
bool seek(void* file, std::uint32_t offset) {
    return std::fseek(static_cast<std::FILE*>(file), static_cast<long>(offset), SEEK_SET) == 0;
}
bool read(void* file, std::uint16_t count, void* buffer) {
    return std::fread(buffer, 1, count, static_cast<std::FILE*>(file)) == count;
}

bool registersFont(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!check(file != nullptr, "cannot open the font")) return false;
    bool ok = check(tovan::tovanttlib_Initialize(allocate, release), "initialise");
    tovan::FontInfo info{};
    ok = ok && check(tovan::tovanttlib_RegisterFont(seek, read, file, &info), "register");
    ok = ok && check(info.mapping == 590, "mapping is not 590");
    // At a size of one em (2048 units) the width is the advance of 'A' itself.
    std::uint16_t width = 0;
    ok = ok && check(tovan::tovanttlib_GetWidths(info.fontHandle, 2048.0f, 0, 0, 'A', 'A', &width), "width query");
    ok = ok && check(width == 1401, "width of 'A' is not 1401");
    ok = ok && check(tovan::tovanttlib_RemoveFont(info.fontHandle), "remove");
    ok = check(tovan::tovanttlib_Terminate(), "terminate") && ok;
    std::fclose(file);
    return ok;
}

// A chart job: its envelope and header line, its pages, and the printer font they select.
bool readsChartJob(const char* path) {
    tovan::JobBytes job;
    std::string message;
    if (!check(job.open(path, message) && job.readAll(message), message.c_str())) return false;
    const tovan::ReadResult read = tovan::readAllOperators(job.bytes());
    bool ok = check(!read.error, "the job does not read");
    ok = ok && check(read.header.envelope && read.header.firstNumber == 2, "no envelope or header line 2;0");
    int pages = 0;
    bool courier = false;
    for (const tovan::Operator& op : read.operators) {
        if (tovan::operatorName(op.code) == "beginPage") ++pages;
        const tovan::Value* name = op.find(0xA8);
        if (tovan::operatorName(op.code) == "selectFont" && name != nullptr) {
            courier = courier || name->text().starts_with("Courier");
        }
    }
    ok = ok && check(pages > 0, "no page");
    return ok && check(courier, "Courier is never selected");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: consumer DejaVuSans.ttf CHART.job\n");
        return 2;
    }
    // Every check runs, whatever the one before found.
    const bool written = writesStreamStart();
    const bool registered = registersFont(argv[1]);
    const bool read = readsChartJob(argv[2]);
    return written && registered && read ? 0 : 1;
}
