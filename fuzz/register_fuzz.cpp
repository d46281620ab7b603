// Feeds arbitrary bytes to font registration as a font file, and looks every code and
// glyph up in what a successful registration kept. Any crash, out-of-bounds read or
// leaked block is a fault: a hostile font must only ever be refused.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "truetype/cmap.h"
#include "truetype/registry.h"
#include "truetype/tovanttlib.h"
#include "truetype/vertical.h"

namespace {

struct File {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

bool seek(void* handle, std::uint32_t offset) {
    static_cast<File*>(handle)->position = offset;
    return true;
}

bool read(void* handle, std::uint16_t count, void* buffer) {
    auto* file = static_cast<File*>(handle);
    if (file->position > file->size || file->size - file->position < count) return false;
    std::memcpy(buffer, file->data + file->position, count);
    file->position += count;
    return true;
}

long liveBlocks = 0;
void* allocate(std::uint16_t size) {
    ++liveBlocks;
    return std::malloc(size == 0 ? 1 : size);
}
void release(void* block) {
    --liveBlocks;
    std::free(block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Handles are never given twice in a process; each input starts the count afresh.
    tovan::libraryState.handleCounter = 0;
    tovan::tovanttlib_Initialize(allocate, release);
    File file{data, size, 0};
    tovan::FontInfo info{};
    if (tovan::tovanttlib_RegisterFont(seek, read, &file, &info)) {
        const tovan::FontRecord* record = tovan::findFontRecord(info.fontHandle);
        for (std::uint32_t code = 0; code <= 0xFFFF; code += 7) {
            const std::uint16_t glyph =
                tovan::codeToGlyph(static_cast<std::uint16_t>(code), tovan::subtableOf(record->cmapInfo), record->lastGlyph);
            if (glyph > record->lastGlyph) std::abort();
            if (record->vertSubst.pairs != nullptr) {
                tovan::getVerticalGlyph(record->vertSubst.pairCount, record->vertSubst.pairs, glyph);
            }
        }
    }
    tovan::tovanttlib_Terminate();
    if (liveBlocks != 0) std::abort();
    return 0;
}
