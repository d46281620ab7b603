// The job's bytes in memory: a file or standard input, read whole.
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

    // "-" reads standard input. False with a message when the job cannot be read.
    bool open(const std::string& path, std::string& message);
    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    void* mapping_ = nullptr;
    std::size_t capacity_ = 0;
    std::vector<std::uint8_t> copy_;
};

}  // namespace tovan
