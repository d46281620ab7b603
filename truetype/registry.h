// The library's process-wide state and the pieces every part of the library builds on:
// the error slot, the wrappers around the caller's memory and file callbacks, owners that
// give buffers back on every path, the registry of font records and the glyph bit set.
#pragma once

#include <cstdint>
#include <span>
#include <utility>

#include "truetype/fontrecord.h"
#include "truetype/tovanttlib.h"

namespace tovan {

struct LibraryState {
    bool initialised;
    int lastError;
    AllocCallback allocCallback;
    FreeCallback freeCallback;
    FontRecord* fontList;         // newest first
    std::uint8_t handleCounter;   // last handle given out; never reset
};

extern LibraryState libraryState;

// The handle counter's last value; once reached, no font can be registered any more.
inline constexpr std::uint8_t lastFontHandle = 255;

void setError(int code);
// setError, then false: the one way a check of the library reports its failure.
inline bool fail(int code) {
    setError(code);
    return false;
}
void* allocMemory(std::uint16_t size);
void freeMemory(void* block);
bool seekFont(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle, std::uint32_t offset);
bool readFont(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle, std::uint16_t count,
              void* destination);
bool readUint16(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle, std::uint16_t& value);
bool readUint32(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle, std::uint32_t& value);

// Holds a pointer and hands it to `Release` when it goes out of scope, unless it was
// given away with `release()` first.
template <typename T, void (*Release)(T*)>
class Owned {
public:
    explicit Owned(T* pointer = nullptr) : pointer_(pointer) {}
    Owned(Owned&& other) noexcept : pointer_(other.release()) {}
    Owned& operator=(Owned&&) = delete;
    ~Owned() {
        if (pointer_) Release(pointer_);
    }
    T* get() const { return pointer_; }
    T* operator->() const { return pointer_; }
    T& operator*() const { return *pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    T* release() { return std::exchange(pointer_, nullptr); }

private:
    T* pointer_;
};

void freeBytes(std::uint8_t* block);
using OwnedBytes = Owned<std::uint8_t, freeBytes>;

// allocMemory for a byte buffer held by an owner; empty (with EMemAllocError set) on failure.
OwnedBytes allocBytes(std::uint16_t size);

FontRecord* createFontRecord();
void releaseFontRecord(FontRecord* record);
bool linkFontRecord(FontRecord* record);
void releaseAllFonts();
bool removeFontRecord(std::uint8_t fontHandle);
FontRecord* findFontRecord(std::uint8_t fontHandle);

using OwnedRecord = Owned<FontRecord, releaseFontRecord>;

// Bytes of a bit set for indices 0 to `highestIndex`.
std::uint16_t bitSetSize(std::uint16_t highestIndex);
void clearBits(std::uint8_t* bits, std::uint16_t highestIndex);
// Indices beyond the set are neither set nor found.
void setBit(std::span<std::uint8_t> bits, std::uint16_t index);
bool testBit(std::span<const std::uint8_t> bits, std::uint16_t index);

// The glyph bit set of a record that the downloads mark, that of the BMP font or, while
// characters go to a plane font, that of the plane fonts; sized by its lastGlyph, empty when
// it has none.
std::span<std::uint8_t> glyphBits(const FontRecord& record);

}  // namespace tovan
