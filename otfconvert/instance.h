// Static instances of variable fonts: the design space a variable face offers (its axes and
// named instances), and a TrueType font in memory made of the face at one point of it.
// FreeType varies the outlines (gvar or CFF2 blends), the advances (HVAR and VVAR, or the
// phantom points) and the metrics MVAR moves; each glyph then goes through the same walk as
// a conversion: quadratic outlines as they come, cubic ones approximated, every point and
// advance rounded once. The tables of the variations are left out, the metrics tables,
// loca, glyf and maxp written anew, and head, hhea, vhea, OS/2 and post brought to the
// instance; every other table goes over byte for byte.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "otfconvert/otfconvert.h"

namespace tovan {

struct VariationAxis {
    std::uint32_t tag = 0;
    double minimum = 0;
    double defaultValue = 0;
    double maximum = 0;
};

struct NamedInstance {
    std::string name;                 // its subfamily name in UTF-8, as the font spells it; empty when it has none
    std::vector<double> coordinates;  // one for each axis
};

struct DesignSpace {
    std::vector<VariationAxis> axes;  // none when the face is not variable
    std::vector<NamedInstance> instances;
};

// Reads the design space of face `faceIndex` of the font file at `path`, or of the font
// held in `bytes`. A face that is no variable font gives an empty design space.
bool readDesignSpaceFile(const char* path, std::uint32_t faceIndex, DesignSpace& space, ConversionFailure& failure);
bool readDesignSpaceBytes(std::span<const std::uint8_t> bytes, std::uint32_t faceIndex, DesignSpace& space,
                          ConversionFailure& failure);

// The point of the design space an instance is made at: named instance `namedInstance`
// (counted from 1, in the font's order), or, when that is 0, `coordinates` (one for each
// axis, in the axes' own units).
struct InstanceRequest {
    std::uint32_t namedInstance = 0;
    std::vector<double> coordinates;
};

// Makes the static TrueType font of face `faceIndex` at the point `request` names. Refuses
// a face that is no variable font, and a named instance or coordinates it does not have.
bool instanceFontFile(const char* path, std::uint32_t faceIndex, const InstanceRequest& request, ConvertedFont& font,
                      ConversionFailure& failure);
bool instanceFontBytes(std::span<const std::uint8_t> bytes, std::uint32_t faceIndex, const InstanceRequest& request,
                       ConvertedFont& font, ConversionFailure& failure);

}  // namespace tovan
