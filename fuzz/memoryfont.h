// What the fuzz targets give the TrueType library: a font file held in memory behind the
// seek and read callbacks, memory callbacks that count the blocks still given out, and a
// stream flush that only counts what a download writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "streamwriter/stream.h"

namespace tovan::fuzzing {

struct File {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

inline bool seek(void* handle, std::uint32_t offset) {
    static_cast<File*>(handle)->position = offset;
    return true;
}

inline bool read(void* handle, std::uint16_t count, void* buffer) {
    auto* file = static_cast<File*>(handle);
    if (file->position > file->size || file->size - file->position < count) return false;
    std::memcpy(buffer, file->data + file->position, count);
    file->position += count;
    return true;
}

// Blocks given out and not yet given back; 0 again after the library is terminated.
inline long liveBlocks = 0;
inline void* allocate(std::uint16_t size) {
    ++liveBlocks;
    return std::malloc(size == 0 ? 1 : size);
}
inline void release(void* block) {
    --liveBlocks;
    std::free(block);
}

// Counts what a download writes; a job of the whole font is not kept.
inline void countBytes(Stream* stream, void* user, const std::uint8_t*, std::int32_t count) {
    *static_cast<std::int64_t*>(user) += count;
    stream->fillCount = 0;
}

}  // namespace tovan::fuzzing
