// A stream whose flushes are recorded piece by piece, for checking the exact bytes
// a writer produces and where the output was cut.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "streamwriter/streamwriter.h"

namespace tovan::testing {

using Bytes = std::vector<std::uint8_t>;

struct Capture {
    std::vector<Bytes> pieces;

    Bytes bytes() const {
        Bytes all;
        for (const auto& piece : pieces) all.insert(all.end(), piece.begin(), piece.end());
        return all;
    }

    static void flush(Stream* stream, void* userData, const std::uint8_t* data, std::int32_t count) {
        static_cast<Capture*>(userData)->pieces.emplace_back(data, data + count);
        stream->fillCount = 0;
    }
};

// Owns a stream writing into a Capture; `written()` is everything handed out plus
// what is still buffered, without flushing.
class CapturedStream {
public:
    explicit CapturedStream(std::int32_t bufferSize = 4096)
        : stream_(createStream(bufferSize, &Capture::flush, &capture_)) {}
    ~CapturedStream() {
        if (stream_ != nullptr) closeStream(stream_);
    }
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    Stream* get() const { return stream_; }
    operator Stream*() const { return stream_; }
    Capture& capture() { return capture_; }

    Bytes written() const {
        Bytes all = capture_.bytes();
        all.insert(all.end(), stream_->buffer, stream_->buffer + stream_->fillCount);
        return all;
    }

    // Closes the stream now and returns its total.
    std::int32_t close() {
        const std::int32_t total = closeStream(stream_);
        stream_ = nullptr;
        return total;
    }

private:
    Capture capture_;
    Stream* stream_;
};

inline Bytes bytesOf(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

}  // namespace tovan::testing
