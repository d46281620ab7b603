// Reading a job file, or standard input, into memory.
#include "jobreader/jobfile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tovan {

namespace {

// Blocks small enough to be read while the previous one is still in the processor's cache.
constexpr std::size_t blockSize = std::size_t{256} << 10;

}  // namespace

JobBytes::~JobBytes() {
    if (mapping_ != nullptr) munmap(mapping_, capacity_);
    if (fd_ >= 0) ::close(fd_);
}

bool JobBytes::open(const std::string& path, std::string& message) {
    if (path == "-") {
        std::uint8_t block[65536];
        std::size_t n = 0;
        while ((n = std::fread(block, 1, sizeof block, stdin)) > 0) copy_.insert(copy_.end(), block, block + n);
        if (std::ferror(stdin)) {
            message = "cannot read standard input";
            return false;
        }
        data_ = copy_.data();
        size_ = filled_ = copy_.size();
        return true;
    }
    path_ = path;
    fd_ = ::open(path.c_str(), O_RDONLY);
    if (fd_ < 0) {
        message = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        message = "cannot read " + path + ": not a file";
        return false;
    }
    size_ = static_cast<std::size_t>(info.st_size);
    if (size_ == 0) return true;
    // Memory backed by huge pages where the system gives them, all of it set up in one
    // call: the reader jumps over embedded data from token to token, and on a file mapped
    // in 4 KB pages nearly every jump misses the address cache (a job of a large font read
    // three times slower that way).
    // A job smaller than one huge page takes ordinary pages, so that the system clears no
    // more memory for it than it fills (a 0.6 MB job rounded up cleared 2 MB).
    constexpr std::size_t hugePage = std::size_t{2} << 20;
    capacity_ = size_ < hugePage ? size_ : (size_ + hugePage - 1) / hugePage * hugePage;
    void* memory = mmap(nullptr, capacity_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        message = "cannot read " + path + ": " + std::strerror(errno);
        size_ = capacity_ = 0;
        return false;
    }
    mapping_ = memory;
    madvise(memory, capacity_, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    madvise(memory, capacity_, MADV_POPULATE_WRITE);  // every page in one call, not a fault each
#endif
    data_ = static_cast<std::uint8_t*>(memory);
    return true;
}

bool JobBytes::readMore(std::string& message) {
    const std::size_t end = std::min(size_, filled_ + blockSize);
    while (filled_ < end) {
        const ssize_t n = ::read(fd_, data_ + filled_, end - filled_);
        if (n <= 0) {
            message = "cannot read " + path_ + (n < 0 ? std::string(": ") + std::strerror(errno) : ": the file got shorter");
            return false;
        }
        filled_ += static_cast<std::size_t>(n);
    }
    return true;
}

bool JobBytes::readAll(std::string& message) {
    while (filled_ < size_) {
        if (!readMore(message)) return false;
    }
    return true;
}

}  // namespace tovan
