// The bitmap conversion: FreeType opens the font and selects the strike, each glyph's bitmap
// is traced into the contours of its inked pixels and written through the glyph-table writer,
// and the other tables are written from the strike's metrics and the font's own names.
#include "otfconvert/bitmapfont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H

#include <iconv.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "otfconvert/conversionrun.h"
#include "otfconvert/freetypeface.h"
#include "otfconvert/glyphtables.h"
#include "sfnt/cmapwriter.h"
#include "sfnt/unicode.h"
#include "sfnt/writer.h"

namespace tovan {

namespace {

// cmap, glyf, head, hhea, hmtx, loca, maxp, name, OS/2, post.
constexpr std::uint16_t tableCount = 10;

constexpr std::uint32_t preferredEm = 2048;   // the em that unitsPerPixel stays within
// The most pixels a glyph's bitmap may have: 2,048 by 2,048, far beyond any strike's glyphs;
// a larger one is refused before anything is allocated for it.
constexpr std::size_t largestBitmap = std::size_t{1} << 22;
// The most pixels of all the glyphs together, which bounds the time a font takes: 128 million,
// 65,535 glyphs of 44 by 44 (GNU Unifont's 57,087 glyphs have 15 million). Beyond them the
// font is refused.
constexpr std::size_t largestFontPixels = std::size_t{1} << 27;
// The most bytes of outlines (the glyf table) made of a bitmap font, which bounds the memory a
// conversion holds: 128 MB, ten times GNU Unifont's 12.8 MB. Pixels that meet only at their
// corners take a contour each, so a font within the pixels above can still make some 680 MB of
// outlines (65,000 checkerboards of 44 by 44); it is refused as soon as its outlines pass this.
constexpr std::size_t largestOutlines = std::size_t{128} << 20;
// A compressed font is unpacked in memory up to this size.
constexpr std::size_t largestUnpackedFont = std::size_t{256} << 20;

// ---- Tracing the inked pixels.

// The four directions of a step along the pixels' edges, clockwise from east; a right turn
// is the next one.
enum Direction : std::uint8_t { east, south, west, north };
constexpr int stepX[] = {1, 0, -1, 0};
constexpr int stepY[] = {0, -1, 0, 1};

// One glyph's pixels and the edges between inked and blank ones. The pixels are held as bits,
// a row of them in whole 64-bit words (pixel x at bit x % 64 of word x / 64), with a blank row
// above and below and at least one blank bit after each row, so that the edges of a row come
// of a few operations on its words and its neighbours' and no neighbour needs a bounds check.
// The lattice's corners are numbered row by row from the bottom left: (x, y) with x to
// `width`, y to `rows`, y up.
class PixelTracer {
    // A corner on a walk's path, and the direction of the step that reached it.
    struct PathCorner {
        int x, y;
        std::size_t corner;
        int arrival;
    };

public:
    // Reads the bitmap (rows from the top, as FreeType gives them): a grey pixel is inked at
    // half its greatest value or more.
    void read(const FT_Bitmap& bitmap) {
        width_ = static_cast<int>(bitmap.width);
        rows_ = static_cast<int>(bitmap.rows);
        words_ = std::size_t(width_) / 64 + 1;
        inked_.assign(words_ * (std::size_t(rows_) + 2), 0);  // with a blank row above and below
        const unsigned greatest = bitmap.num_grays > 1 ? bitmap.num_grays - 1u : 255u;
        // A negative pitch lists the rows from the bottom up.
        const std::ptrdiff_t pitch = std::abs(bitmap.pitch);
        for (int r = 0; r < rows_; ++r) {
            const int stored = bitmap.pitch >= 0 ? r : rows_ - 1 - r;
            const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(stored) * pitch;
            std::uint64_t* row = rowOf(rows_ - 1 - r);
            const auto ink = [row](int c) { row[c >> 6] |= std::uint64_t{1} << (c & 63); };
            switch (bitmap.pixel_mode) {
                case FT_PIXEL_MODE_MONO: {
                    // A byte's pixels run from its high bit: reversed, they are the row's bits.
                    const int whole = width_ >> 3;
                    for (int b = 0; b < whole; ++b) {
                        row[b >> 3] |= std::uint64_t{reversedBits[line[b]]} << (8 * (b & 7));
                    }
                    for (int c = whole << 3; c < width_; ++c) {
                        if ((line[c >> 3] >> (7 - (c & 7))) & 1) ink(c);
                    }
                    break;
                }
                case FT_PIXEL_MODE_GRAY2:
                    for (int c = 0; c < width_; ++c) {
                        if (((line[c >> 2] >> (6 - 2 * (c & 3))) & 3) * 2 >= 3) ink(c);
                    }
                    break;
                case FT_PIXEL_MODE_GRAY4:
                    for (int c = 0; c < width_; ++c) {
                        if (((line[c >> 1] >> (4 - 4 * (c & 1))) & 15) * 2 >= 15) ink(c);
                    }
                    break;
                default:
                    for (int c = 0; c < width_; ++c) {
                        if (line[c] * 2u >= greatest) ink(c);
                    }
                    break;
            }
        }
    }

