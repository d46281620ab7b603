// The bytes of a font file as they are built: a buffer that grows through realloc, so that
// a large buffer is extended in place or moved by remapping its pages rather than copied,
// and a font is held only once, however large it grows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "sfnt/bytes.h"

namespace tovan {

class ByteBuffer {
public:
    ByteBuffer() = default;
    ~ByteBuffer() { std::free(bytes_); }
    ByteBuffer(ByteBuffer&& other) noexcept
        : bytes_(std::exchange(other.bytes_, nullptr)), size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    ByteBuffer& operator=(ByteBuffer&& other) noexcept {
        std::swap(bytes_, other.bytes_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        return *this;
    }
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::uint8_t* data() { return bytes_; }
    const std::uint8_t* data() const { return bytes_; }
    const std::uint8_t* begin() const { return bytes_; }
    const std::uint8_t* end() const { return bytes_ + size_; }
    std::uint8_t& operator[](std::size_t at) { return bytes_[at]; }
    std::uint8_t operator[](std::size_t at) const { return bytes_[at]; }
    // The bytes written, for bounded reading.
    ByteView view() const { return ByteView({bytes_, size_}); }

    // Each throws std::bad_alloc when the memory cannot be had.
    void push_back(std::uint8_t byte) {
        if (size_ == capacity_) grow(size_ + 1);
        bytes_[size_++] = byte;
    }
    void append(const std::uint8_t* from, std::size_t count) {
        if (count == 0) return;
        if (capacity_ - size_ < count) grow(size_ + count);
        std::memcpy(bytes_ + size_, from, count);
        size_ += count;
    }
    // New bytes are zero.
    void resize(std::size_t size) {
        if (size > capacity_) grow(size);
        if (size > size_) std::memset(bytes_ + size_, 0, size - size_);
        size_ = size;
    }
    void clear() { size_ = 0; }
    // Gives back the room beyond the bytes written.
    void shrink() {
        if (size_ == 0 || size_ == capacity_) return;
        if (void* shrunk = std::realloc(bytes_, size_)) {
            bytes_ = static_cast<std::uint8_t*>(shrunk);
            capacity_ = size_;
        }
    }

    // Hands the block (from malloc; give it back with std::free) to the caller.
    std::uint8_t* release() {
        size_ = capacity_ = 0;
        return std::exchange(bytes_, nullptr);
    }

private:
    void grow(std::size_t needed) {
        // A quarter more each time: growing costs little, and the unused tail stays small.
        std::size_t capacity = capacity_ < 4096 ? 4096 : capacity_ + capacity_ / 4;
        if (capacity < needed) capacity = needed;
        void* grown = std::realloc(bytes_, capacity);
        if (grown == nullptr) throw std::bad_alloc();
        bytes_ = static_cast<std::uint8_t*>(grown);
        capacity_ = capacity;
    }

    std::uint8_t* bytes_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace tovan
