// Font collections: a file that begins with the tag "ttcf" holds several faces, each with
// a table directory of its own at an offset that the collection header lists. The tables
// of every face lie where its directory says, counted from the start of the file, so a
// face registers like a single font once its directory is found.
#pragma once

#include <cstdint>

#include "truetype/tovanttlib.h"

namespace tovan {

// Where one face's offset table begins, and how many faces the file holds. A single font
// is the one face 0 of its file, its offset table at the start.
struct FaceLocation {
    std::uint32_t directoryOffset;
    std::uint32_t faceCount;
};

// Reads the collection header, if the file has one, and finds face `faceIndex`. Fails
// with EInvalidFont for an unknown collection version, a count of 0 or of more offsets
// than 32-bit positions reach, and an index at or beyond the count; with the read or seek
// error when the offsets do not lie inside the file. Checks nothing of the face itself.
bool locateFace(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle, std::uint32_t faceIndex,
                FaceLocation& face);

}  // namespace tovan
