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

// Downloads the font header with its characters, then the characters of every block the
// charts will show, under the chart font's name. False after printing why.
bool downloadTrueTypeFont(Stream* stream, const FontInfo& fontInfo, const Options& options);

// Fills `codes` with the codes the font maps: those the download sent a character for.
// False after printing why.
bool readMappedCodes(const FontInfo& fontInfo, MappedCodes& codes);

}  // namespace tovan
