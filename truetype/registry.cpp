// Library state, the public calls other than registration, the callback wrappers, the
// registry of font records and the glyph bit set.
#include "truetype/registry.h"

#include <algorithm>
#include <array>
#include <new>

#include "sfnt/bytes.h"

namespace tovan {

// Holds the one process-wide state that the rest of the library works through. Every allocation,
// release, seek and read passes through a thin wrapper here that calls the caller's callback; the
// allocating and file wrappers turn a failure into an error code in the shared slot. Font records
// form a singly linked list that owns them, so unlinking and releasing go together. Initialize
// must install the memory callbacks before anything allocates, and Terminate empties the list
// while they are still in place.
LibraryState libraryState = {false, 0, nullptr, nullptr, nullptr, 0};

void setError(int code) { libraryState.lastError = code; }

// Returns null on failure, so callers must test the result; a success leaves an earlier error code
// in the slot.
void* allocMemory(std::uint16_t size) {
    void* block = libraryState.allocCallback(size);
    if (!block) setError(EMemAllocError);
    return block;
}

void freeMemory(void* block) { libraryState.freeCallback(block); }

void freeBytes(std::uint8_t* block) { freeMemory(block); }

OwnedBytes allocBytes(std::uint16_t size) { return OwnedBytes(static_cast<std::uint8_t*>(allocMemory(size))); }

bool seekFont(SeekCallback seekCallback, ReadCallback, void* fileHandle, std::uint32_t offset) {
    return seekCallback(fileHandle, offset) || fail(ESeekError);
}

bool readFont(SeekCallback, ReadCallback readCallback, void* fileHandle, std::uint16_t count, void* destination) {
    return readCallback(fileHandle, count, destination) || fail(EReadError);
}

namespace {

template <typename T>
bool readBigEndian(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle, T& value) {
    std::array<std::uint8_t, sizeof(T)> bytes{};
    if (!readFont(seekCallback, readCallback, fileHandle, sizeof(T), bytes.data())) return false;
    // The array holds exactly sizeof(T) bytes, so the read at 0 is in range and the result can be
    // dereferenced untested. A failed file read has already returned with `value` untouched.
    value = *ByteView(bytes).read<T>(0);
    return true;
}

}  // namespace

bool readUint16(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle, std::uint16_t& value) {
    return readBigEndian(seekCallback, readCallback, fileHandle, value);
}

bool readUint32(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle, std::uint32_t& value) {
    return readBigEndian(seekCallback, readCallback, fileHandle, value);
}

FontRecord* createFontRecord() {
    static_assert(sizeof(FontRecord) <= UINT16_MAX);
    void* block = allocMemory(sizeof(FontRecord));
    // The callback's block is raw memory, so the record is constructed in place; releaseFontRecord
    // later tests its buffer pointers for null.
    return block ? new (block) FontRecord{} : nullptr;
}

void releaseFontRecord(FontRecord* record) {
    // The buffers go first, because their pointers live in the record's own block. The record must
    // already be out of the list, as nothing here unlinks it.
    for (std::uint8_t* buffer :
         {record->cmapInfo.subtable, record->vertSubst.pairs, record->glyphsSent, record->planeGlyphsSent}) {
        if (buffer) freeMemory(buffer);
    }
    freeMemory(record);
}

bool linkFontRecord(FontRecord* record) {
    record->next = libraryState.fontList;
    libraryState.fontList = record;
    return true;
}

void releaseAllFonts() {
    while (FontRecord* head = libraryState.fontList) {
        // The head moves on before the release, since `next` cannot be read once the record is
        // freed.
        libraryState.fontList = head->next;
        releaseFontRecord(head);
    }
}

bool removeFontRecord(std::uint8_t fontHandle) {
    // `link` points at the pointer that leads to the record, either the list head or a
    // predecessor's `next`, so removing the first record needs no special case.
    for (FontRecord** link = &libraryState.fontList; *link; link = &(*link)->next) {
        FontRecord* record = *link;
        if (record->fontHandle == fontHandle) {
            *link = record->next;
            releaseFontRecord(record);
            return true;
        }
    }
    return fail(EInvalidFontHandle);
}

FontRecord* findFontRecord(std::uint8_t fontHandle) {
    for (FontRecord* record = libraryState.fontList; record; record = record->next) {
        if (record->fontHandle == fontHandle) return record;
    }
    setError(EInvalidFontHandle);
    return nullptr;
}

std::uint16_t bitSetSize(std::uint16_t highestIndex) {
    // Rounds up to whole bytes for highestIndex + 1 bits: 7 gives 15 / 8 = 1, 8 gives 16 / 8 = 2,
    // and 65535 gives 8192, which still fits 16 bits.
    return static_cast<std::uint16_t>((std::uint32_t{highestIndex} + 8) / 8);
}

void clearBits(std::uint8_t* bits, std::uint16_t highestIndex) { std::fill_n(bits, bitSetSize(highestIndex), 0); }

namespace {

constexpr std::uint8_t maskOf(std::uint16_t index) { return static_cast<std::uint8_t>(1u << (index % 8)); }

}  // namespace

void setBit(std::span<std::uint8_t> bits, std::uint16_t index) {
    // Index 300 lands in byte 37 under mask 1 << 4.
    if (index / 8u < bits.size()) bits[index / 8u] |= maskOf(index);
}

bool testBit(std::span<const std::uint8_t> bits, std::uint16_t index) {
    return index / 8u < bits.size() && (bits[index / 8u] & maskOf(index)) != 0;
}

std::span<std::uint8_t> glyphBits(const FontRecord& record) {
    std::uint8_t* bits = record.sendingPlane == 0 ? record.glyphsSent : record.planeGlyphsSent;
    // With an empty span setBit does nothing and testBit answers false, so callers need no null
    // check of their own.
    if (!bits) return {};
    return {bits, bitSetSize(record.lastGlyph)};
}

// Public calls. Each check that fails sets the last error and leaves everything else as it was.

bool tovanttlib_Initialize(AllocCallback allocCallback, FreeCallback freeCallback) {
    if (!allocCallback || !freeCallback) return fail(EInvalidMemAccess);
    // Fonts of an earlier initialisation go back through the callbacks that gave them.
    if (libraryState.initialised) releaseAllFonts();
    libraryState.allocCallback = allocCallback;
    libraryState.freeCallback = freeCallback;
    libraryState.lastError = 0;
    // handleCounter is left alone, so handles continue from the earlier count after a new
    // initialisation.
    libraryState.fontList = nullptr;
    libraryState.initialised = true;
    return true;
}

bool tovanttlib_RemoveFont(std::uint8_t fontHandle) {
    if (!libraryState.initialised) return fail(EInvalidCallSequence);
    return removeFontRecord(fontHandle);
}

bool tovanttlib_Terminate() {
    if (!libraryState.initialised) return fail(EInvalidCallSequence);
    releaseAllFonts();
    libraryState.initialised = false;
    return true;
}

int tovanttlib_GetLastError() {
    // Before initialisation or after Terminate this overwrites whatever code the slot held, so an
    // earlier failure can no longer be read.
    if (!libraryState.initialised) setError(EInvalidCallSequence);
    return libraryState.lastError;
}

}  // namespace tovan
