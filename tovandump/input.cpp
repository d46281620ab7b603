// Reading a job file, or standard input, into memory.
#include "tovandump/input.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tovan {

JobBytes::~JobBytes() {
    if (mapping_ != nullptr) munmap(mapping_, capacity_);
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
        size_ = copy_.size();
        return true;
    }
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        message = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!ok) {
        message = "cannot read " + path + ": not a file";
    } else if (info.st_size > 0) {
        // Read into memory backed by huge pages where the system gives them, all of it set
        // up in one call: the reader jumps over embedded data from token to token, and on a
        // file mapped in 4 KB pages nearly every jump misses the address cache (a job of a
        // large font read three times slower that way).
        size_ = static_cast<std::size_t>(info.st_size);
        constexpr std::size_t hugePage = std::size_t{2} << 20;
        capacity_ = (size_ + hugePage - 1) / hugePage * hugePage;
        void* memory = mmap(nullptr, capacity_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            message = "cannot read " + path + ": " + std::strerror(errno);
            size_ = capacity_ = 0;
            ok = false;
        } else {
            mapping_ = memory;
            madvise(memory, capacity_, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
            madvise(memory, capacity_, MADV_POPULATE_WRITE);  // every page in one call, not a fault each
#endif
            auto* to = static_cast<std::uint8_t*>(memory);
            std::size_t done = 0;
            while (done < size_) {
                const ssize_t n = ::read(fd, to + done, size_ - done);
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
            if (done != size_) {
                message = "cannot read " + path + ": " + std::strerror(errno);
                ok = false;
            }
            data_ = to;
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace tovan
