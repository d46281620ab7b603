// The listing of a font file: each face made what the TrueType library registers the way a
// chart run makes it (unpacked, a bitmap font's pixels made outlines), registered to count
// what it maps, and described. A face with PostScript outlines is not converted: the font a
// conversion makes keeps the face's character map, so the listing registers that font with
// its outlines left out, which maps the same codes.
#include "tovanchart/listing.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sfnt/bytebuffer.h"
#include "sfnt/directory.h"
#include "sfnt/filekind.h"
#include "sfnt/tags.h"
#include "sfnt/writer.h"
#include "tovanchart/coverage.h"
#include "tovanchart/facenames.h"
#include "tovanchart/fontfile.h"
#include "tovanchart/instance.h"
#include "tovanchart/preparation.h"
#include "tovanchart/truetypefont.h"
#ifdef TOVAN_CONVERTS_POSTSCRIPT
#include "tovanchart/preparer.h"
#endif

namespace tovan {

namespace {

// A text of the font (a name, a tag) as the listing prints it: a control character (C0, DEL,
// or C1 in the UTF-8 text) as \x and its two hexadecimal digits, so that what the font holds
// cannot retitle or clear the terminal that shows the listing; every other letter as it is.
std::string printable(std::string_view text) {
    std::string shown;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        unsigned control = 0x100;  // none
        if (byte < 0x20 || byte == 0x7F) {
            control = byte;
        } else if (byte == 0xC2 && at + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[at + 1]);
            if (next >= 0x80 && next <= 0x9F) control = next;
        }
        if (control > 0xFF) {
            shown += text[at];
            continue;
        }
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02X", control);
        shown += escape;
        if (control >= 0x80) ++at;  // the second byte of the C1 character
    }
    return shown;
}

// What one face is and what charting it takes.
struct FaceListing {
    FaceNames names;
    const char* outlines = "";            // "TrueType outlines", ...
    const char* charting = "not charted";  // "charted as it is", "charted converted", ...
    bool variable = false;
};

const char* outlinesText(FaceOutlines outlines, bool type1, bool cff2) {
    switch (outlines) {
        case FaceOutlines::trueType: return "TrueType outlines";
        case FaceOutlines::postScript: return type1 ? "Type 1 outlines" : cff2 ? "CFF2 outlines" : "CFF outlines";
        case FaceOutlines::bitmapsOnly: return "bitmaps only";
        case FaceOutlines::colourBitmapsOnly: return "colour bitmaps only";
        case FaceOutlines::none: break;
    }
    return "no outlines";
}

const char* chartingText(bool unpacked, bool converted) {
    if (unpacked) return converted ? "charted unpacked and converted" : "charted unpacked";
    return converted ? "charted converted" : "charted as it is";
}

// How far a face got towards the font the library registers.
enum class FaceState {
    ready,        // the font serves what a run registers
    notCharted,   // a face no run charts (colour bitmaps only, no outlines): nothing to count
    failed,       // what a run would do failed, after the line that says why
};

