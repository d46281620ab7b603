// Reading the TrueType file for the download library: from a memory mapping of the file,
// or through the standard file functions when it cannot be mapped.
#include "tovanchart/fontfile.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace tovan {

FontFile::FontFile(std::FILE* file) : file_(file) {
    const int descriptor = fileno(file_);
    struct stat status {};
    if (descriptor < 0 || fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) return;
    const auto size = static_cast<std::size_t>(status.st_size);
    // Mapped whole at once: a run of every block reads nearly all of the outlines, and one
    // pass over the page tables costs less than a fault every few pages.
    void* mapping = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, descriptor, 0);
    if (mapping == MAP_FAILED) return;
    bytes_ = static_cast<const std::uint8_t*>(mapping);
    size_ = size;
    fileMapped_ = true;
}

FontFile::~FontFile() {
    unmap();
    std::fclose(file_);
}

void FontFile::unmap() {
    if (fileMapped_) munmap(const_cast<std::uint8_t*>(bytes_), size_);
    fileMapped_ = false;
}

void FontFile::serve(std::uint8_t* converted, std::size_t size) {
    unmap();
    converted_.reset(converted);
    bytes_ = converted;
    size_ = size;
    position_ = 0;
}

bool FontFile::seek(std::uint32_t offset) {
    if (!mapped()) return fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0;
    position_ = offset;
    return true;
}

bool FontFile::read(std::uint16_t count, void* buffer) {
    if (!mapped()) return std::fread(buffer, 1, count, file_) == count;
    if (position_ > size_ || size_ - position_ < count) return false;
    std::memcpy(buffer, bytes_ + position_, count);
    position_ += count;
    return true;
}

std::size_t FontFile::copy(std::uint64_t at, std::size_t count, std::uint8_t* buffer) {
    if (!mapped()) {
        if (at > std::uint64_t(std::numeric_limits<off_t>::max()) || fseeko(file_, static_cast<off_t>(at), SEEK_SET) != 0) return 0;
        return std::fread(buffer, 1, count, file_);
    }
    if (at >= size_) return 0;
    const std::size_t copied = std::min<std::size_t>(count, size_ - static_cast<std::size_t>(at));
    std::memcpy(buffer, bytes_ + at, copied);
    return copied;
}

bool clientSeek(void* fileHandle, std::uint32_t offset) { return static_cast<FontFile*>(fileHandle)->seek(offset); }

bool clientRead(void* fileHandle, std::uint16_t count, void* buffer) {
    return static_cast<FontFile*>(fileHandle)->read(count, buffer);
}

}  // namespace tovan
