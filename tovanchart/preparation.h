// The font's way from its file to the TrueType font the library registers, taken before the
// output is created or standard output is touched, so that a font the tool cannot chart
// leaves an earlier job as it was: the file opened, its kind recognised from its bytes, the
// metrics file of a Type 1 font kept off the output, the face asked for checked, the
// instance of a variable font made (-n), a web font unpacked, the face's outlines checked,
// PostScript outlines (of an OpenType font or a Type 1 font) converted, and a bitmap font's
// pixels made outlines. Each step prints why it stops.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "otfconvert/preparermodule.h"
#include "sfnt/bytes.h"
#include "sfnt/directory.h"
#include "sfnt/filekind.h"
#include "tovanchart/fontfile.h"
#include "tovanchart/options.h"

namespace tovan {

// What the steps found out about the font.
struct FontPreparation {
    FontFileKind kind = FontFileKind::unknown;
    FaceOutlines outlines = FaceOutlines::none;
    std::uint32_t faceCount = 0;  // 0 when it could not be told
    bool compressed = false;      // gzip-compressed; `kind` is that of what it holds
};

// Runs every step on the font file of `options`; `jobDescriptor` is the descriptor the
// job will be written to when it is standard output, -1 otherwise (the font must not be the
// job's own file). On success `font` serves the font to register: the file itself, or the
// TrueType font made from it. False after printing why.
bool prepareFont(const Options& options, int jobDescriptor, std::optional<FontFile>& font, FontPreparation& preparation);

// Up to `count` bytes of the font from `at` (fewer at its end) into `bytes`, for the bounded reader.
ByteView fontBytes(FontFile& font, std::uint64_t at, std::size_t count, std::vector<std::uint8_t>& bytes);

// The table directory of face `faceIndex` (of a collection, or the font itself), read into
// `bytes`, which it views.
std::optional<TableDirectory> faceDirectory(FontFile& font, bool collection, std::uint32_t faceIndex,
                                            std::vector<std::uint8_t>& bytes);

// The table directory of the face the library registers: the font made from the file, or
// face -i of the file itself (read into `bytes`, which it views).
std::optional<TableDirectory> registeredFaceDirectory(FontFile& font, const Options& options,
                                                      const FontPreparation& preparation, std::vector<std::uint8_t>& bytes);

// True when face `faceIndex` of an sfnt file or collection lists fvar in its own directory:
// the one sign of a variable font that needs no FreeType.
bool listsVariations(FontFile& font, std::uint32_t faceIndex);

// What the font converter makes of a face before the library can register it.
enum class Conversion {
    postScript,  // an sfnt face's PostScript outlines converted
    type1,       // a Type 1 font converted
    webFont,     // a web font unpacked (and its PostScript outlines converted)
    bitmaps,     // a bitmap font's strike (-b, or the largest) made outlines
};

// Runs `conversion` on face `face` of the font file of `options` and has `font` serve the
// TrueType font it made, which `prepared` describes. False after printing why, in the run's
// words; the line of a listing names the face it lists (`listedFace`) as well. In a build
// without the converter, always false, after the line that says what the font needs.
bool runConversion(FontFile& font, const Options& options, Conversion conversion, std::uint32_t face,
                   std::optional<std::uint32_t> listedFace, PreparedFont& prepared);

// The steps one by one, in their order (prepareFont runs them). openFontFile serves the
// listing (-l) as well, which opens the file the same way but writes no job to guard.
bool openFontFile(const Options& options, int jobDescriptor, std::optional<FontFile>& font);
bool recogniseFontFile(FontFile& font, const Options& options, FontPreparation& preparation);
bool protectMetricsFile(const Options& options, int jobDescriptor, const FontPreparation& preparation);
bool checkFontFace(FontFile& font, const Options& options, FontPreparation& preparation);
bool prepareVariableFont(FontFile& font, const Options& options, FontPreparation& preparation);
bool unpackWebFont(FontFile& font, const Options& options, FontPreparation& preparation);
bool checkFaceOutlines(FontFile& font, const Options& options, FontPreparation& preparation);
bool convertOutlines(FontFile& font, const Options& options, FontPreparation& preparation);
bool convertBitmaps(FontFile& font, const Options& options, FontPreparation& preparation);

}  // namespace tovan