    // The contours of the inked pixels, each pixel `unit` units wide, the bottom left corner of
    // the bitmap at (`left`, `bottom`) in units; every point on a corner of the outline.
    void trace(std::int32_t left, std::int32_t bottom, std::int32_t unit, TrueTypeOutline& outline) {
        outline.clear();
        // Every edge is walked, and every corner taken off the path, by the end of a trace:
        // the tables are all 0 and -1 again for the next glyph, and only ever grow.
        const std::size_t corners = std::size_t(width_ + 1) * (rows_ + 1);
        if (leaving_.size() < corners) {
            leaving_.assign(corners, 0);
            onPath_.assign(corners, -1);
        }
        const int line = width_ + 1;
        step_[east] = 1;
        step_[south] = -line;
        step_[west] = -1;
        step_[north] = line;
        // The filled side is on the right of each edge: clockwise around the pixel. Pixel
        // (x, y) has an edge east from corner (x, y + 1) when the pixel above is blank, south
        // from (x + 1, y + 1) when the one on its right is, west from (x + 1, y) when the one
        // below is, and north from (x, y) when the one on its left is.
        for (int y = 0; y < rows_; ++y) {
            const std::uint64_t* row = rowOf(y);
            const std::uint64_t* above = rowOf(y + 1);
            const std::uint64_t* below = rowOf(y - 1);
            for (std::size_t k = 0; k < words_; ++k) {
                const std::uint64_t inked = row[k];
                if (inked == 0) continue;
                const std::uint64_t onLeft = inked << 1 | (k > 0 ? row[k - 1] >> 63 : 0);
                const std::uint64_t onRight = inked >> 1 | (k + 1 < words_ ? row[k + 1] << 63 : 0);
                const int x0 = static_cast<int>(64 * k);
                leaveAll(inked & ~above[k], corner(x0, y + 1), east);
                leaveAll(inked & ~onRight, corner(x0 + 1, y + 1), south);
                leaveAll(inked & ~below[k], corner(x0 + 1, y), west);
                leaveAll(inked & ~onLeft, corner(x0, y), north);
            }
        }
        // The corners in their order, eight at a time where none of them has an edge left.
        for (std::size_t at = 0; at < corners;) {
            if (at + 8 <= corners) {
                std::uint64_t eight;
                std::memcpy(&eight, leaving_.data() + at, 8);
                if (eight == 0) {
                    at += 8;
                    continue;
                }
            }
            if (leaving_[at] != 0) walkFrom(at, left, bottom, unit, outline);
            ++at;
        }
    }

private:
    // The bytes of a byte's bits in the other order.
    static constexpr std::array<std::uint8_t, 256> reversedBits = [] {
        std::array<std::uint8_t, 256> table{};
        for (unsigned b = 0; b < 256; ++b) {
            unsigned reversed = 0;
            for (unsigned i = 0; i < 8; ++i) reversed |= ((b >> i) & 1u) << (7 - i);
            table[b] = static_cast<std::uint8_t>(reversed);
        }
        return table;
    }();

    // The step after one in direction `heading` at a corner with the edges `leaving`: the left
    // turn where there is one, else the first of them.
    static constexpr std::array<std::array<std::uint8_t, 16>, 4> nextStep = [] {
        std::array<std::array<std::uint8_t, 16>, 4> table{};
        for (unsigned heading = 0; heading < 4; ++heading) {
            const unsigned leftTurn = (heading + 3) & 3;
            for (unsigned leaving = 1; leaving < 16; ++leaving) {
                table[heading][leaving] = static_cast<std::uint8_t>(
                    (leaving & (1u << leftTurn)) != 0 ? leftTurn : static_cast<unsigned>(std::countr_zero(leaving)));
            }
        }
        return table;
    }();

    // Pixel row y (-1 and `rows` the blank ones).
    std::uint64_t* rowOf(int y) { return inked_.data() + (std::size_t(y) + 1) * words_; }
    std::size_t corner(int x, int y) const { return std::size_t(y) * (width_ + 1) + x; }
    // An edge in `direction` from the corner `first` plus each bit's place in `bits`.
    void leaveAll(std::uint64_t bits, std::size_t first, Direction direction) {
        for (; bits != 0; bits &= bits - 1) {
            leaving_[first + static_cast<std::size_t>(std::countr_zero(bits))] |= static_cast<std::uint8_t>(1u << direction);
        }
    }

