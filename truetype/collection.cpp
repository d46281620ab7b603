// Font collections: the "ttcf" header, its face count and the offset of each face's table
// directory; and the public call that counts the faces of a file.
#include "truetype/collection.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "truetype/reader.h"
#include "truetype/registry.h"

namespace tovan {

namespace {

constexpr std::uint32_t collectionTag = 0x74746366;  // "ttcf"
// Version 2.0 adds a digital signature's place after the offsets; nothing here needs it.
constexpr std::uint32_t collectionVersions[] = {0x00010000, 0x00020000};

constexpr std::uint32_t headerBytes = 12;  // tag, version, face count
constexpr std::uint32_t faceOffsetBytes = 4;

// The offset of face `index`, from the list after the header; `index` is below a count
// whose whole list was found to fit 32-bit positions.
bool readFaceOffset(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle, std::uint32_t index,
                    std::uint32_t& offset) {
    const std::uint32_t at = headerBytes + faceOffsetBytes * index;
    return seekFont(seekCallback, readCallback, fileHandle, at) &&
           readUint32(seekCallback, readCallback, fileHandle, offset);
}

}  // namespace

bool locateFace(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle, std::uint32_t faceIndex,
                FaceLocation& face) {
    std::uint32_t tag = 0;
    if (!seekFont(seekCallback, readCallback, fileHandle, 0) ||
        !readUint32(seekCallback, readCallback, fileHandle, tag)) {
        return false;
    }
    if (tag != collectionTag) {
        // A single font; whether it is one the library can register is for the registration to say.
        if (faceIndex != 0) return fail(EInvalidFont);
        face = FaceLocation{0, 1};
        return true;
    }

    std::array<std::uint8_t, headerBytes - 4> fields{};  // version, face count
    if (!readFont(seekCallback, readCallback, fileHandle, fields.size(), fields.data())) return false;
    const ByteReader header(fields);
    const std::uint32_t version = *header.u32(0);
    const std::uint32_t count = *header.u32(4);
    const bool knownVersion = std::ranges::find(collectionVersions, version) != std::end(collectionVersions);
    if (!knownVersion || count == 0) return fail(EInvalidFont);
    if (!offsetPlus(headerBytes, std::uint64_t{faceOffsetBytes} * count)) return fail(EInvalidFont);

    // The last offset of the list is read first: the count is believed only when all of
    // its offsets lie inside the file.
    std::uint32_t offset = 0;
    if (!readFaceOffset(seekCallback, readCallback, fileHandle, count - 1, offset)) return false;
    if (faceIndex >= count) return fail(EInvalidFont);
    if (faceIndex != count - 1 && !readFaceOffset(seekCallback, readCallback, fileHandle, faceIndex, offset)) {
        return false;
    }
    face = FaceLocation{offset, count};
    return true;
}

bool tovanttlib_GetFaceCount(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle,
                             std::uint32_t* faceCount) {
    if (!seekCallback || !readCallback) return fail(EInvalidFontAccess);
    if (!faceCount) return fail(EInvalidFontInfoPointer);
    FaceLocation face{};
    if (!locateFace(seekCallback, readCallback, fileHandle, 0, face)) return false;
    *faceCount = face.faceCount;
    return true;
}

}  // namespace tovan
