// Mapping a job file, or reading standard input, into memory.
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
    if (mapping_ != nullptr) munmap(mapping_, size_);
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
        size_ = static_cast<std::size_t>(info.st_size);
        void* mapped = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped == MAP_FAILED) {
            message = "cannot map " + path + ": " + std::strerror(errno);
            size_ = 0;
            ok = false;
        } else {
            mapping_ = mapped;
            data_ = static_cast<const std::uint8_t*>(mapped);
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace tovan