    // Follows the edges from `start` until none is left there. At a corner where two inked
    // pixels touch only diagonally, two edges leave; the walk turns left, on to the other
    // pixel, so that a ring whose pixels meet at corners stays one contour around one hole.
    // A walk that comes back to a corner already on its path has closed a loop: that loop is a
    // contour of its own, so that no contour touches itself (pixels that meet only at a corner
    // and enclose nothing become contours of their own), and the walk goes on from there.
    // The fill is the same whichever way the edges are joined: each is a side between an
    // inked pixel, on its right, and a blank one.
    void walkFrom(std::size_t start, std::int32_t left, std::int32_t bottom, std::int32_t unit, TrueTypeOutline& outline) {
        // A corner is on the path at most once: the path is never longer than the corners.
        if (path_.size() < leaving_.size()) path_.resize(leaving_.size());
        PathCorner* const path = path_.data();
        int x = static_cast<int>(start % (width_ + 1)), y = static_cast<int>(start / (width_ + 1));
        path[0] = {x, y, start, -1};
        std::size_t length = 1;
        onPath_[start] = 0;
        std::size_t at = start;
        // The first step takes the first edge there is; each later one the left turn if it can.
        std::uint8_t leaving = leaving_[at];
        int direction = std::countr_zero(leaving);
        while (true) {
            leaving_[at] = static_cast<std::uint8_t>(leaving & ~(1u << direction));
            const int dx = stepX[direction], dy = stepY[direction];
            const std::ptrdiff_t step = step_[direction];
            x += dx;
            y += dy;
            at = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) + step);
            // Straight on through corners off the path whose one edge left goes on the same
            // way: their other edges, if any, are walked already, so the walk cannot come back
            // to them, and they are no turn of any loop: they need no place on the path.
            const auto straight = static_cast<std::uint8_t>(1u << direction);
            while (leaving_[at] == straight && onPath_[at] < 0) {
                leaving_[at] = 0;
                x += dx;
                y += dy;
                at = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) + step);
            }
            if (onPath_[at] < 0) {
                onPath_[at] = static_cast<std::int32_t>(length);
                path[length++] = {x, y, at, direction};
            } else {
                const auto from = static_cast<std::size_t>(onPath_[at]);
                addContour(std::span(path + from, length - from), direction, left, bottom, unit, outline);
                for (std::size_t i = from + 1; i < length; ++i) onPath_[path[i].corner] = -1;
                length = from + 1;
            }
            leaving = leaving_[at];
            if (leaving == 0) break;
            direction = nextStep[direction][leaving];
        }
        for (std::size_t i = 0; i < length; ++i) onPath_[path[i].corner] = -1;
    }

    // A closed loop of corners, the last step back to its first in direction `closing`, as a
    // contour: only the corners where it turns. A step never goes back the way it came (an
    // edge has an inked pixel on one side only), so a corner is a turn where the directions
    // into and out of it differ.
    static void addContour(std::span<const PathCorner> loop, int closing, std::int32_t left, std::int32_t bottom,
                           std::int32_t unit, TrueTypeOutline& outline) {
        const std::size_t n = loop.size();
        const std::size_t first = outline.points.size();
        int into = closing;
        for (std::size_t i = 0; i < n; ++i) {
            const int outOf = i + 1 == n ? closing : loop[i + 1].arrival;
            if (into != outOf) outline.points.push_back({left + loop[i].x * unit, bottom + loop[i].y * unit, true});
            into = outOf;
        }
        if (outline.points.size() > first) outline.contourEnds.push_back(static_cast<std::uint32_t>(outline.points.size() - 1));
    }

    int width_ = 0, rows_ = 0;
    std::size_t words_ = 1;             // of a row of pixels
    std::ptrdiff_t step_[4] = {};       // from a corner to the next one, by direction
    std::vector<std::uint64_t> inked_;   // by row of pixels from the bottom, in blank rows
    std::vector<std::uint8_t> leaving_;  // by corner: the directions of the edges not yet walked that leave it
    std::vector<std::int32_t> onPath_;   // by corner: its place on the walk's path, or -1
    std::vector<PathCorner> path_;
};

// ---- The strike.

struct Strike {
    FT_Int index = 0;
    std::uint32_t pixelsPerEm = 0;
    std::uint16_t width = 0, height = 0;
};

std::uint32_t pixelsPerEmOf(const FT_Bitmap_Size& size) {
    const auto ppem = static_cast<std::uint32_t>(std::max<FT_Pos>(0, (size.y_ppem + 32) >> 6));
    return ppem != 0 ? ppem : static_cast<std::uint32_t>(std::max<FT_Short>(0, size.height));
}

ConversionError chooseStrike(FT_Face face, StrikeChoice choice, Strike& strike, ConversionFailure& failure) {
    if (FT_IS_SCALABLE(face) || face->num_fixed_sizes <= 0) return fail(failure, ConversionError::notBitmapFont);
    bool found = false;
    for (FT_Int i = 0; i < face->num_fixed_sizes; ++i) {
        const FT_Bitmap_Size& size = face->available_sizes[i];
        const std::uint32_t ppem = pixelsPerEmOf(size);
        const auto height = static_cast<std::uint16_t>(std::max<FT_Short>(0, size.height));
        const bool wanted = choice.pixels == 0 ? !found || ppem > strike.pixelsPerEm
                                               : !found && (ppem == choice.pixels || height == choice.pixels);
        if (!wanted) continue;
        strike = {i, ppem, static_cast<std::uint16_t>(std::max<FT_Short>(0, size.width)), height};
        found = true;
    }
    if (!found) {
        fail(failure, ConversionError::noSuchStrike);
        std::string sizes;
        for (FT_Int i = 0; i < face->num_fixed_sizes; ++i) {
            sizes += (i == 0 ? "" : ", ") + std::to_string(pixelsPerEmOf(face->available_sizes[i]));
        }
        std::snprintf(failure.detail, sizeof failure.detail, "%s", sizes.c_str());
        return failure.error;
    }
    if (unitsPerPixel(strike.pixelsPerEm) == 0 || FT_Select_Size(face, strike.index) != 0) {
        return fail(failure, ConversionError::unreadableFont);
    }
    return ConversionError::none;
}

// ---- The character map.

struct CodeOfGlyph {
    std::uint32_t code;
    std::uint32_t glyph;
};

