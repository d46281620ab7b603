// The TrueType font steps of a run: the faces of the file counted, the library set up with
// the tool's memory callbacks, the font registered and its mapping checked (or its Unicode
// map converted to the legacy mapping asked for), the font
// downloaded into the job, and every library failure printed by the name of its error code;
// and the codes the font maps, for the charts that ask.
#pragma once

#include <cstdint>

#include "tovanchart/coverage.h"
#include "tovanchart/fontfile.h"
#include "tovanchart/options.h"
#include "streamwriter/stream.h"
#include "truetype/tovanttlib.h"

namespace tovan {

// The library's AllocCallback and FreeCallback: the standard allocator.
void* clientAlloc(std::uint16_t size);
void clientFree(void* block);

// Prints the line of a library error code on standard output: its name, or the code in
// hexadecimal when it has none. The code is taken as unsigned.
void reportError(int code);

// The line of a library call that failed, then the line of its reason; always false.
bool reportFailure(const char* call);

// The library for the length of a run: terminated when released, if it was initialised.
class TrueTypeLibrary {
public:
    TrueTypeLibrary() = default;
    ~TrueTypeLibrary();
    TrueTypeLibrary(const TrueTypeLibrary&) = delete;
    TrueTypeLibrary& operator=(const TrueTypeLibrary&) = delete;

    // tovanttlib_Initialize with clientAlloc and clientFree; prints why when it fails.
    bool initialize();
    // tovanttlib_Terminate, now, whether or not the library was initialised.
    void terminate();

private:
    bool initialised_ = false;
};

// The faces of the file as the library counts them: 1 for a single font, the count of a
// collection; 0 when they cannot be counted, which is left to the registration, reading the
// same bytes, to report.
std::uint32_t countFontFaces(FontFile& font);

// Initialises the library, registers the face of the font, prints its handle and mapping
// (and, for a file of several faces, which face it is), and checks that the mapping is the
// one asked for; a font whose map is a Unicode one is converted to a legacy mapping asked
// for, with a line saying so, and `fontInfo.mapping` is then that mapping. False after
// printing why.
bool registerTrueTypeFont(TrueTypeLibrary& library, FontFile& font, const Options& options, std::uint32_t faceCount,
                          FontInfo& fontInfo);

// For a range that reaches beyond the BMP: checks that the font's codes there could be read
// (its full-repertoire character map). A font without one is refused unless -s asks only for
// the blocks it maps. False after printing why.
bool checkFullRepertoire(const FontInfo& fontInfo, const Options& options);

// With -v: one line when the font has no vertical forms, so that -v changes nothing in its
// charts. False after printing why the library could not tell.
bool noteVerticalForms(const FontInfo& fontInfo, const Options& options);

// Downloads the fonts the charts will show, plane by plane: the BMP's under the chart font's
// name when the range holds BMP blocks, and each other plane's (planefont.h) when one of its
// blocks is charted (with -s, one that `mapped` says holds a mapped code), each a font header
// with its characters and then the characters of the plane's blocks. False after printing why.
bool downloadTrueTypeFont(Stream* stream, const FontInfo& fontInfo, const Options& options, const MappedCodes* mapped);

// The codes a registered font maps in every plane: how many, and the first and last block
// that holds one.
struct MappedSpan {
    unsigned long codes = 0;
    unsigned firstBlock = 0;  // both 0 when the font maps no code
    unsigned lastBlock = 0;
};

// The span of the codes the font maps, asked of the library plane by plane; false after
// printing why.
bool readMappedSpan(const FontInfo& fontInfo, MappedSpan& span);

// Fills `codes` with the blocks in which the font maps a code, in every plane, and has it
// read each plane's codes from the library when the charts ask: the codes the download sends
// a character for. False after printing why.
bool readMappedCodes(FontInfo& fontInfo, const Options& options, MappedCodes& codes);

}  // namespace tovan
