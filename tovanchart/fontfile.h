// The TrueType file as the download library reads it: the open file, mapped into memory
// when it can be, or the TrueType font converted from it; and the seek and read callbacks
// that the library is given for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>

namespace tovan {

// The library seeks before nearly every read of a few bytes (loca entries, metrics), so
// reads are served from a read-only mapping of the whole file; a file that cannot be
// mapped (no descriptor, not a regular file, empty) is read through its FILE* instead.
// A FontFile is the library's file handle: it stays where it is while a font is registered.
class FontFile {
public:
    // Takes the file, open for binary reading, and closes it when destroyed.
    explicit FontFile(std::FILE* file);
    ~FontFile();
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;

    // The value handed to the library with clientSeek and clientRead.
    void* handle() { return this; }
    bool mapped() const { return bytes_ != nullptr; }
    bool converted() const { return converted_ != nullptr; }
    // The bytes of the converted font (empty when none is served).
    std::span<const std::uint8_t> convertedBytes() const {
        return converted() ? std::span<const std::uint8_t>(bytes_, size_) : std::span<const std::uint8_t>();
    }

    // From now on the library reads the `size` bytes at `converted` (a TrueType font made
    // from the file's PostScript outlines, in a block from malloc that the FontFile frees)
    // in place of the file; the position starts again at 0.
    void serve(std::uint8_t* converted, std::size_t size);

    // An absolute position, as fseek sets it: any position may be set; a read past the
    // end then fails.
    bool seek(std::uint32_t offset);
    // Exactly `count` bytes from the position into `buffer`, or false (and nothing read).
    bool read(std::uint16_t count, void* buffer);
    // Up to `count` bytes from `at` into `buffer`, fewer at the end of the font; returns how
    // many. The position is left anywhere.
    std::size_t copy(std::uint64_t at, std::size_t count, std::uint8_t* buffer);

private:
    std::FILE* file_;
    void unmap();

    const std::uint8_t* bytes_ = nullptr;  // the mapping or the converted font, or null
    std::size_t size_ = 0;                 // of the mapping
    bool fileMapped_ = false;              // bytes_ is the file's mapping
    struct FreeBlock {
        void operator()(std::uint8_t* block) const { std::free(block); }
    };
    std::unique_ptr<std::uint8_t, FreeBlock> converted_;
    std::size_t position_ = 0;             // read position in the mapping
};

// The library's SeekCallback and ReadCallback; `fileHandle` is FontFile::handle().
bool clientSeek(void* fileHandle, std::uint32_t offset);
bool clientRead(void* fileHandle, std::uint16_t count, void* buffer);

}  // namespace tovan
