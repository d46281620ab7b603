// A program of another project built against the installed libraries: it writes the start
// of a TOVAN stream into memory and checks the bytes, then registers DejaVu Sans and asks
// for a width. Exits with 0 when every check holds.
//   consumer DejaVuSans.ttf
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: consumer DejaVuSans.ttf\n");
        return 2;
    }
    const bool ok = writesStreamStart() & registersFont(argv[1]);
    return ok ? 0 : 1;
}
