// Resident font names read as a style, and the installed font fontconfig matches to it.
#include "tovanview/residentfonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <span>
#include <vector>

namespace tovan {

namespace {

// Families of printer fonts that call for a kind of installed font, and the generic family
// that gives one where the family's own match is not of that kind.
struct ResidentFamily {
    std::string_view name;
    std::string_view generic;
    bool monospaced;
};
constexpr ResidentFamily residentFamilies[] = {
    {"Courier", "monospace", true},
};

constexpr std::string_view boldSuffix = "Bd";

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
}

// Only printable ASCII goes to fontconfig as a family name.
bool printable(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= 0x20 && c < 0x7F; });
}

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// The installed font fontconfig matches best to the families in order (empty ones left out),
// with the weight of the style, upright, scalable, and monospaced when asked; null when it
// finds none.
Pattern bestMatch(std::span<const std::string> families, bool bold, bool monospaced) {
    const Pattern pattern(FcPatternCreate());
    if (!pattern) return nullptr;
    for (const std::string& family : families) {
        if (!family.empty()) FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    }
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    if (monospaced) FcPatternAddInteger(pattern.get(), FC_SPACING, FC_MONO);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return nullptr;
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    return Pattern(FcFontMatch(nullptr, pattern.get(), &result));
}

// Whether a matched font draws the style: a bold face exactly when bold is asked, and
// monospaced when that is asked. A regular face that fontconfig offers to embolden counts as
// regular: its weight then reads bold, but its outlines are drawn as the file has them.
bool fits(const FcPattern* match, const ResidentStyle& style) {
    int weight = FC_WEIGHT_REGULAR;
    int spacing = FC_PROPORTIONAL;
    FcBool emboldened = FcFalse;
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SPACING, 0, &spacing);
    FcPatternGetBool(match, FC_EMBOLDEN, 0, &emboldened);
    const bool bold = weight >= FC_WEIGHT_BOLD && !emboldened;
    return bold == style.bold && (!style.monospaced || spacing == FC_MONO);
}

// The family names of a pattern, in its order.
std::vector<std::string> familiesOf(const FcPattern* pattern) {
    std::vector<std::string> families;
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
        families.emplace_back(reinterpret_cast<const char*>(family));
    }
    return families;
}

// The families fontconfig's rules put in a pattern that names `family`, or none.
std::vector<std::string> substitutedFamilies(const std::string* family) {
    const Pattern pattern(FcPatternCreate());
    if (!pattern) return {};
    if (family != nullptr) FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family->c_str()));
    if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return {};
    FcDefaultSubstitute(pattern.get());
    return familiesOf(pattern.get());
}

// Family names as fontconfig compares them: blanks left out, letters in either case.
bool sameFamily(std::string_view a, std::string_view b) {
    const auto letters = [](std::string_view name) {
        std::string kept;
        for (const char c : name) {
            if (c != ' ') kept += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return kept;
    };
    return letters(a) == letters(b);
}

// Whether the matched font stands in for `family`: one of its family names is that family, or
// is one that fontconfig's rules add for that family and not for a pattern naming none (its
// defaults, which any name it does not know ends in).
bool standsIn(const FcPattern* match, const std::string& family) {
    if (family.empty()) return false;
    const std::vector<std::string> given = substitutedFamilies(&family);
    const std::vector<std::string> defaults = substitutedFamilies(nullptr);
    const auto in = [](const std::vector<std::string>& families, const std::string& name) {
        return std::ranges::any_of(families, [&](const std::string& f) { return sameFamily(f, name); });
    };
    return std::ranges::any_of(familiesOf(match), [&](const std::string& name) {
        return sameFamily(name, family) || (in(given, name) && !in(defaults, name));
    });
}

}  // namespace

ResidentStyle residentStyleOf(std::string_view name) {
    ResidentStyle style;
    std::string_view family = trimmed(name);
    if (family.ends_with(boldSuffix)) {
        style.bold = true;
        family = trimmed(family.substr(0, family.size() - boldSuffix.size()));
    }
    if (printable(family)) style.family = family;
    const auto known = std::ranges::find_if(residentFamilies, [&](const ResidentFamily& f) { return family == f.name; });
    if (known != std::end(residentFamilies)) {
        style.generic = known->generic;
        style.monospaced = known->monospaced;
    }
    return style;
}

bool findInstalledFont(const ResidentStyle& style, InstalledFont& font) {
    // The family alone first: a monospaced font asked for here would be matched to a spacing
    // the font does not have, which the match then reports as its own. Where that match does
    // not fit, the family and its generic kind together, monospaced when the family is.
    Pattern match;
    if (!style.family.empty()) {
        match = bestMatch(std::span(&style.family, 1), style.bold, false);
        if (match && !fits(match.get(), style)) match.reset();
    }
    const std::string families[] = {style.family, style.generic};
    if (!match) match = bestMatch(families, style.bold, style.monospaced);
    FcChar8* file = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr) return false;
    int index = 0;
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    font.path = reinterpret_cast<const char*>(file);
    font.index = index;
    FcChar8* name = nullptr;
    if (FcPatternGetString(match.get(), FC_FULLNAME, 0, &name) == FcResultMatch && name != nullptr) {
        font.name = reinterpret_cast<const char*>(name);
    } else if (FcPatternGetString(match.get(), FC_FAMILY, 0, &name) == FcResultMatch && name != nullptr) {
        font.name = reinterpret_cast<const char*>(name);
    } else {
        font.name = font.path;
    }
    font.standsIn = standsIn(match.get(), style.family);
    return true;
}

}  // namespace tovan

// Under the leak checker: loading fontconfig's configuration (on its first use) leaves a few
// small blocks that fontconfig never frees. They are fontconfig's own and allocated once, so
// the leak checker is told to pass over blocks that fontconfig allocated; without frame
// pointers in fontconfig the allocation's stack ends there, so the library is all it can name.
#if defined(__SANITIZE_ADDRESS__)
#define TOVAN_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVAN_LEAK_CHECKED 1
#endif
#endif
#ifdef TOVAN_LEAK_CHECKED
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