struct CharacterMap {
    std::vector<CodeGlyph> codes;  // sorted by code, in 16 bits
    std::vector<CodePointGlyph> upperCodes;  // and above U+FFFF, sorted by code
    bool symbol = false;
};

// How a registry's codes become the bytes its iconv table reads.
enum class CodeForm : std::uint8_t {
    singleByte,  // codes 0 to 255, one byte each
    euc,         // a 94 x 94 set's codes (0x2121 to 0x7E7E), as the two bytes of its EUC form
    eucThird,    // the same, as the third set of EUC-JP (0x8F before the two bytes)
    twoBytes,    // codes as their two bytes, high first
};

// The registries whose table goes by another name than "REGISTRY-ENCODING".
struct RegistryTable {
    std::string_view registry;
    const char* table;
    CodeForm form;
};
constexpr RegistryTable registryTables[] = {
    {"ISO646.1991", "ANSI_X3.4-1968", CodeForm::singleByte},
    {"JISX0201.1976", "SHIFT_JIS", CodeForm::singleByte},
    {"JISX0208.1978", "EUC-JP", CodeForm::euc},
    {"JISX0208.1983", "EUC-JP", CodeForm::euc},
    {"JISX0208.1990", "EUC-JP", CodeForm::euc},
    {"JISX0212.1990", "EUC-JP", CodeForm::eucThird},
    {"GB2312.1980", "EUC-CN", CodeForm::euc},
    {"KSC5601.1987", "EUC-KR", CodeForm::euc},
    {"KSC5601.1992", "EUC-KR", CodeForm::euc},
    {"BIG5", "BIG5", CodeForm::twoBytes},
    {"BIG5.ETEN", "BIG5", CodeForm::twoBytes},
};

std::string upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return result;
}

// The glyphs of the face's current character map by their codes.
std::vector<CodeOfGlyph> codesOf(FT_Face face) {
    std::vector<CodeOfGlyph> codes;
    FT_UInt glyph = 0;
    for (FT_ULong code = FT_Get_First_Char(face, &glyph); glyph != 0; code = FT_Get_Next_Char(face, code, &glyph)) {
        codes.push_back({static_cast<std::uint32_t>(code), glyph});
    }
    return codes;
}

// One code's bytes in `form`; none when the form has no such code.
std::size_t bytesOfCode(std::uint32_t code, CodeForm form, char* bytes) {
    const auto high = static_cast<std::uint8_t>(code >> 8), low = static_cast<std::uint8_t>(code);
    const bool inSet = high >= 0x21 && high <= 0x7E && low >= 0x21 && low <= 0x7E;
    switch (form) {
        case CodeForm::singleByte:
            if (code > 0xFF) return 0;
            bytes[0] = static_cast<char>(low);
            return 1;
        case CodeForm::euc:
        case CodeForm::eucThird: {
            // A font names the set's codes by their two 7-bit bytes (encoding 0 of X) or as the
            // bytes of its EUC form, both with the high bit set (encoding 1, 0xA1A1 to 0xFEFE).
            const bool eucForm = high >= 0xA1 && high <= 0xFE && low >= 0xA1 && low <= 0xFE;
            if (code > 0xFFFF || !(inSet || eucForm)) return 0;
            std::size_t n = 0;
            if (form == CodeForm::eucThird) bytes[n++] = static_cast<char>(0x8F);
            bytes[n++] = static_cast<char>(high | 0x80);
            bytes[n++] = static_cast<char>(low | 0x80);
            return n;
        }
        case CodeForm::twoBytes:
            if (code > 0xFFFF || high == 0) return 0;
            bytes[0] = static_cast<char>(high);
            bytes[1] = static_cast<char>(low);
            return 2;
    }
    return 0;
}

