// A job file in memory: a file read block by block as the reader asks for more, or
// standard input read whole. Shared by the tools that read jobs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tovan {

class JobBytes {
public:
    JobBytes() = default;
    ~JobBytes();
    JobBytes(const JobBytes&) = delete;
    JobBytes& operator=(const JobBytes&) = delete;

    // "-" reads standard input whole. A file is opened and its memory set up; its bytes
    // come in blocks through readMore(), or all at once through readAll(). False with a
    // message when the job cannot be read.
    bool open(const std::string& path, std::string& message);
    // The next block of the file; false with a message when it cannot be read.
    bool readMore(std::string& message);
    bool readAll(std::string& message);

    // Every byte of the job, of which the first filled() are read.
    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }
    std::size_t filled() const { return filled_; }

private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t filled_ = 0;
    int fd_ = -1;
    std::string path_;
    void* mapping_ = nullptr;
    std::size_t capacity_ = 0;
    std::vector<std::uint8_t> copy_;
};

}  // namespace tovan
