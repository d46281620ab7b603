// Telling a font file's kind from its signature, and a face's outlines from its tables.
#include "sfnt/filekind.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace tovan {

namespace {

// Tells a file's kind by comparing its opening bytes with known signatures: the 32-bit ones first,
// then gzip's two bytes, then the text openings of Type 1 and BDF. webFontFlavor builds on that
// answer and reads one more header field. A face's outlines are judged separately, from the sfnt
// version and the tags its directory lists, without looking into the tables.
constexpr std::uint32_t appleTrueTypeVersion = tableTag("true");
constexpr std::uint32_t woffSignature = tableTag("wOFF");
constexpr std::uint32_t woff2Signature = tableTag("wOF2");
constexpr std::uint32_t pcfSignature = 0x01666370;  // "\1fcp"
constexpr std::uint8_t gzipSignature[] = {0x1F, 0x8B};
// A .pfb file is a run of segments, each behind a 6-byte header: 0x80, the segment's
// type (1 for text), and its length; the font's text begins in the first.
constexpr std::size_t pfbHeaderBytes = 6;

// The first line of a Type 1 font's text begins with one of these.
constexpr std::string_view type1Openings[] = {"%!PS-AdobeFont", "%!FontType1"};
constexpr std::string_view bdfOpening = "STARTFONT";

// Bytes that end before the text does count as no match. The cast makes the comparison unsigned,
// since char may be signed.
bool beginsWith(ByteView bytes, std::size_t at, std::string_view text) {
    const auto found = bytes.slice(at, text.size());
    return found && std::equal(found->begin(), found->end(), text.begin(), text.end(),
                               [](std::uint8_t byte, char c) { return byte == static_cast<std::uint8_t>(c); });
}

bool isType1Text(ByteView bytes, std::size_t at) {
    return std::ranges::any_of(type1Openings, [&](std::string_view opening) { return beginsWith(bytes, at, opening); });
}

// The two header bytes alone are a weak sign, so the text after the header must also open like a
// Type 1 font.
bool isPfb(ByteView bytes) { return bytes.u8(0) == 0x80 && bytes.u8(1) == 1 && isType1Text(bytes, pfbHeaderBytes); }

constexpr std::uint32_t postScriptTables[] = {tableTag("CFF "), tableTag("CFF2")};
constexpr std::uint32_t bitmapTables[] = {tableTag("EBDT"), tableTag("bdat")};
constexpr std::uint32_t colourBitmapTables[] = {tableTag("CBDT"), tableTag("sbix")};

bool hasAny(const TableDirectory& directory, std::span<const std::uint32_t> tags) {
    return std::ranges::any_of(tags, [&](std::uint32_t tag) { return directory.find(tag).has_value(); });
}

}  // namespace

FontFileKind fontFileKindOf(ByteView start) {
    if (start.size() == 0) return FontFileKind::empty;
    // With fewer than four bytes there is no signature to switch on, but the shorter tests below
    // still run: a start of just 1F 8B is told as gzip.
    if (const auto signature = start.u32(0)) {
        switch (*signature) {
            case trueTypeSfntVersion:
            case appleTrueTypeVersion:
            case postScriptSfntVersion: return FontFileKind::sfnt;
            case collectionTag: return FontFileKind::collection;
            case woffSignature: return FontFileKind::woff;
            case woff2Signature: return FontFileKind::woff2;
            case pcfSignature: return FontFileKind::pcf;
            default: break;
        }
    }
    if (start.u8(0) == gzipSignature[0] && start.u8(1) == gzipSignature[1]) return FontFileKind::gzip;
    if (isType1Text(start, 0) || isPfb(start)) return FontFileKind::type1;
    if (beginsWith(start, 0, bdfOpening)) return FontFileKind::bdf;
    return FontFileKind::unknown;
}

std::optional<std::uint32_t> webFontFlavor(ByteView start) {
    const auto kind = fontFileKindOf(start);
    if (kind != FontFileKind::woff && kind != FontFileKind::woff2) return std::nullopt;
    // The value is passed on as it stands, without a check that it is a known version; it is empty
    // when the bytes end before the field does.
    return start.u32(4);
}

FaceOutlines faceOutlinesOf(const TableDirectory& directory) {
    // Either sign is enough, and this test comes first, so a face with both CFF and glyf tables
    // counts as PostScript.
    if (directory.offsetTable().sfntVersion == postScriptSfntVersion || hasAny(directory, postScriptTables)) {
        return FaceOutlines::postScript;
    }
    if (directory.find(tableTag("glyf"))) return FaceOutlines::trueType;
    // Bitmaps matter only once outlines are ruled out: glyf with CBDT is trueType, and EBDT with
    // CBDT is bitmapsOnly.
    if (hasAny(directory, bitmapTables)) return FaceOutlines::bitmapsOnly;
    if (hasAny(directory, colourBitmapTables)) return FaceOutlines::colourBitmapsOnly;
    return FaceOutlines::none;
}

}  // namespace tovan