// The font a conversion of the face's PostScript outlines makes, but for its glyphs, which
// have no outline: every table the conversion copies, byte for byte, and a maxp of the face's
// glyph count, a loca of offsets 0 and a glyf table of one empty word in place of the tables
// it writes anew. The library registers it as it registers the converted font, reading the
// same character map, metrics and vertical forms, and so counts the same codes; making it
// costs a copy of the tables, not the conversion of every outline (seconds for a face of
// 65,535 CJK glyphs). False when the face's tables cannot be read whole.
bool serveOutlinesLeftOut(FontFile& font, const TableDirectory& directory) {
    std::vector<std::uint8_t> bytes;
    const auto maxp = directory.find(tableTag("maxp"));
    const auto head = directory.find(tableTag("head"));
    const auto glyphCount = maxp ? fontBytes(font, maxp->offset, 6, bytes).u16(4) : std::nullopt;
    if (!head || !glyphCount || *glyphCount == 0) return false;
    std::vector<TableRecord> kept;
    for (std::uint16_t i = 0; i < directory.size(); ++i) {
        const TableRecord record = directory.record(i);
        if (std::ranges::find(postScriptConversionLeftOut, record.tag) == postScriptConversionLeftOut.end()) {
            kept.push_back(record);
        }
    }
    // One table of each tag, the first the directory lists, in the order of the tags.
    std::ranges::stable_sort(kept, {}, &TableRecord::tag);
    const auto repeated = std::ranges::unique(kept, {}, &TableRecord::tag);
    kept.erase(repeated.begin(), repeated.end());
    // Each table lies whole within the file, before room is made for it.
    for (const TableRecord& record : kept) {
        std::uint8_t last = 0;
        if (record.length != 0 && font.copy(std::uint64_t{record.offset} + record.length - 1, 1, &last) != 1) return false;
    }
    if (kept.size() + glyphTableTags.size() > 0xFFFF) return false;
    constexpr std::size_t indexToLocFormatAt = 50;
    try {
        ByteBuffer out;
        SfntWriter writer(out, static_cast<std::uint16_t>(kept.size() + glyphTableTags.size()));
        for (const TableRecord& record : kept) {
            const std::size_t at = writer.beginTable(record.tag);
            out.resize(at + record.length);
            if (font.copy(record.offset, record.length, out.data() + at) != record.length) return false;
            if (record.tag == tableTag("head")) {
                if (record.length < indexToLocFormatAt + 2) return false;
                poke16(out, at + indexToLocFormatAt, 0);  // the short offsets of the loca below
            }
            writer.endTable();
        }
        // maxp version 1.0: the glyph count, and the limits of the glyphs' outlines, all 0.
        constexpr std::size_t maxpBytes = 32;
        const std::size_t maxpAt = writer.beginTable(tableTag("maxp"));
        put32(out, 0x00010000);
        put16(out, *glyphCount);
        out.resize(maxpAt + maxpBytes);
        writer.endTable();
        writer.beginTable(tableTag("loca"));
        out.resize(out.size() + 2 * (std::size_t{*glyphCount} + 1));
        writer.endTable();
        writer.beginTable(tableTag("glyf"));
        out.resize(out.size() + 4);
        writer.endTable();
        if (!writer.finish()) return false;
        const std::size_t size = out.size();
        font.serve(out.release(), size);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// One face: its file opened anew, so that what a face is made into serves that face alone.
class FaceLister {
public:
    FaceLister(const Options& options, FontFileKind kind) : options_(options), kind_(kind) {}

    // Prints the face's lines; false when some of it could not be told, after printing why.
    bool list(std::uint32_t face);

private:
    FaceState prepare(FontFile& font, std::uint32_t face, FaceListing& listing);
    bool convert(FontFile& font, Conversion conversion, std::uint32_t face, PreparedFont& prepared) {
        return runConversion(font, options_, conversion, face, face, prepared);
    }
    // Whether the converter a run needs for the face is there: built, and loaded (after the
    // line that says why not).
    bool converterLoads() const {
#ifdef TOVAN_CONVERTS_POSTSCRIPT
        return loadFontPreparer(options_.trueTypeName) != nullptr;
#else
        return false;
#endif
    }
    bool countCodes(FontFile& font, std::uint32_t face, MappedSpan& span);
    void listDesignSpace(std::uint32_t face);

    const Options& options_;
    FontFileKind kind_;
    TrueTypeLibrary library_;
    bool libraryReady_ = false;
};

// Makes the face what a chart run registers, as the run makes it, and notes what that takes.
FaceState FaceLister::prepare(FontFile& font, std::uint32_t face, FaceListing& listing) {
    PreparedFont prepared{};
    // A web font is unpacked first: only the font it wraps shows its tables.
    const bool unpacked = isWebFont(kind_);
    if (unpacked && !convert(font, Conversion::webFont, face, prepared)) {
        listing.outlines = "outlines of a web font";
        return FaceState::failed;
    }
    // Converted in the unpacking: PostScript outlines of a web font.
    const bool unpackedConverted = unpacked && prepared.outlinesConverted;

    // The face's own directory: of the file, or of the font a web font wraps.
    std::vector<std::uint8_t> bytes;
    std::optional<TableDirectory> directory;
    FaceOutlines outlines = FaceOutlines::postScript;  // a Type 1 font's
    if (isBitmapFontFile(kind_)) {
        outlines = FaceOutlines::bitmapsOnly;
    } else if (kind_ != FontFileKind::type1) {
        directory = unpacked ? faceDirectory(font, false, 0, bytes)
                             : faceDirectory(font, kind_ == FontFileKind::collection, face, bytes);
        outlines = unpackedConverted ? FaceOutlines::postScript
                   : directory       ? faceOutlinesOf(*directory)
                                     : FaceOutlines::none;
        listing.variable = directory && directory->find(tableTag("fvar"));
    }
    const bool cff2 = directory && directory->find(tableTag("CFF2"));
    listing.outlines = outlinesText(outlines, kind_ == FontFileKind::type1, cff2);

    // What the library registers: the face as it is, or the font a conversion makes of it.
    FaceState state = FaceState::ready;
    switch (outlines) {
        case FaceOutlines::trueType: break;
        case FaceOutlines::postScript: {
            if (unpackedConverted) break;
            // Counted without converting, where a run could convert the face; a Type 1 font,
            // and a face whose tables cannot be copied, go through the conversion proper, which
            // says why when it fails (in a build without the converter, that it needs one).
            const bool counted = converterLoads() && directory && serveOutlinesLeftOut(font, *directory);
            const Conversion conversion = kind_ == FontFileKind::type1 ? Conversion::type1 : Conversion::postScript;
            if (!counted && !convert(font, conversion, face, prepared)) state = FaceState::failed;
            break;
        }
        case FaceOutlines::bitmapsOnly:
            // The pixels of the strike a run makes outlines of (-b, or the largest).
            if (!convert(font, Conversion::bitmaps, face, prepared)) state = FaceState::failed;
            break;
        case FaceOutlines::colourBitmapsOnly:
        case FaceOutlines::none: state = FaceState::notCharted; break;
    }
    const bool converted = outlines == FaceOutlines::postScript || outlines == FaceOutlines::bitmapsOnly;
    if (state == FaceState::ready) listing.charting = chartingText(unpacked, converted);
    // The names of what the run downloads: the file's face, or the font made of it.
    if (font.converted()) {
        std::vector<std::uint8_t> madeBytes;
        if (const auto made = faceDirectory(font, false, 0, madeBytes)) listing.names = readFaceNames(font, *made);
    } else if (directory) {
        listing.names = readFaceNames(font, *directory);
    }
    return state;
}

bool FaceLister::countCodes(FontFile& font, std::uint32_t face, MappedSpan& span) {
    if (!libraryReady_ && !library_.initialize()) return false;
    libraryReady_ = true;
    FontInfo info{};
    // A font made of the face is a single font of its own.
    const std::uint32_t index = font.converted() ? 0 : face;
    if (!tovanttlib_RegisterFontFace(&clientSeek, &clientRead, font.handle(), index, &info)) {
        std::printf("client: tovanttlib_RegisterFontFace failed\n");
        reportError(tovanttlib_GetLastError());
        return false;
    }
    const bool read = readMappedSpan(info, span);
    tovanttlib_RemoveFont(info.fontHandle);
    return read;
}

void FaceLister::listDesignSpace([[maybe_unused]] std::uint32_t face) {
#ifdef TOVAN_CONVERTS_POSTSCRIPT
    const FontPreparer* preparer = loadFontPreparer(options_.trueTypeName);
    if (preparer == nullptr) return;
    DesignSpaceRecord space{};
    ConversionFailure failure;
    if (!preparer->readDesignSpace(options_.trueTypeName, face, &space, &failure)) return;
    for (std::uint32_t a = 0; a < space.axisCount; ++a) {
        const VariationAxis& axis = space.axes[a];
        std::printf("  axis %s: %g to %g, default %g\n", printable(tagText(axis.tag)).c_str(), axis.minimum,
                    axis.maximum, axis.defaultValue);
    }
    for (std::uint32_t i = 0; i < space.instanceCount; ++i) {
        const std::string name = space.names[i][0] != '\0' ? printable(space.names[i]) : "(no name)";
        std::printf("  instance %u: %s\n", static_cast<unsigned>(i + 1), name.c_str());
    }
    preparer->releaseDesignSpace(&space);
#endif
}

bool FaceLister::list(std::uint32_t face) {
    std::FILE* file = std::fopen(options_.trueTypeName, "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "client: Unable to open %s for reading\n", options_.trueTypeName);
        return false;
    }
    FontFile font(file);
    FaceListing listing;
    const FaceState state = prepare(font, face, listing);
    MappedSpan span;
    const bool counted = state == FaceState::ready && countCodes(font, face, span);

    std::string line = "face " + std::to_string(face) + ": ";
    line += listing.names.family.empty() ? "(no family name)" : printable(listing.names.family);
    if (!listing.names.style.empty()) line += ", " + printable(listing.names.style);
    line += std::string("; ") + listing.outlines + ", " + listing.charting;
    if (listing.variable) line += ", a variable font";
    char codes[96] = "";
    if (counted && span.codes == 0) {
        std::snprintf(codes, sizeof codes, "; no codes mapped");
    } else if (counted) {
        std::snprintf(codes, sizeof codes, "; %lu codes mapped, blocks 0x%02X to 0x%02X", span.codes, span.firstBlock,
                      span.lastBlock);
    }
    std::printf("%s%s\n", line.c_str(), codes);
    if (listing.variable) listDesignSpace(face);
    // A face no run charts is listed as it is; one whose making or counting failed is not.
    return state == FaceState::notCharted || counted;
}

}  // namespace

int listFontFaces(const Options& options) {
    FontPreparation preparation;
    {
        // Opened as a run opens it: a directory or a named pipe is refused before it is read.
        std::optional<FontFile> font;
        if (!openFontFile(options, -1, font) || !recogniseFontFile(*font, options, preparation) ||
            !checkFontFace(*font, options, preparation)) {
            return 1;
        }
    }
    // A web collection's faces are counted only when it is unpacked: its first face is listed.
    const std::uint32_t faceCount = preparation.faceCount == 0 ? 1 : preparation.faceCount;
    std::printf("%s: %u face%s\n", options.trueTypeName, static_cast<unsigned>(faceCount), faceCount == 1 ? "" : "s");
    FaceLister lister(options, preparation.kind);
    bool complete = true;
    const std::uint32_t first = options.faceIndexGiven ? options.faceIndex : 0;
    const std::uint32_t last = options.faceIndexGiven ? options.faceIndex : faceCount - 1;
    for (std::uint32_t face = first; face <= last && face >= first; ++face) complete = lister.list(face) && complete;
    return complete ? 0 : 1;
}

}  // namespace tovan