// The Unicode character of a code's bytes, through `table`; 0 when they make none, or more than one.
std::uint32_t unicodeOf(iconv_t table, char* bytes, std::size_t length) {
    unsigned char out[8];
    char* in = bytes;
    char* to = reinterpret_cast<char*>(out);
    std::size_t inLeft = length, outLeft = sizeof out;
    iconv(table, nullptr, nullptr, nullptr, nullptr);
    if (iconv(table, &in, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0 ||
        sizeof out - outLeft != 4) {
        return 0;
    }
    return std::uint32_t{out[0]} << 24 | std::uint32_t{out[1]} << 16 | std::uint32_t{out[2]} << 8 | out[3];
}

// The codes of a PCF or BDF font in another registry than Unicode, through its table.
ConversionError readRegistryCodes(FT_Face face, std::vector<CodeOfGlyph>& unicode, bool& symbol, ConversionFailure& failure) {
    const char* registry = nullptr;
    const char* encoding = nullptr;
    if (FT_Get_BDF_Charset_ID(face, &encoding, &registry) != 0 || registry == nullptr || encoding == nullptr) {
        symbol = true;  // no registry named: the font's own codes
        return ConversionError::none;
    }
    const std::string name = upper(registry), form = upper(encoding);
    if (form == "FONTSPECIFIC" || name == "FONTSPECIFIC") {
        symbol = true;
        return ConversionError::none;
    }
    std::string table = name + "-" + form;
    CodeForm codeForm = CodeForm::singleByte;
    for (const RegistryTable& row : registryTables) {
        if (row.registry == name) table = row.table, codeForm = row.form;
    }
    iconv_t converter = iconv_open("UTF-32BE", table.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) converter = iconv_open("UTF-32BE", form.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        fail(failure, ConversionError::unknownEncoding);
        std::snprintf(failure.detail, sizeof failure.detail, "%s-%s", registry, encoding);
        return failure.error;
    }
    char bytes[4];
    const std::vector<CodeOfGlyph> codes = codesOf(face);
    for (const CodeOfGlyph& entry : codes) {
        const std::size_t length = bytesOfCode(entry.code, codeForm, bytes);
        const std::uint32_t character = length == 0 ? 0 : unicodeOf(converter, bytes, length);
        if (character != 0 || (length == 1 && bytes[0] == 0)) unicode.push_back({character, entry.glyph});
    }
    iconv_close(converter);
    // Codes that are none of the table's (another form of them, or another set's) would make
    // a font that maps nothing.
    if (unicode.empty() && !codes.empty()) {
        fail(failure, ConversionError::unmappedCodes);
        std::snprintf(failure.detail, sizeof failure.detail, "%s-%s", registry, encoding);
        return failure.error;
    }
    return ConversionError::none;
}

// The character map: Unicode codes where the font has them or its registry's table gives
// them, the font's own codes in the symbol page otherwise. Codes beyond 16 bits are left out:
// the format 4 subtable cannot hold them.
ConversionError readCharacterMap(FT_Face face, CharacterMap& map, ConversionFailure& failure) {
    std::vector<CodeOfGlyph> codes;
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
        codes = codesOf(face);
    } else if (FT_IS_SFNT(face) && FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0) {
        // A Windows symbol map holds its codes in the symbol page already (or, in old fonts,
        // as single bytes): taken as the font's own codes, and moved into the page below.
        map.symbol = true;
        codes = codesOf(face);
        for (CodeOfGlyph& entry : codes) {
            if (entry.code >= symbolCodePage && entry.code <= symbolCodePage + 0xFFu) entry.code -= symbolCodePage;
        }
    } else if (face->num_charmaps > 0 && FT_Set_Charmap(face, face->charmaps[0]) == 0) {
        if (!FT_IS_SFNT(face)) {
            if (const auto error = readRegistryCodes(face, codes, map.symbol, failure); error != ConversionError::none) {
                return error;
            }
        } else {
            map.symbol = true;
        }
        if (map.symbol) codes = codesOf(face);
    }
    // Codes of a font's own encoding beyond a byte do not fit the symbol page, nor say what they are.
    if (map.symbol && std::ranges::any_of(codes, [](const CodeOfGlyph& entry) { return entry.code > 0xFF; })) {
        const char* registry = nullptr;
        const char* encoding = nullptr;
        fail(failure, ConversionError::unknownEncoding);
        if (FT_Get_BDF_Charset_ID(face, &encoding, &registry) == 0 && registry != nullptr && encoding != nullptr) {
            std::snprintf(failure.detail, sizeof failure.detail, "%s-%s", registry, encoding);
        } else {
            std::snprintf(failure.detail, sizeof failure.detail, "its own");
        }
        return failure.error;
    }
    for (const CodeOfGlyph& entry : codes) {
        const std::uint32_t code = map.symbol ? symbolCodePage + entry.code : entry.code;
        if (code == 0xFFFF || code > lastCodePoint || entry.glyph > 0xFFFF) continue;
        if (code > 0xFFFF) map.upperCodes.push_back({code, static_cast<std::uint16_t>(entry.glyph)});
        else map.codes.push_back({static_cast<std::uint16_t>(code), static_cast<std::uint16_t>(entry.glyph)});
    }
    std::ranges::sort(map.upperCodes, {}, &CodePointGlyph::code);
    const auto samePoint = [](const CodePointGlyph& a, const CodePointGlyph& b) { return a.code == b.code; };
    map.upperCodes.erase(std::unique(map.upperCodes.begin(), map.upperCodes.end(), samePoint), map.upperCodes.end());
    std::ranges::sort(map.codes, [](const CodeGlyph& a, const CodeGlyph& b) {
        return a.code != b.code ? a.code < b.code : a.glyph < b.glyph;
    });
    const auto sameCode = [](const CodeGlyph& a, const CodeGlyph& b) { return a.code == b.code; };
    map.codes.erase(std::unique(map.codes.begin(), map.codes.end(), sameCode), map.codes.end());
    return ConversionError::none;
}

// ---- The glyphs.

struct FontMetrics {
    std::uint32_t unit = 1;  // font units of a pixel
    std::uint32_t em = 0;
    std::int32_t ascender = 0, descender = 0;
    DirectionMetrics horizontal;
};

bool fits16(std::int64_t value) { return value >= -32768 && value <= 32767; }

