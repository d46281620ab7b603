// The text of a name record: UTF-16 in big-endian order, as the name records of the Unicode
// and Windows platforms hold it, made UTF-8 for the console.
#pragma once

#include <string>

#include "sfnt/bytes.h"

namespace tovan {

// UTF-8 of big-endian UTF-16 text; a lone surrogate becomes U+FFFD, and an odd last byte is
// left out.
std::string utf8FromUtf16(ByteView text);

}  // namespace tovan
