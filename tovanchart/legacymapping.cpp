// The legacy mappings' character sets through the C library's iconv, and the character map
// of a Unicode font converted to one of them.
#include "tovanchart/legacymapping.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "truetype/tovanttlib.h"

namespace tovan {

namespace {

std::uint16_t bmpCharacter(std::uint32_t character) {
    return character <= 0xFFFF ? static_cast<std::uint16_t>(character) : 0;
}

// An iconv descriptor from a character set to big-endian UCS-4, closed when it goes.
class Converter {
public:
    explicit Converter(const char* characterSet) : descriptor_(iconv_open("UCS-4BE", characterSet)) {}
    ~Converter() {
        if (ready()) iconv_close(descriptor_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ready() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }

    enum class Outcome { character, incomplete, none };
    // Converts the bytes as one code: a character when they all make exactly one character.
    Outcome convert(const std::uint8_t* bytes, std::size_t count, std::uint32_t& character) {
        std::uint8_t out[8];
        std::size_t used = 0;
        std::size_t made = 0;
        const std::size_t result = run(bytes, count, out, sizeof out, used, made);
        if (result == static_cast<std::size_t>(-1)) return errno == EINVAL ? Outcome::incomplete : Outcome::none;
        if (used != count || made != 4) return Outcome::none;
        character = ucs4(out);
        return Outcome::character;
    }

    // Converts the 256 pairs of lead byte `lead` into `characters`, many pairs in one call:
    // a call stops at a pair the set does not define, which stands for no character, and
    // the next call starts after it. False when some pair did not make exactly one
    // character of its two bytes (the pairs must then be converted one by one).
    bool convertPairs(unsigned lead, CodeCharacters& characters) {
        std::array<std::uint8_t, 512> pairs;
        for (unsigned trail = 0; trail < 256; ++trail) {
            pairs[2 * trail] = static_cast<std::uint8_t>(lead);
            pairs[2 * trail + 1] = static_cast<std::uint8_t>(trail);
        }
        std::array<std::uint8_t, 1024> out;
        for (std::size_t at = 0; at < pairs.size();) {
            std::size_t used = 0;
            std::size_t made = 0;
            const std::size_t result = run(pairs.data() + at, pairs.size() - at, out.data(), out.size(), used, made);
            if (used != made / 4 * 2 || made % 4 != 0) return false;
            for (std::size_t i = 0; i < made / 4; ++i) {
                characters[lead << 8 | (at / 2 + i)] = bmpCharacter(ucs4(out.data() + 4 * i));
            }
            at += used;
            if (result == static_cast<std::size_t>(-1)) {
                if (errno != EILSEQ && errno != EINVAL) return false;
                at += 2;  // the pair the set does not define
            }
        }
        return true;
    }

private:
    static std::uint32_t ucs4(const std::uint8_t* bytes) {
        return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
    }

    // One iconv call from a fresh state: how many bytes it used and how many it made.
    std::size_t run(const std::uint8_t* bytes, std::size_t count, std::uint8_t* out, std::size_t room,
                    std::size_t& used, std::size_t& made) {
        iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes));
        std::size_t inLeft = count;
        char* outAt = reinterpret_cast<char*>(out);
        std::size_t outLeft = room;
        const std::size_t result = iconv(descriptor_, &in, &inLeft, &outAt, &outLeft);
        used = count - inLeft;
        made = room - outLeft;
        return result;
    }

    iconv_t descriptor_;
};

}  // namespace

const LegacyMapping* findLegacyMapping(std::uint16_t number) {
    const auto row = std::ranges::find(legacyMappings, number, &LegacyMapping::number);
    return row != std::end(legacyMappings) ? &*row : nullptr;
}

std::string legacyMappingList() {
    std::string list;
    for (const LegacyMapping& mapping : legacyMappings) {
        if (!list.empty()) list += ", ";
        list += std::to_string(mapping.number) + " (" + mapping.name + ")";
    }
    return list;
}

bool charactersOf(const LegacyMapping& mapping, CodeCharacters& characters) {
    Converter converter(mapping.characterSet);
    if (!converter.ready()) return false;
    characters.fill(0);
    // A byte that is only the start of a character is a lead byte: its block holds the
    // codes of its pairs. Any other byte's block holds no code.
    for (unsigned lead = 0; lead < 0x100; ++lead) {
        const std::uint8_t single[] = {static_cast<std::uint8_t>(lead)};
        std::uint32_t character = 0;
        const auto outcome = converter.convert(single, 1, character);
        if (outcome == Converter::Outcome::character) characters[lead] = bmpCharacter(character);
        if (outcome != Converter::Outcome::incomplete || converter.convertPairs(lead, characters)) continue;
        std::fill_n(characters.begin() + (lead << 8), 0x100, std::uint16_t{0});
        for (unsigned trail = 0; trail < 0x100; ++trail) {
            const std::uint8_t pair[] = {static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail)};
            if (converter.convert(pair, 2, character) == Converter::Outcome::character) {
                characters[lead << 8 | trail] = bmpCharacter(character);
            }
        }
    }
    return true;
}

std::vector<CodeGlyph> mappingGlyphs(const CodeCharacters& characters, std::span<const std::uint16_t> unicodeGlyphs) {
    std::vector<CodeGlyph> codes;
    for (std::uint32_t code = 0; code < 0xFFFF; ++code) {
        const std::uint16_t character = characters[code];
        // Code 0 stands for character 0 only as a single byte.
        if (character == 0 && code != 0) continue;
        const std::uint16_t glyph = character < unicodeGlyphs.size() ? unicodeGlyphs[character] : 0;
        if (glyph != 0) codes.push_back({static_cast<std::uint16_t>(code), glyph});
    }
    return codes;
}

bool convertCharacterMap(std::uint8_t fontHandle, const LegacyMapping& mapping, MappingFailure& failure) {
    auto characters = std::make_unique<CodeCharacters>();
    if (!charactersOf(mapping, *characters)) {
        failure.why = std::string("the C library's iconv cannot convert character set ") + mapping.characterSet;
        return false;
    }
    std::vector<std::uint16_t> unicodeGlyphs(0x10000);
    if (!tovanttlib_GetGlyphs(fontHandle, 0, 0xFFFF, unicodeGlyphs.data())) {
        failure.call = "tovanttlib_GetGlyphs";
        return false;
    }
    const std::vector<CodeGlyph> codes = mappingGlyphs(*characters, unicodeGlyphs);
    if (codes.empty()) {
        failure.why = std::string("the font has a glyph for no character of ") + mapping.characterSet;
        return false;
    }
    ByteBuffer subtable;
    if (!writeFormat4Subtable(subtable, codes)) {
        failure.why = "its codes do not fit one format 4 character map";
        return false;
    }
    if (!tovanttlib_SetCharacterMap(fontHandle, subtable.data(), static_cast<std::uint32_t>(subtable.size()),
                                    mapping.number)) {
        failure.call = "tovanttlib_SetCharacterMap";
        return false;
    }
    return true;
}

}  // namespace tovan