ConversionError writeGlyphs(FT_Face face, std::uint32_t glyphCount, FontMetrics& metrics, SfntWriter& writer,
                            GlyphTables& tables, ConversionFailure& failure) {
    tables.loca.assign(glyphCount + std::size_t{1}, 0);
    tables.glyphs.assign(glyphCount, GlyphFacts{});
    ByteBuffer& out = writer.bytes();
    const std::size_t glyf = writer.beginTable(tableTag("glyf"));
    const auto unit = static_cast<std::int64_t>(metrics.unit);
    PixelTracer tracer;
    TrueTypeOutline outline;
    std::size_t fontPixels = 0;
    for (std::uint32_t glyph = 0; glyph < glyphCount; ++glyph) {
        outline.clear();
        std::int64_t advance = 0;
        // A glyph the strike has no image of stays empty, with no advance.
        if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) == 0) {
            const FT_GlyphSlot slot = face->glyph;
            if (slot->format != FT_GLYPH_FORMAT_BITMAP) return fail(failure, ConversionError::unreadableGlyph, glyph);
            const FT_Bitmap& bitmap = slot->bitmap;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_BGRA) return fail(failure, ConversionError::colourBitmaps, glyph);
            if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY &&
                bitmap.pixel_mode != FT_PIXEL_MODE_GRAY2 && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY4) {
                return fail(failure, ConversionError::unreadableGlyph, glyph);
            }
            advance = (std::int64_t{slot->advance.x} + 32) >> 6;
            const std::int64_t left = slot->bitmap_left, top = slot->bitmap_top;
            const std::int64_t width = bitmap.width, rows = bitmap.rows;
            if (std::size_t(width) * std::size_t(rows) > largestBitmap) return fail(failure, ConversionError::glyphTooLarge, glyph);
            fontPixels += std::size_t(width) * std::size_t(rows);
            if (fontPixels > largestFontPixels) return fail(failure, ConversionError::tooManyPixels);
            if (!fits16(left * unit) || !fits16((left + width) * unit) || !fits16((top - rows) * unit) ||
                !fits16(top * unit) || advance < 0 || advance * unit > 0xFFFF) {
                return fail(failure, ConversionError::coordinateOutOfRange, glyph);
            }
            if (width > 0 && rows > 0 && bitmap.buffer != nullptr) {
                tracer.read(bitmap);
                tracer.trace(static_cast<std::int32_t>(left * unit), static_cast<std::int32_t>((top - rows) * unit),
                             static_cast<std::int32_t>(unit), outline);
            }
        }
        tables.glyphs[glyph].advance = static_cast<double>(advance * unit);
        if (const auto error = appendGlyph(glyph, outline, out, glyf, tables, failure); error != ConversionError::none) {
            return error;
        }
        if (out.size() - glyf > largestOutlines) return fail(failure, ConversionError::outlinesTooLarge);
        const GlyphFacts& facts = tables.glyphs[glyph];
        // The left side bearing is the glyph's xMin: it is drawn where its squares are.
        metrics.horizontal.add(facts.advance, facts.box.xMin, facts.box.xMax - facts.box.xMin, facts.hasOutline);
    }
    tables.loca[glyphCount] = static_cast<std::uint32_t>(out.size() - glyf);
    writer.endTable();
    return ConversionError::none;
}

// ---- The other tables.

std::string_view textOf(const char* text) { return text == nullptr ? std::string_view() : std::string_view(text); }

// A property of a PCF or BDF font: its text, or empty.
std::string propertyText(FT_Face face, const char* name) {
    BDF_PropertyRec property{};
    if (FT_IS_SFNT(face) || FT_Get_BDF_Property(face, name, &property) != 0 || property.type != BDF_PROPERTY_TYPE_ATOM) {
        return {};
    }
    return std::string(textOf(property.u.atom));
}

