// The stream object: one fixed output buffer, the caller's flush callback, a running
// byte total and a sticky error code, plus the raw writers that place bytes and numbers
// into the buffer with no token around them.
#pragma once

#include <cstdint>

namespace tovan {

// Element types of the TOVAN value tokens.
using UByte = std::uint8_t;
using UInt16 = std::uint16_t;
using UInt32 = std::uint32_t;
using SInt16 = std::int16_t;
using SInt32 = std::int32_t;
using Real32 = float;

struct Stream;

// Receives `count` buffered bytes (valid only during the call) and must set the
// stream's fillCount to 0 before it returns.
using FlushCallback = void (*)(Stream* stream, void* userData, const std::uint8_t* bytes, std::int32_t count);

struct Stream {
    std::uint8_t* buffer;
    std::int32_t bufferSize;
    std::int32_t fillCount;
    std::int32_t totalBytes;
    std::int16_t errorCode;
    std::uint16_t errorCount;
    FlushCallback flushCallback;
    void* userData;
};

// Stream error codes; once errorCode is non-zero the stream writes nothing more.
inline constexpr std::int16_t EStreamNoError = 0;
inline constexpr std::int16_t EStreamInitFailed = -1;
inline constexpr std::int16_t EStreamUndefinedOperator = -2;
inline constexpr std::int16_t EStreamUndefinedAttribute = -3;
inline constexpr std::int16_t EStreamOutOfMemory = -4;
inline constexpr std::int16_t EStreamZeroBufferSize = -5;
inline constexpr std::int16_t EStreamBufferOverflow = -6;
inline constexpr std::int16_t EStreamFlushFailed = -7;
inline constexpr std::int16_t EStreamNoFlushCallback = -8;
// An array of more elements than its 16-bit count token carries; nothing of the token, or
// of the operator it belongs to, is written.
inline constexpr std::int16_t EStreamArrayTooLong = -9;

// The most elements an array token can carry.
inline constexpr std::uint32_t maximumArrayCount = 65535;

// The smallest buffer that can take a 32-bit number after a flush.
inline constexpr std::int32_t minimumBufferSize = 4;

// Returns null when the record or buffer cannot be allocated, the callback is null,
// or the size is below minimumBufferSize.
Stream* createStream(std::int32_t bufferSize, FlushCallback flushCallback, void* userData);
// Flushes once more (even an empty buffer), releases the stream and returns its total.
std::int32_t closeStream(Stream* stream);
// Hands the buffered bytes to the flush callback now.
void flushStream(Stream* stream);
// Never null.
const char* streamErrorText(std::int16_t code);
// The IEEE 754 single-precision bit pattern of a float.
std::uint32_t floatBits(float value);

void writeRawByte(Stream* stream, std::uint8_t value);
void writeRawUInt16LE(Stream* stream, std::uint16_t value);
void writeRawUInt16BE(Stream* stream, std::uint16_t value);
void writeRawUInt32LE(Stream* stream, std::uint32_t value);
void writeRawUInt32BE(Stream* stream, std::uint32_t value);
void writeRawReal32LE(Stream* stream, float value);
void writeRawReal32BE(Stream* stream, float value);
void writeRawBytes(Stream* stream, const std::uint8_t* bytes, std::uint32_t count);
void writeRawBytesFrom16(Stream* stream, const std::uint16_t* values, std::uint32_t count);
void writeRawUInt16ArrayLE(Stream* stream, const std::uint16_t* values, std::uint32_t count);
void writeRawUInt16ArrayBE(Stream* stream, const std::uint16_t* values, std::uint32_t count);
void writeRawUInt32ArrayLE(Stream* stream, const std::uint32_t* values, std::uint32_t count);
void writeRawUInt32ArrayBE(Stream* stream, const std::uint32_t* values, std::uint32_t count);
void writeRawReal32ArrayLE(Stream* stream, const float* values, std::uint32_t count);
void writeRawReal32ArrayBE(Stream* stream, const float* values, std::uint32_t count);

}  // namespace tovan
