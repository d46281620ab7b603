// The stream record, its life cycle and the raw writers.
#include "streamwriter/stream.h"

#include <bit>
#include <new>

#include "streamwriter/encoding.h"

namespace tovan {

using detail::ByteOrder;
using detail::placeUnit;
using detail::placeUnits;

// Carries a stream from allocation to release and passes raw values on to its buffer. A new stream
// starts with its counters and error code at zero; the raw writers then go through placeUnit and
// placeUnits in a fixed byte order, whatever order the host uses. Neither flushStream nor
// closeStream resets fillCount, so that is left to the callback. closeStream must be the last
// call, because the pointer is invalid afterwards.
Stream* createStream(std::int32_t bufferSize, FlushCallback flushCallback, void* userData) {
    // Each refusal (no callback, a size that cannot hold a 32-bit unit, no memory)
    // yields null; the caller cannot tell them apart.
    if (flushCallback == nullptr || bufferSize < minimumBufferSize) return nullptr;
    // The empty braces zero fillCount, totalBytes and errorCount and leave errorCode at
    // EStreamNoError, so only the four remaining members are assigned below.
    auto* stream = new (std::nothrow) Stream{};
    if (stream == nullptr) return nullptr;
    stream->buffer = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(bufferSize)];
    if (stream->buffer == nullptr) {
        // The caller receives null and could not free the record, so it is released here.
        delete stream;
        return nullptr;
    }
    stream->bufferSize = bufferSize;
    stream->flushCallback = flushCallback;
    stream->userData = userData;
    return stream;
}

std::int32_t closeStream(Stream* stream) {
    // Copied out first, because the record no longer exists when the total is returned.
    const std::int32_t total = stream->totalBytes;
    // The callback receives both the stream and its buffer, so neither may be freed before this
    // call. It runs whatever errorCode holds.
    stream->flushCallback(stream, stream->userData, stream->buffer, stream->fillCount);
    delete[] stream->buffer;
    delete stream;
    return total;
}

void flushStream(Stream* stream) {
    if (stream->flushCallback != nullptr) {
        stream->flushCallback(stream, stream->userData, stream->buffer, stream->fillCount);
    }
}

const char* streamErrorText(std::int16_t code) {
    switch (code) {
        case EStreamNoError: return "Tovan Library: No Errors Detected";
        case EStreamInitFailed: return "Tovan Library: Initialization Failed";
        case EStreamUndefinedOperator: return "Tovan Library: Operator Number Undefined";
        case EStreamUndefinedAttribute: return "Tovan Library: Attribute Number Undefined";
        case EStreamOutOfMemory: return "Tovan Library: Out of Memory";
        case EStreamZeroBufferSize: return "Tovan Library: A Stream Buffer Size of Zero Was Requested";
        case EStreamBufferOverflow: return "Tovan Library: Stream Output Buffer Overflowed";
        case EStreamFlushFailed: return "Tovan Library: Attempt to Flush Output Buffer Failed";
        case EStreamNoFlushCallback: return "Tovan Library: No Flush Callback Was Given";
        case EStreamArrayTooLong: return "Tovan Library: Array Element Count Exceeds 65535";
        // Catches positive codes and those below -9. Every result is a string literal, so the
        // caller must not free it.
        default: return "Tovan Library: Number of Error Reported is Undefined";
    }
}

// Copies the bits without converting the number: 1.0f gives 0x3F800000, not 1.
std::uint32_t floatBits(float value) { return std::bit_cast<std::uint32_t>(value); }

// A single byte has no byte order, so either order would do here.
void writeRawByte(Stream* s, std::uint8_t v) { placeUnit<ByteOrder::little>(s, v); }
void writeRawUInt16LE(Stream* s, std::uint16_t v) { placeUnit<ByteOrder::little>(s, v); }
void writeRawUInt16BE(Stream* s, std::uint16_t v) { placeUnit<ByteOrder::big>(s, v); }
void writeRawUInt32LE(Stream* s, std::uint32_t v) { placeUnit<ByteOrder::little>(s, v); }
void writeRawUInt32BE(Stream* s, std::uint32_t v) { placeUnit<ByteOrder::big>(s, v); }
void writeRawReal32LE(Stream* s, float v) { placeUnit<ByteOrder::little>(s, v); }
void writeRawReal32BE(Stream* s, float v) { placeUnit<ByteOrder::big>(s, v); }
void writeRawBytes(Stream* s, const std::uint8_t* v, std::uint32_t n) { placeUnits<ByteOrder::little>(s, v, n); }
// Naming UByte as the element type makes each 16-bit value take one byte, so n counts values as
// well as bytes written. The scan-line records use it only once every value is known to be at most
// 0xFF.
void writeRawBytesFrom16(Stream* s, const std::uint16_t* v, std::uint32_t n) { placeUnits<ByteOrder::little, UByte>(s, v, n); }
void writeRawUInt16ArrayLE(Stream* s, const std::uint16_t* v, std::uint32_t n) { placeUnits<ByteOrder::little>(s, v, n); }
void writeRawUInt16ArrayBE(Stream* s, const std::uint16_t* v, std::uint32_t n) { placeUnits<ByteOrder::big>(s, v, n); }
void writeRawUInt32ArrayLE(Stream* s, const std::uint32_t* v, std::uint32_t n) { placeUnits<ByteOrder::little>(s, v, n); }
void writeRawUInt32ArrayBE(Stream* s, const std::uint32_t* v, std::uint32_t n) { placeUnits<ByteOrder::big>(s, v, n); }
void writeRawReal32ArrayLE(Stream* s, const float* v, std::uint32_t n) { placeUnits<ByteOrder::little>(s, v, n); }
void writeRawReal32ArrayBE(Stream* s, const float* v, std::uint32_t n) { placeUnits<ByteOrder::big>(s, v, n); }

}  // namespace tovan