bool isBold(FT_Face face) { return (face->style_flags & FT_STYLE_FLAG_BOLD) != 0; }
bool isItalic(FT_Face face) { return (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0; }

void writeHead(SfntWriter& writer, FT_Face face, const FontMetrics& metrics, const Strike& strike, const GlyphTables& tables) {
    ByteBuffer& out = writer.bytes();
    const std::size_t head = writer.beginTable(tableTag("head"));
    put32(out, 0x00010000);  // version
    put32(out, 0x00010000);  // fontRevision 1.0
    put32(out, 0);           // checkSumAdjustment, set when the font is finished
    put32(out, 0x5F0F3CF5);  // magicNumber
    put16(out, 0x0003);      // flags: baseline at y = 0, left side bearing at x = 0
    put16(out, metrics.em);
    out.resize(out.size() + 16);  // created and modified: left at 0, so that a font converts alike every time
    out.resize(out.size() + 8);   // the font box, set by completeHead
    put16(out, (isBold(face) ? 1u : 0u) | (isItalic(face) ? 2u : 0u));
    put16(out, std::min<std::uint32_t>(strike.pixelsPerEm, 0xFFFF));  // lowestRecPPEM: the strike's own size
    put16(out, 2);  // fontDirectionHint: left to right, with neutrals
    out.resize(out.size() + 4);  // indexToLocFormat and glyphDataFormat, set by completeHead
    writer.endTable();
    completeHead(out, head, tables);
}

void writeHhea(SfntWriter& writer, const FontMetrics& metrics) {
    ByteBuffer& out = writer.bytes();
    const std::size_t hhea = writer.beginTable(tableTag("hhea"));
    put32(out, 0x00010000);
    put16(out, static_cast<std::uint16_t>(signedField(metrics.ascender)));
    put16(out, static_cast<std::uint16_t>(signedField(metrics.descender)));
    put16(out, 0);               // lineGap
    out.resize(out.size() + 8);  // advanceWidthMax to xMaxExtent, set by writeDirection
    put16(out, 1);               // caretSlopeRise: upright
    put16(out, 0);               // caretSlopeRun
    put16(out, 0);               // caretOffset
    out.resize(out.size() + 8);  // reserved
    put16(out, 0);               // metricDataFormat
    put16(out, 0);               // numberOfHMetrics, set by writeDirection
    writer.endTable();
    writeDirection(writer, tableTag("hmtx"), metrics.horizontal, hhea);
}

void writeOs2(SfntWriter& writer, FT_Face face, const FontMetrics& metrics, const CharacterMap& map, const GlyphTables& tables) {
    ByteBuffer& out = writer.bytes();
    const double em = metrics.em;
    double advanceSum = 0;
    std::size_t advanceCount = 0;
    for (const std::uint16_t advance : metrics.horizontal.advances) {
        if (advance == 0) continue;
        advanceSum += advance;
        ++advanceCount;
    }
    const bool bold = isBold(face), italic = isItalic(face);
    writer.beginTable(tableTag("OS/2"));
    put16(out, 4);  // version
    put16(out, advanceCount == 0 ? 0 : static_cast<std::uint32_t>(advanceSum / double(advanceCount) + 0.5));
    put16(out, bold ? 700 : 400);
    put16(out, 5);  // usWidthClass: medium
    put16(out, 0);  // fsType: installable
    // Sub- and superscripts at the customary sizes and offsets of the em.
    for (const double share : {0.65, 0.6, 0.0, 0.075, 0.65, 0.6, 0.0, 0.35}) put16(out, static_cast<std::uint32_t>(share * em));
    put16(out, metrics.unit);  // yStrikeoutSize: a pixel
    put16(out, static_cast<std::uint32_t>(0.25 * em));
    put16(out, 0);                // sFamilyClass
    out.resize(out.size() + 10);  // panose: any
    out.resize(out.size() + 16);  // ulUnicodeRange1 to 4
    for (const char c : std::string_view("NONE")) out.push_back(static_cast<std::uint8_t>(c));  // achVendID
    put16(out, (italic ? 0x01u : 0u) | (bold ? 0x20u : 0u) | (!bold && !italic ? 0x40u : 0u));  // fsSelection
    put16(out, map.codes.empty() ? 0 : map.codes.front().code);  // usFirstCharIndex
    put16(out, !map.upperCodes.empty() ? 0xFFFF : map.codes.empty() ? 0 : map.codes.back().code);  // usLastCharIndex
    put16(out, static_cast<std::uint16_t>(signedField(metrics.ascender)));
    put16(out, static_cast<std::uint16_t>(signedField(metrics.descender)));
    put16(out, 0);  // sTypoLineGap
    put16(out, static_cast<std::uint32_t>(std::clamp<std::int32_t>(std::max(tables.yMax, metrics.ascender), 0, 0xFFFF)));
    put16(out, static_cast<std::uint32_t>(std::clamp<std::int32_t>(std::max(-tables.yMin, -metrics.descender), 0, 0xFFFF)));
    put32(out, map.symbol ? 0x80000000u : 1u);  // ulCodePageRange1: symbol, or Latin 1
    put32(out, 0);
    put16(out, 0);     // sxHeight
    put16(out, 0);     // sCapHeight
    put16(out, 0);     // usDefaultChar
    put16(out, 0x20);  // usBreakChar
    put16(out, 0);     // usMaxContext
    writer.endTable();
}

void writePost(SfntWriter& writer, FT_Face face, const FontMetrics& metrics) {
    ByteBuffer& out = writer.bytes();
    writer.beginTable(tableTag("post"));
    put32(out, 0x00030000);  // version 3.0: no glyph names
    put32(out, 0);           // italicAngle
    put16(out, static_cast<std::uint16_t>(signedField(metrics.descender / 2)));  // underlinePosition
    put16(out, metrics.unit);                                                    // underlineThickness: a pixel
    put32(out, FT_IS_FIXED_WIDTH(face) ? 1 : 0);
    out.resize(out.size() + 16);  // the memory hints: none
    writer.endTable();
}

// The names as Windows reads them: UTF-16 of the font's Latin-1 texts.
void writeName(SfntWriter& writer, FT_Face face, const Strike& strike) {
    const std::string family(textOf(face->family_name)), style(textOf(face->style_name));
    const std::string full = style.empty() || style == "Regular" ? family : family + " " + style;
    std::string postScript(textOf(FT_Get_Postscript_Name(face)));
    if (postScript.empty()) {
        for (const char c : family + "-" + (style.empty() ? std::string("Regular") : style) + "-" + std::to_string(strike.pixelsPerEm)) {
            if (c > ' ' && c < 0x7F && std::string_view("[](){}<>/%").find(c) == std::string_view::npos) postScript += c;
        }
    }
    const std::string records[] = {
        propertyText(face, "COPYRIGHT"),  // 0: copyright
        family,                           // 1: family
        style,                            // 2: subfamily
        "1.0;" + postScript,              // 3: unique identifier
        full,                             // 4: full name
        "Version 1.0",                    // 5: version
        postScript,                       // 6: PostScript name
    };
    writeNameTable(writer, records, unicodeBmpEncoding);
}

ConversionError convertFace(FT_Face face, StrikeChoice choice, ConvertedFont& font, ConversionFailure& failure) {
    Strike strike;
    if (const auto error = chooseStrike(face, choice, strike, failure); error != ConversionError::none) return error;
    const std::uint32_t glyphCount = glyphCountOf(face, failure);
    if (glyphCount == 0) return failure.error;
    CharacterMap map;
    if (const auto error = readCharacterMap(face, map, failure); error != ConversionError::none) return error;

    FontMetrics metrics;
    metrics.unit = unitsPerPixel(strike.pixelsPerEm);
    metrics.em = metrics.unit * strike.pixelsPerEm;
    const auto pixels = [&](FT_Pos value) { return static_cast<std::int32_t>((value + 32) >> 6) * static_cast<std::int32_t>(metrics.unit); };
    metrics.ascender = pixels(face->size->metrics.ascender);
    metrics.descender = pixels(face->size->metrics.descender);

    SfntWriter writer(font.bytes, tableCount);
    GlyphTables tables;
    if (const auto error = writeGlyphs(face, glyphCount, metrics, writer, tables, failure); error != ConversionError::none) {
        return error;
    }
    if (writeFontCmapTable(writer, map.codes, map.upperCodes, map.symbol) != CmapWrite::written) {
        return fail(failure, ConversionError::characterMapTooLarge);
    }
    writeHead(writer, face, metrics, strike, tables);
    writeHhea(writer, metrics);
    writeLoca(writer, tables);
    writeMaxp(writer, tables, ByteView{});  // no programs
    writeName(writer, face, strike);
    writeOs2(writer, face, metrics, map, tables);
    writePost(writer, face, metrics);
    if (!writer.finish()) return fail(failure, ConversionError::fontTooLarge);
    font.bytes.shrink();
    font.glyphCount = glyphCount;
    font.outlinesConverted = true;
    font.strikeWidth = strike.width;
    font.strikeHeight = strike.height;
    return ConversionError::none;
}

bool convert(const FT_Open_Args& args, std::uint32_t faceIndex, StrikeChoice strike, ConvertedFont& font,
             ConversionFailure& failure) {
    return runConversion(args, faceIndex, font, failure,
                         [&](FT_Face face) { return convertFace(face, strike, font, failure); });
}

bool gzipCompressed(std::span<const std::uint8_t> bytes) { return bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B; }

// The bytes a gzip stream holds, up to largestUnpackedFont of them; empty when they cannot be had.
std::vector<std::uint8_t> gunzip(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out;
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return out;
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(std::min<std::size_t>(bytes.size(), 0xFFFFFFFFu));
    int status = Z_OK;
    while (status == Z_OK && out.size() < largestUnpackedFont) {
        const std::size_t done = out.size();
        out.resize(std::min(largestUnpackedFont, std::max<std::size_t>(done * 2, 1 << 16)));
        stream.next_out = out.data() + done;
        stream.avail_out = static_cast<uInt>(out.size() - done);
        status = inflate(&stream, Z_NO_FLUSH);
        out.resize(out.size() - stream.avail_out);
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) out.clear();
    return out;
}

// FreeType opens a compressed PCF font itself; any other compressed font is unpacked first.
bool convertUnpacked(std::span<const std::uint8_t> compressed, std::uint32_t faceIndex, StrikeChoice strike,
                     ConvertedFont& font, ConversionFailure& failure) {
    try {
        const std::vector<std::uint8_t> bytes = gunzip(compressed);
        if (bytes.empty()) return false;
        return convert(FreeTypeFace::memoryArgs(bytes), faceIndex, strike, font, failure);
    } catch (const std::bad_alloc&) {
        fail(failure, ConversionError::outOfMemory);
        return false;
    }
}

}  // namespace

