// Font collections: the "ttcf" header, read through the caller's callbacks and parsed by the
// font-file layer, its face count and the offset of each face's table directory; and the
// public call that counts the faces of a file.
#include "truetype/collection.h"

#include <array>

#include "sfnt/directory.h"
#include "truetype/registry.h"

namespace tovan {

namespace {

// The offset of face `index`, from the list after the header; `index` is below a count
// whose whole list was found to fit 32-bit positions.
bool readFaceOffset(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle, std::uint32_t index,
                    std::uint32_t& offset) {
    const auto at = static_cast<std::uint32_t>(faceOffsetAt(index));
    return seekFont(seekCallback, readCallback, fileHandle, at) &&
           readUint32(seekCallback, readCallback, fileHandle, offset);
}

}  // namespace

bool locateFace(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle, std::uint32_t faceIndex,
                FaceLocation& face) {
    // The tag first: a file too short for a collection header may still be a font.
    std::array<std::uint8_t, collectionHeaderBytes> header{};
    if (!seekFont(seekCallback, readCallback, fileHandle, 0) ||
        !readFont(seekCallback, readCallback, fileHandle, collectionTagBytes, header.data())) {
        return false;
    }
    if (!isCollection(ByteView(header))) {
        // A single font; whether it is one the library can register is for the registration to say.
        if (faceIndex != 0) return fail(EInvalidFont);
        face = FaceLocation{0, 1};
        return true;
    }
    if (!readFont(seekCallback, readCallback, fileHandle, header.size() - collectionTagBytes,
                  header.data() + collectionTagBytes)) {
        return false;
    }
    const auto collection = readCollectionHeader(ByteView(header));
    if (!collection) return fail(EInvalidFont);
    const std::uint32_t count = collection->faceCount;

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
