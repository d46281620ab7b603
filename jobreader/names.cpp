// The name tables: one row per named operator and attribute.
#include "jobreader/names.h"

#include <array>
#include <cstdio>
#include <string>
#include <utility>

#include "streamwriter/tokens.h"

namespace tovan {

namespace {

// Turns operator codes, attribute ids and value tags into names for people, and tells how an
// attribute's byte array reads best. Operators and value tags are looked up in 256-entry tables,
// each built once on the first call; attributes are found by scanning a short constant list. Code
// that is not named gives an empty name, so callers can tell it from a named one.
struct NameRow {
    std::uint8_t code;
    std::string_view name;
    ByteArrayReading reading = ByteArrayReading::byContent;
};

// Operators with a role in this system; every other defined operator that a writer
// function writes is named "op" and its code.
constexpr NameRow operatorRoles[] = {
    {0x41, "beginSession"},
    {0x42, "endSession"},
    {0x43, "beginPage"},
    {0x44, "endPage"},
    {0x46, "vendorCommand"},
    {0x4f, "beginFontHeader"},
    {0x50, "writeFontHeaderData"},
    {0x51, "endFontHeader"},
    {0x52, "beginCharacters"},
    {0x53, "writeCharacterData"},
    {0x54, "endCharacters"},
    {0x56, "setVerticalRotation"},
    {0x6b, "setPosition"},
    {0x6f, "selectFont"},
    {0x75, "setPageOrigin"},
    {0x77, "setPageScale"},
    {0x81, "setVerticalSubstitution"},
    {0xa0, "drawBox"},
    {0xa8, "drawText"},
    {0xb9, "writeScanLine"},
};

// Defined operators that no writer function writes.
constexpr std::uint8_t operatorsWithoutFunction[] = {0x4c, 0x82, 0xaa, 0xbf};

// These codes are attribute ids, a separate space from operator codes: 0x42 is "box" here but
// "endSession" above.
constexpr NameRow attributeMeanings[] = {
    {0x2a, "pageOrigin"},
    {0x2b, "pageScale"},
    {0x42, "box"},
    {0x4c, "position"},
    {0x73, "recordCount"},
    {0x89, "resolution"},
    {0x91, "vendorCommand"},
    {0x92, "vendorDataLength"},
    {0xa2, "characterCode"},
    {0xa3, "recordLength"},
    {0xa6, "fontSize"},
    {0xa7, "headerDataLength"},
    {0xa8, "fontName", ByteArrayReading::text},
    {0xaa, "mapping"},
    {0xab, "text", ByteArrayReading::text},
    {0xac, "verticalSubstitution", ByteArrayReading::numbers},
    {0xad, "verticalRotation"},
    {0xaf, "advances", ByteArrayReading::numbers},
    {0xb0, "", ByteArrayReading::numbers},  // the second advance array of the text operators
};

// Indexed by a tag's offset from its shape base, so the order must match ElementType: 0xD3 is 0xD0
// + 3, giving "SInt16XY".
constexpr std::string_view elementNames[] = {"UByte", "UInt16", "UInt32", "SInt16", "SInt32", "Real32"};

struct OperatorNames {
    std::array<std::string, 256> names;
    OperatorNames() {
        for (unsigned code = 0; code < 256; ++code) {
            if (operatorTable[code] == 0) continue;
            char text[8];
            std::snprintf(text, sizeof text, "op%02X", code);
            names[code] = text;
        }
        // Must follow the loop, which has just given these defined codes an "op" name.
        for (const std::uint8_t code : operatorsWithoutFunction) names[code].clear();
        // Role names go in last and replace the generic ones: 0x6F first becomes "op6F", then
        // "selectFont".
        for (const NameRow& row : operatorRoles) names[row.code] = row.name;
    }
};

}  // namespace

std::string_view operatorName(std::uint8_t code) {
    // The returned view points into this static table, so it stays valid after the call; a
    // one-byte code cannot index past 256 entries.
    static const OperatorNames table;
    return table.names[code];
}

std::string_view attributeName(std::uint8_t id) {
    for (const NameRow& row : attributeMeanings) {
        if (row.code == id) return row.name;
    }
    return {};
}

ByteArrayReading byteArrayReading(std::uint8_t id) {
    for (const NameRow& row : attributeMeanings) {
        if (row.code == id) return row.reading;
    }
    return ByteArrayReading::byContent;
}

std::string_view valueTypeName(std::uint8_t tag) {
    struct TypeNames {
        std::array<std::string, 256> names;
        TypeNames() {
            constexpr std::pair<std::uint8_t, std::string_view> shapes[] = {
                {0xC0, ""}, {0xC8, "Array"}, {0xD0, "XY"}, {0xE0, "Box"}};
            for (const auto& [base, suffix] : shapes) {
                for (std::uint8_t t = 0; t < 6; ++t) names[base + t] = std::string(elementNames[t]) + std::string(suffix);
            }
            // Lies outside the loop's 0xC0 to 0xC5, and its suffix keeps it distinct from 0xC8,
            // "UByteArray".
            names[0xC7] = "UByteArrayC7";
        }
    };
    static const TypeNames table;
    return table.names[tag];
}

}  // namespace tovan