std::uint32_t unitsPerPixel(std::uint32_t pixelsPerEm) {
    if (pixelsPerEm == 0 || pixelsPerEm > largestEm) return 0;
    std::uint32_t unit = 1;
    while (unit * 2 * pixelsPerEm <= preferredEm) unit *= 2;
    return unit;
}

bool convertBitmapFontFile(const char* path, std::uint32_t faceIndex, StrikeChoice strike, ConvertedFont& font,
                           ConversionFailure& failure) {
    if (convert(FreeTypeFace::pathArgs(path), faceIndex, strike, font, failure)) return true;
    if (failure.error != ConversionError::unreadableFont) return false;
    std::ifstream in(path, std::ios::binary);
    char start[2] = {};
    if (!in.read(start, 2) || static_cast<std::uint8_t>(start[0]) != 0x1F || static_cast<std::uint8_t>(start[1]) != 0x8B) {
        return false;
    }
    in.seekg(0);
    try {
        const std::vector<std::uint8_t> compressed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return convertUnpacked(compressed, faceIndex, strike, font, failure);
    } catch (const std::bad_alloc&) {
        fail(failure, ConversionError::outOfMemory);
        return false;
    }
}

bool convertBitmapFontBytes(std::span<const std::uint8_t> bytes, std::uint32_t faceIndex, StrikeChoice strike,
                            ConvertedFont& font, ConversionFailure& failure) {
    if (convert(FreeTypeFace::memoryArgs(bytes), faceIndex, strike, font, failure)) return true;
    if (failure.error != ConversionError::unreadableFont || !gzipCompressed(bytes)) return false;
    return convertUnpacked(bytes, faceIndex, strike, font, failure);
}

}  // namespace tovan
