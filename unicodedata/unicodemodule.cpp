// The Unicode facts module: the table of unicodefacts.h over ICU's character properties.
#include <unicode/uchar.h>
#include <unicode/uversion.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "unicodedata/unicodefacts.h"

namespace tovan {

namespace {

CharacterKind kindOf(std::uint32_t codePoint) {
    if (codePoint > UCHAR_MAX_VALUE) return CharacterKind::unassigned;
    switch (u_charType(static_cast<UChar32>(codePoint))) {
        case U_UNASSIGNED: return CharacterKind::unassigned;
        case U_NON_SPACING_MARK:
        case U_ENCLOSING_MARK: return CharacterKind::mark;
        case U_SPACE_SEPARATOR:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
        case U_FORMAT_CHAR: return CharacterKind::invisible;
        case U_CONTROL_CHAR: return CharacterKind::control;
        case U_PRIVATE_USE_CHAR: return CharacterKind::privateUse;
        case U_SURROGATE: return CharacterKind::surrogate;
        default: return CharacterKind::graphic;
    }
}

// Copies `text` into the caller's buffer, cut short to fit; returns the length copied.
std::uint32_t copyOut(const std::string& text, char* out, std::uint32_t capacity) {
    if (capacity == 0) return 0;
    const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), capacity - 1));
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
    return length;
}

// A name is made from the code point when it ends in the code point's hexadecimal digits
// after a hyphen (the ideographs of every script that has them), or is a Hangul syllable's.
bool derivedName(std::uint32_t codePoint, const std::string& name) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-%04X", static_cast<unsigned>(codePoint));
    const std::size_t n = std::strlen(suffix);
    if (name.size() > n && name.compare(name.size() - n, n, suffix) == 0) return true;
    return name.rfind("HANGUL SYLLABLE ", 0) == 0;
}

NameText nameOf(std::uint32_t codePoint, char* text, std::uint32_t capacity) {
    if (capacity > 0) text[0] = '\0';
    if (codePoint > UCHAR_MAX_VALUE) return {0, false};
    char buffer[256];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_charName(static_cast<UChar32>(codePoint), U_UNICODE_CHAR_NAME, buffer, sizeof buffer, &status);
    if (U_FAILURE(status) || length <= 0) return {0, false};
    const std::string name(buffer, static_cast<std::size_t>(std::min<int32_t>(length, sizeof buffer - 1)));
    return {copyOut(name, text, capacity), derivedName(codePoint, name)};
}

std::uint32_t blockOf(std::uint32_t codePoint) {
    if (codePoint > UCHAR_MAX_VALUE) return 0;
    const UBlockCode block = ublock_getCode(static_cast<UChar32>(codePoint));
    return block == UBLOCK_NO_BLOCK || block == UBLOCK_INVALID_CODE ? 0 : static_cast<std::uint32_t>(block);
}

// ICU names a block by its long property value name ("Latin_Extended_B", "Greek_And_Coptic");
// the database's block list spells it with spaces, "and" and "for" in lower case, and a
// hyphen before the letter that closes a series of extensions, forms, arrows, symbols or
// private-use areas and in "Latin-1", "Phags-pa" and "Cypro-Minoan" ("Latin Extended-B", "Greek and
// Coptic"; "Linear B" and a CJK "Extension A" keep their space).
std::string databaseSpelling(const char* propertyName) {
    std::string spelled;
    std::string previous;
    const char* at = propertyName;
    while (*at != '\0') {
        const char* end = std::strchr(at, '_');
        std::string word = end != nullptr ? std::string(at, end) : std::string(at);
        at = end != nullptr ? end + 1 : at + word.size();
        const bool first = spelled.empty();
        const bool seriesLetter = word.size() == 1 && word[0] >= 'A' && word[0] <= 'Z' &&
                                  (previous == "Extended" || previous == "Forms" || previous == "Arrows" || previous == "Area" ||
                                   previous == "Symbols");
        const bool joined = seriesLetter || (previous == "Latin" && word == "1") || (previous == "Phags" && word == "Pa") ||
                            (previous == "Cypro" && word == "Minoan");
        if (!first && (word == "And" || word == "For")) word[0] = static_cast<char>(word[0] - 'A' + 'a');
        if (previous == "Phags" && word == "Pa") word = "pa";
        if (!first) spelled += joined ? '-' : ' ';
        spelled += word;
        previous = word;
    }
    return spelled;
}

std::uint32_t blockName(std::uint32_t block, char* text, std::uint32_t capacity) {
    if (capacity > 0) text[0] = '\0';
    if (block == 0 || block >= static_cast<std::uint32_t>(UBLOCK_COUNT)) return 0;
    const char* name = u_getPropertyValueName(UCHAR_BLOCK, static_cast<int32_t>(block), U_LONG_PROPERTY_NAME);
    if (name == nullptr) return 0;
    return copyOut(databaseSpelling(name), text, capacity);
}

// "15.0": the Unicode version of ICU's data.
const char* unicodeVersion() {
    static char text[U_MAX_VERSION_STRING_LENGTH] = {};
    if (text[0] == '\0') {
        UVersionInfo version;
        u_getUnicodeVersion(version);
        std::snprintf(text, sizeof text, "%u.%u", static_cast<unsigned>(version[0]), static_cast<unsigned>(version[1]));
    }
    return text;
}

}  // namespace

}  // namespace tovan

extern "C" [[gnu::visibility("default")]] const tovan::UnicodeFacts* tovanUnicodeFacts() {
    static const tovan::UnicodeFacts facts{tovan::unicodeFactsInterface, tovan::unicodeVersion(), &tovan::kindOf,
                                           &tovan::nameOf, &tovan::blockOf, &tovan::blockName};
    return &facts;
}
