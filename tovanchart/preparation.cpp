// The preparation steps of a run with a font file, and the lines that say why one stops.
#include "tovanchart/preparation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "otfconvert/metricsfile.h"
#include "sfnt/directory.h"
#include "tovanchart/instance.h"
#include "tovanchart/truetypefont.h"
#ifdef TOVAN_CONVERTS_POSTSCRIPT
#include "tovanchart/preparer.h"
#endif
#ifdef TOVAN_READS_GZIP
#include <zlib.h>
#endif

namespace tovan {

namespace {

// True when a file the run reads (`read`, as stat describes it) and the job's file are one
// and the same, however they were named; for standard output, whatever the shell
// redirected it onto (`>> font.ttf` included).
bool isJobFile(const struct stat& read, const char* outputName, int jobDescriptor) {
    struct stat outputStat {};
    const int outputFound = jobDescriptor >= 0 ? fstat(jobDescriptor, &outputStat) : stat(outputName, &outputStat);
    return outputFound == 0 && read.st_dev == outputStat.st_dev && read.st_ino == outputStat.st_ino;
}

// Creating the output would truncate a file the run is about to read.
bool refuseOverwriting(const Options& options, const char* what, const char* file) {
    std::fprintf(stderr, "client: %s is the %s %s; it would be overwritten\n", options.outputName, what, file);
    return false;
}

// A refusal of the file for what it holds: one line on the standard error stream.
bool refuse(const Options& options, const char* why) {
    std::fprintf(stderr, "client: %s: %s\n", options.trueTypeName, why);
    return false;
}


}  // namespace

// Up to `count` bytes of the font from `at` (fewer at its end), for the bounded reader.
ByteView fontBytes(FontFile& font, std::uint64_t at, std::size_t count, std::vector<std::uint8_t>& bytes) {
    bytes.resize(count);
    bytes.resize(font.copy(at, count, bytes.data()));
    return ByteView(bytes);
}

// The table directory of face `faceIndex` (of a collection, or the font itself), read into `bytes`.
std::optional<TableDirectory> faceDirectory(FontFile& font, bool collection, std::uint32_t faceIndex,
                                            std::vector<std::uint8_t>& bytes) {
    std::uint64_t at = 0;
    if (collection) {
        const ByteView offset = fontBytes(font, faceOffsetAt(faceIndex), faceOffsetBytes, bytes);
        if (!offset.u32(0)) return std::nullopt;
        at = *offset.u32(0);
    }
    const auto offsetTable = readOffsetTable(fontBytes(font, at, offsetTableBytes, bytes));
    if (!offsetTable) return std::nullopt;
    return TableDirectory::read(fontBytes(font, at, offsetTable->directoryBytes(), bytes));
}

std::optional<TableDirectory> registeredFaceDirectory(FontFile& font, const Options& options,
                                                      const FontPreparation& preparation, std::vector<std::uint8_t>& bytes) {
    if (font.converted()) return faceDirectory(font, false, 0, bytes);
    const bool collection = preparation.kind == FontFileKind::collection;
    return faceDirectory(font, collection, collection ? options.faceIndex : 0, bytes);
}

namespace {

#ifdef TOVAN_READS_GZIP
// The kind of what a gzip-compressed font holds, told from its first bytes once unpacked:
// empty when they cannot be unpacked.
FontFileKind compressedKind(FontFile& font) {
    std::uint8_t start[fontFileKindBytes];
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return FontFileKind::empty;
    stream.next_out = start;
    stream.avail_out = sizeof start;
    std::vector<std::uint8_t> bytes;
    std::uint64_t at = 0;
    int status = Z_OK;
    // A few kilobytes of the file give the first bytes of all but a hostile stream; at most 1 MB is read.
    constexpr std::size_t chunk = 4096;
    while (status == Z_OK && stream.avail_out > 0 && at < (std::uint64_t{1} << 20)) {
        const ByteView read = fontBytes(font, at, chunk, bytes);
        if (read.size() == 0) break;
        at += read.size();
        stream.next_in = bytes.data();
        stream.avail_in = static_cast<uInt>(bytes.size());
        status = inflate(&stream, Z_SYNC_FLUSH);
    }
    const std::size_t unpacked = sizeof start - stream.avail_out;
    inflateEnd(&stream);
    return fontFileKindOf(ByteView(std::span<const std::uint8_t>(start, unpacked)));
}
#endif

bool reportMissingFace(const Options& options, std::uint32_t faceCount) {
    std::fprintf(stderr, "client: %s holds %u face%s; there is no face %u\n", options.trueTypeName,
                static_cast<unsigned>(faceCount), faceCount == 1 ? "" : "s", static_cast<unsigned>(options.faceIndex));
    return false;
}

// A strike asked for (-b) of a font that has none.
bool checkStrikeOption(const Options& options, const FontPreparation& preparation) {
    if (!options.strikeGiven || preparation.outlines == FaceOutlines::bitmapsOnly) return true;
    std::fprintf(stderr, "client: %s is not a bitmap font; -b needs one\n", options.trueTypeName);
    return false;
}

bool refuseStatic(const Options& options) {
    std::fprintf(stderr, "client: %s is not a variable font; -n needs one\n", options.trueTypeName);
    return false;
}

#ifdef TOVAN_CONVERTS_POSTSCRIPT
// The line of a conversion's failure: the font file, the face a listing names, the glyph
// refused for the errors that name one, and the reason with the detail the failure carries
// (the encoding, or the strikes there are).
bool reportPreparerFailure(const FontPreparer& preparer, const Options& options, const ConversionFailure& failure,
                           std::optional<std::uint32_t> listedFace = std::nullopt) {
    std::string text = preparer.errorText(failure.error);
    if (failure.detail[0] != '\0') text += std::string(" ") + std::string(failure.detail, strnlen(failure.detail, sizeof failure.detail));
    std::string subject = options.trueTypeName;
    if (listedFace) subject += " face " + std::to_string(*listedFace) + ":";
    if (preparer.errorNamesGlyph(failure.error)) {
        std::printf("client: %s%s glyph %u %s\n", subject.c_str(), listedFace ? "" : ":", static_cast<unsigned>(failure.glyph),
                    text.c_str());
    } else {
        std::printf("client: %s %s\n", subject.c_str(), text.c_str());
    }
    return false;
}

// The face's design space, as the converter reads it.
bool readDesignSpace(const FontPreparer& preparer, const Options& options, DesignSpace& space, ConversionFailure& failure) {
    DesignSpaceRecord record{};
    if (!preparer.readDesignSpace(options.trueTypeName, options.faceIndex, &record, &failure)) return false;
    space.axes.assign(record.axes, record.axes + record.axisCount);
    for (std::uint32_t i = 0; i < record.instanceCount; ++i) {
        const double* coordinates = record.coordinates + std::size_t{i} * record.axisCount;
        space.instances.push_back({record.names[i], std::vector<double>(coordinates, coordinates + record.axisCount)});
    }
    preparer.releaseDesignSpace(&record);
    return true;
}

// The note of a variable font charted without -n: its default outlines go, and -n would
// choose others. A font FreeType cannot read is the registration's to refuse, as it always was.
void noteVariableFont(const FontPreparer& preparer, const Options& options) {
    DesignSpace space;
    ConversionFailure failure;
    if (readDesignSpace(preparer, options, space, failure) && !space.axes.empty()) {
        std::printf("%s: variable font, %u named instances; -n selects one\n", options.trueTypeName,
                    static_cast<unsigned>(space.instances.size()));
    }
}

#endif

void reportConversion(const Options& options, const PreparedFont& prepared) {
    std::printf("%s: PostScript outlines converted for download, %u glyphs\n", options.trueTypeName,
                static_cast<unsigned>(prepared.glyphCount));
}

#ifndef TOVAN_CONVERTS_POSTSCRIPT
// In a build without FreeType: the line that names what the font needs.
bool refuseWithoutConverter(const Options& options, const char* what) {
    std::printf("client: %s %s needs FreeType (Debian package libfreetype-dev)\n", options.trueTypeName, what);
    return false;
}
#endif

}  // namespace

bool listsVariations(FontFile& font, std::uint32_t faceIndex) {
    std::vector<std::uint8_t> bytes;
    const FontFileKind kind = fontFileKindOf(fontBytes(font, 0, fontFileKindBytes, bytes));
    const bool collection = kind == FontFileKind::collection;
    if (!collection && kind != FontFileKind::sfnt) return false;
    const auto directory = faceDirectory(font, collection, faceIndex, bytes);
    return directory && directory->find(tableTag("fvar")).has_value();
}

bool openFontFile(const Options& options, int jobDescriptor, std::optional<FontFile>& font) {
    // A directory opens but reads as nothing, and a named pipe would hold the run until a
    // writer came: both are told apart before the file is opened.
    struct stat status {};
    if (stat(options.trueTypeName, &status) == 0) {
        if (S_ISDIR(status.st_mode)) return refuse(options, "a directory, not a font file");
        if (S_ISFIFO(status.st_mode)) return refuse(options, "a named pipe, not a font file");
    }
    std::FILE* file = std::fopen(options.trueTypeName, "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "client: Unable to open %s for reading\n", options.trueTypeName);
        return false;
    }
    font.emplace(file);
    // A listing writes no job, and so has no file to overwrite.
    if (options.listFaces) return true;
    if (fstat(fileno(file), &status) == 0 && isJobFile(status, options.outputName, jobDescriptor)) {
        return refuseOverwriting(options, "font file", options.trueTypeName);
    }
    return true;
}

bool protectMetricsFile(const Options& options, int jobDescriptor, const FontPreparation& preparation) {
    if (preparation.kind != FontFileKind::type1) return true;
    const std::string metrics = afmFileBeside(options.trueTypeName);
    struct stat status {};
    if (!metrics.empty() && stat(metrics.c_str(), &status) == 0 && isJobFile(status, options.outputName, jobDescriptor)) {
        return refuseOverwriting(options, "metrics file", metrics.c_str());
    }
    return true;
}

bool recogniseFontFile(FontFile& font, const Options& options, FontPreparation& preparation) {
    std::vector<std::uint8_t> bytes;
    preparation.kind = fontFileKindOf(fontBytes(font, 0, fontFileKindBytes, bytes));
    switch (preparation.kind) {
        case FontFileKind::empty: return refuse(options, "an empty file, not a font file");
        case FontFileKind::unknown: return refuse(options, "not a font file");
        case FontFileKind::gzip: break;
        default: return true;
    }
#ifdef TOVAN_READS_GZIP
    preparation.kind = compressedKind(font);
    preparation.compressed = true;
    if (isBitmapFontFile(preparation.kind)) return true;
    if (preparation.kind == FontFileKind::empty || preparation.kind == FontFileKind::unknown) {
        return refuse(options, "a gzip-compressed file, not a font file");
    }
    return refuse(options, "a gzip-compressed font; only bitmap fonts (PCF, BDF) are read compressed, uncompress it");
#else
    return refuse(options, "a gzip-compressed file; looking into it needs zlib (Debian package zlib1g-dev)");
#endif
}

bool checkFontFace(FontFile& font, const Options& options, FontPreparation& preparation) {
    std::vector<std::uint8_t> bytes;
    switch (preparation.kind) {
        case FontFileKind::type1:
        case FontFileKind::pcf:
        case FontFileKind::bdf: preparation.faceCount = 1; break;
        case FontFileKind::woff:
        case FontFileKind::woff2:
            // The faces of a web collection are counted when it is unpacked.
            preparation.faceCount = webFontFlavor(fontBytes(font, 0, fontFileKindBytes, bytes)) == collectionTag ? 0 : 1;
            break;
        default: preparation.faceCount = countFontFaces(font); break;
    }
    if (preparation.faceCount == 0 || options.faceIndex < preparation.faceCount) return true;
    return reportMissingFace(options, preparation.faceCount);
}

bool prepareVariableFont(FontFile& font, const Options& options, FontPreparation& preparation) {
    // Only a face whose directory lists fvar is asked about through FreeType; a web font,
    // whose directory is compressed, only when -n asks for an instance.
    const bool variable = isWebFont(preparation.kind) ? options.instance != nullptr : listsVariations(font, options.faceIndex);
    if (options.instance == nullptr && !variable) return true;
    std::optional<InstanceChoice> choice;
    if (options.instance != nullptr) {
        choice = parseInstanceChoice(options.instance);
        if (!choice) {
            std::fprintf(stderr, "client: Option -n needs tag=value pairs apart by commas, as wght=650,wdth=80; not '%s'\n",
                         options.instance);
            return false;
        }
        if (!variable) return refuseStatic(options);
    }
#ifdef TOVAN_CONVERTS_POSTSCRIPT
    const FontPreparer* preparer = loadFontPreparer(options.trueTypeName);
    if (preparer == nullptr) return false;
    if (!choice) {
        noteVariableFont(*preparer, options);
        return true;
    }
    DesignSpace space;
    ConversionFailure failure;
    if (!readDesignSpace(*preparer, options, space, failure)) return reportPreparerFailure(*preparer, options, failure);
    if (space.axes.empty()) return refuseStatic(options);
    InstanceRequest request;
    std::string label;
    if (!choosePoint(space, *choice, options, request, label)) return false;
    if (choice->kind == InstanceChoice::Kind::number && request.namedInstance == 0) return true;  // the default outlines

    PreparedFont prepared{};
    if (!preparer->makeInstance(options.trueTypeName, options.faceIndex, request.namedInstance, request.coordinates.data(),
                                static_cast<std::uint32_t>(request.coordinates.size()), &prepared, &failure)) {
        return reportPreparerFailure(*preparer, options, failure);
    }
    font.serve(prepared.bytes, prepared.size);
    std::printf("%s: instance %s of %u, converted for download, %u glyphs\n", options.trueTypeName, label.c_str(),
                static_cast<unsigned>(space.instances.size()), static_cast<unsigned>(prepared.glyphCount));
    return true;
#else
    if (!choice) return true;  // the default outlines, as they stand in the file
    return refuseWithoutConverter(options, "is a variable font; making its instance");
#endif
}

bool runConversion(FontFile& font, const Options& options, Conversion conversion, std::uint32_t face,
                   std::optional<std::uint32_t> listedFace, PreparedFont& prepared) {
    prepared = PreparedFont{};
#ifdef TOVAN_CONVERTS_POSTSCRIPT
    const FontPreparer* preparer = loadFontPreparer(options.trueTypeName);
    if (preparer == nullptr) return false;
    ConversionFailure failure;
    const char* path = options.trueTypeName;
    bool made = false;
    switch (conversion) {
        case Conversion::postScript: made = preparer->convertPostScript(path, face, &prepared, &failure); break;
        case Conversion::type1: made = preparer->convertType1(path, face, &prepared, &failure); break;
        case Conversion::webFont: made = preparer->unpackWebFont(path, face, &prepared, &failure); break;
        case Conversion::bitmaps: made = preparer->convertBitmaps(path, face, options.strikePixels, &prepared, &failure); break;
    }
    if (!made) {
        if (failure.error == ConversionError::noFace && !listedFace) return reportMissingFace(options, failure.faces);
        return reportPreparerFailure(*preparer, options, failure, listedFace);
    }
    font.serve(prepared.bytes, prepared.size);
    return true;
#else
    (void)font, (void)face, (void)listedFace;
    switch (conversion) {
        case Conversion::postScript: return refuseWithoutConverter(options, "has PostScript outlines; converting them");
        case Conversion::type1: return refuseWithoutConverter(options, "is a Type 1 font; converting it");
        case Conversion::webFont: return refuseWithoutConverter(options, "is a web font; unpacking it");
        case Conversion::bitmaps: return refuseWithoutConverter(options, "is a bitmap font; making outlines of it");
    }
    return false;
#endif
}

bool unpackWebFont(FontFile& font, const Options& options, FontPreparation& preparation) {
    if (!isWebFont(preparation.kind) || font.converted()) return true;
    PreparedFont prepared;
    if (!runConversion(font, options, Conversion::webFont, options.faceIndex, std::nullopt, prepared)) return false;
    std::printf("%s: web font unpacked for download\n", options.trueTypeName);
    if (prepared.outlinesConverted) reportConversion(options, prepared);
#ifdef TOVAN_CONVERTS_POSTSCRIPT
    // Only now does the font's own directory show whether it is a variable font.
    if (options.instance == nullptr && listsVariations(font, 0)) {
        if (const FontPreparer* preparer = loadFontPreparer(options.trueTypeName)) noteVariableFont(*preparer, options);
    }
#endif
    return true;
}

bool checkFaceOutlines(FontFile& font, const Options& options, FontPreparation& preparation) {
    if (preparation.kind == FontFileKind::type1) preparation.outlines = FaceOutlines::postScript;
    if (isBitmapFontFile(preparation.kind)) preparation.outlines = FaceOutlines::bitmapsOnly;
    if (preparation.kind == FontFileKind::type1 || isBitmapFontFile(preparation.kind)) return checkStrikeOption(options, preparation);
    // An unpacked web font is a single font of its own.
    const bool collection = preparation.kind == FontFileKind::collection && !font.converted();
    std::vector<std::uint8_t> bytes;
    const auto directory = faceDirectory(font, collection, collection ? options.faceIndex : 0, bytes);
    // A directory that cannot be read is left to the registration, which reads it again and says why.
    preparation.outlines = directory ? faceOutlinesOf(*directory) : FaceOutlines::trueType;
    switch (preparation.outlines) {
        case FaceOutlines::colourBitmapsOnly:
            return refuse(options, "a colour bitmap font, whose images have no outlines to download");
        case FaceOutlines::none: return refuse(options, "a font with no outlines to download");
        default: return checkStrikeOption(options, preparation);
    }
}

bool convertOutlines(FontFile& font, const Options& options, FontPreparation& preparation) {
    if (preparation.outlines != FaceOutlines::postScript || font.converted()) return true;
    const Conversion conversion = preparation.kind == FontFileKind::type1 ? Conversion::type1 : Conversion::postScript;
    PreparedFont prepared;
    if (!runConversion(font, options, conversion, options.faceIndex, std::nullopt, prepared)) return false;
    reportConversion(options, prepared);
    return true;
}

bool convertBitmaps(FontFile& font, const Options& options, FontPreparation& preparation) {
    if (preparation.outlines != FaceOutlines::bitmapsOnly || font.converted()) return true;
    PreparedFont prepared;
    if (!runConversion(font, options, Conversion::bitmaps, options.faceIndex, std::nullopt, prepared)) return false;
    std::printf("%s: bitmap font of %u x %u pixels converted to outlines for download, %u glyphs\n", options.trueTypeName,
                static_cast<unsigned>(prepared.strikeWidth), static_cast<unsigned>(prepared.strikeHeight),
                static_cast<unsigned>(prepared.glyphCount));
    return true;
}

bool prepareFont(const Options& options, int jobDescriptor, std::optional<FontFile>& font, FontPreparation& preparation) {
    return openFontFile(options, jobDescriptor, font) && recogniseFontFile(*font, options, preparation) &&
           protectMetricsFile(options, jobDescriptor, preparation) && checkFontFace(*font, options, preparation) &&
           prepareVariableFont(*font, options, preparation) && unpackWebFont(*font, options, preparation) &&
           checkFaceOutlines(*font, options, preparation) && convertOutlines(*font, options, preparation) &&
           convertBitmaps(*font, options, preparation);
}

}  // namespace tovan
