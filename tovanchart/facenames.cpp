// Reading a face's names from its name table.
#include "tovanchart/facenames.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "sfnt/nametext.h"
#include "sfnt/tags.h"
#include "tovanchart/preparation.h"

namespace tovan {

namespace {

// The printable ASCII letters of a Macintosh Roman name, '?' for any other byte.
std::string asciiOf(ByteView text) {
    std::string result;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const std::uint8_t c = *text.u8(at);
        result += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    return result;
}

}  // namespace

FaceNames readFaceNames(FontFile& font, const TableDirectory& directory) {
    constexpr std::uint16_t unicode = 0, macintosh = 1, windows = 3, englishUnitedStates = 0x409;
    constexpr std::uint16_t ids[] = {1, 2, 16, 17, 5};
    FaceNames names;
    const auto record = directory.find(tableTag("name"));
    if (!record) return names;
    // No name table reaches beyond its 65,535 records and the strings their 16-bit offsets
    // and lengths can name; a longer length in the directory is not taken at its word.
    constexpr std::size_t largestNameTable = 6 + 12 * 65535 + 3 * 65535;
    std::vector<std::uint8_t> bytes;
    const ByteView table = fontBytes(font, record->offset, std::min<std::size_t>(record->length, largestNameTable), bytes);
    const auto count = table.u16(2);
    const auto stringsAt = table.u16(4);
    if (!count || !stringsAt) return names;
    std::string found[5];
    int ranks[5] = {};
    for (std::size_t r = 0; r < *count; ++r) {
        const std::size_t at = 6 + 12 * r;
        const auto platform = table.u16(at), encoding = table.u16(at + 2), language = table.u16(at + 4);
        const auto id = table.u16(at + 6), length = table.u16(at + 8), offset = table.u16(at + 10);
        if (!offset) break;
        std::size_t slot = 0;
        while (slot < 5 && ids[slot] != *id) ++slot;
        if (slot == 5) continue;
        int rank = 0;
        if (*platform == windows && *language == englishUnitedStates) rank = 4;
        else if (*platform == windows) rank = 3;
        else if (*platform == unicode) rank = 2;
        else if (*platform == macintosh && *encoding == 0) rank = 1;
        const auto text = table.slice(std::size_t{*stringsAt} + *offset, *length);
        if (rank <= ranks[slot] || !text) continue;
        found[slot] = rank == 1 ? asciiOf(ByteView(*text)) : utf8FromUtf16(ByteView(*text));
        ranks[slot] = rank;
    }
    names.family = found[2].empty() ? found[0] : found[2];
    names.style = found[3].empty() ? found[1] : found[3];
    names.version = found[4];
    return names;
}

}  // namespace tovan
