// A face's names as its name table gives them, for the listing and the first page of the code
// charts.
#pragma once

#include <string>

#include "sfnt/directory.h"
#include "tovanchart/fontfile.h"

namespace tovan {

// The typographic family and style (ids 16 and 17) where the table has them, else ids 1 and
// 2, and the version string (id 5); of each, the English Windows record first, then any
// Windows or Unicode record, then a Macintosh Roman one. UTF-8; empty where there is none.
struct FaceNames {
    std::string family;
    std::string style;
    std::string version;
};

FaceNames readFaceNames(FontFile& font, const TableDirectory& directory);

}  // namespace tovan
