// Gathers the fonts downloaded into a job: for each font name, its header (between
// beginFontHeader and endFontHeader) and its characters (between beginCharacters and
// endCharacters), decoded. A consumer of the job reader like any other.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "jobreader/characters.h"
#include "jobreader/fontheader.h"
#include "jobreader/reader.h"

namespace tovan {

struct DownloadedCharacter {
    std::uint16_t code = 0;
    CharacterRecord record;  // its outline views the job's bytes
    std::size_t jobOffset = 0;
};

struct DownloadedFont {
    std::string name;
    // The plane whose characters the font holds under their codes' low 16 bits, told by its
    // name (planefont.h): 0 for the BMP and every font not named as a plane font.
    std::uint8_t plane = 0;
    bool hasHeader = false;
    FontHeader header;
    std::size_t headerOffset = 0;    // of its beginFontHeader
    std::size_t headerBytes = 0;     // of header data
    std::size_t characterBytes = 0;  // of character records
    std::size_t recordCount = 0;     // character records, whatever their code
    std::size_t codedCharacterCount = 0;  // records sent under a code of their own (not 0xFFFF)
    std::bitset<65536> glyphsSent;  // counted a word at a time, not bit by bit
    // Every character in order; empty when the collector only counts.
    std::vector<DownloadedCharacter> characters;

    // Different glyphs among all characters.
    std::size_t glyphCount() const;
    // The Unicode code point a character sent under `code` stands for.
    std::uint32_t codePoint(std::uint16_t code) const { return std::uint32_t{plane} << 16 | code; }
};

class FontCollector : public JobConsumer {
public:
    // A collector that only counts keeps no characters, so it cannot feed a rebuild.
    enum class Keep : std::uint8_t { characters, countsOnly };
    explicit FontCollector(Keep keep = Keep::characters) : keep_(keep) {}

    void operation(const Operator& op) override;
    // Call after the last operator: a header or run of characters left open is a fault.
    JobError finish();

    const std::vector<DownloadedFont>& fonts() const { return fonts_; }
    // The first fault in the font data; collecting stops there.
    const JobError& error() const { return error_; }

private:
    enum class Within : std::uint8_t { nothing, header, characters };
    DownloadedFont& fontNamed(const std::string& name);
    void fail(JobError error);

    Keep keep_;
    Within within_ = Within::nothing;
    std::size_t openedAt_ = 0;
    std::string name_;
    std::vector<HeaderPiece> pieces_;
    std::size_t current_ = 0;  // index of the font whose characters are being read
    std::vector<DownloadedFont> fonts_;
    JobError error_;
};

// The character a rebuilt font takes each glyph's metrics and outline from: the first sent
// with the glyph; null for a glyph never sent. Characters of glyphs from `glyphCount` on are
// left out.
std::vector<const DownloadedCharacter*> glyphCharacters(const DownloadedFont& font, std::size_t glyphCount);

// The character each code prints: the last sent under it, which replaces those before. The
// characters sent under 0xFFFF (glyph 0, composite parts, vertical forms) belong to no code.
std::map<std::uint16_t, const DownloadedCharacter*> codeCharacters(const DownloadedFont& font);

// The font name an operator carries in 0xa8, or nothing when it has none as a byte array.
bool fontNameOf(const Operator& op, std::string& name);

}  // namespace tovan
