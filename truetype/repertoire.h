// The codes above U+FFFF of a registered font: its Windows full-repertoire subtable
// (platform 3, encoding 10, format 12), checked group by group at registration and then
// read through the font's callbacks whenever a code above U+FFFF is asked for. Nothing of
// the subtable is held in memory but its place, so a font of a million groups costs what a
// font of one does.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "truetype/fontrecord.h"
#include "truetype/tovanttlib.h"

namespace tovan {

inline constexpr std::uint32_t firstUpperCode = 0x10000;

// The last code of each plane above the BMP (U+1FFFF to U+10FFFF, noncharacters) travels
// under 0xFFFF, the code of the glyph-only characters in every soft font, which no job
// reader takes for a code: so it is never mapped, as U+FFFF is not in the BMP, where the
// closing segment of every format 4 subtable maps it to glyph 0. The groups still cover it
// (the plane font's header counts it, as the BMP font's counts U+FFFF), but no download
// sends it, no bit set holds it and its width is glyph 0's.
constexpr bool isPlaneClosingCode(std::uint32_t code) { return (code & 0xFFFF) == 0xFFFF; }

// One sequential map group: codes `first` to `last` go to glyphs `firstGlyph` and on.
struct CodeGroup {
    std::uint32_t first;
    std::uint32_t last;
    std::uint32_t firstGlyph;
};

// Finds, checks and places the subtable of the font's cmap table; never fails: a subtable
// it cannot use leaves `record.repertoire` with the reason and no groups, and leaves the
// library's last error as it was.
void loadFullRepertoire(FontRecord& record);

// The groups from index `from` on, a frame at a time, until `visit(const CodeGroup&)` returns
// false or the groups end. False only when the font file cannot be read (its error set).
template <class Visit>
bool forEachGroup(const FontRecord& record, std::uint32_t from, Visit visit);

// The index of the first group whose last code is at or above `code` (at least
// firstUpperGroup), or groupCount when there is none.
bool findGroup(const FontRecord& record, std::uint32_t code, std::uint32_t& index);

// Calls `visit(code, glyph)` for every code from `first` to `last` (above U+FFFF), in
// ascending order, that maps to a glyph other than 0 and is no plane's closing code; stops
// when a visit returns false.
// False when a visit did or the file could not be read.
template <class Visit>
bool forEachMappedCodePoint(const FontRecord& record, std::uint32_t first, std::uint32_t last, Visit visit);

// The glyphs of ascending codes of one range, read group by group as the codes go up.
class GroupCursor {
public:
    explicit GroupCursor(const FontRecord& record) : record_(record) {}
    // The glyph of `code`, at least the code asked before; 0 for a code not mapped and for a
    // plane's closing code.
    bool glyphOf(std::uint32_t code, std::uint16_t& glyph);

private:
    const FontRecord& record_;
    bool started_ = false;
    std::uint32_t index_ = 0;
    CodeGroup group_{};
};

// Reads `groups.size()` groups from index `from` on (all within the checked subtable).
bool readGroups(const FontRecord& record, std::uint32_t from, std::span<CodeGroup> groups);

// Groups read at once: 64 of 12 bytes.
inline constexpr std::uint32_t groupFrame = 64;

template <class Visit>
bool forEachGroup(const FontRecord& record, std::uint32_t from, Visit visit) {
    CodeGroup frame[groupFrame];
    for (std::uint32_t index = from; index < record.repertoire.groupCount;) {
        const std::uint32_t count = std::min(groupFrame, record.repertoire.groupCount - index);
        if (!readGroups(record, index, std::span(frame, count))) return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            if (!visit(frame[i])) return true;
        }
        index += count;
    }
    return true;
}

template <class Visit>
bool forEachMappedCodePoint(const FontRecord& record, std::uint32_t first, std::uint32_t last, Visit visit) {
    std::uint32_t from = 0;
    if (!findGroup(record, first, from)) return false;
    bool visited = true;
    const bool read = forEachGroup(record, from, [&](const CodeGroup& group) {
        if (group.first > last) return false;
        for (std::uint32_t code = std::max(group.first, first); code <= std::min(group.last, last); ++code) {
            // Checked at registration: every glyph of the group lies within the font.
            const auto glyph = static_cast<std::uint16_t>(group.firstGlyph + (code - group.first));
            if (glyph != 0 && !isPlaneClosingCode(code) && !visit(code, glyph)) {
                visited = false;
                return false;
            }
        }
        return true;
    });
    return read && visited;
}

}  // namespace tovan
