// The font collector: follows the begin and end operators of font headers and character
// runs, and hands their data to the header and character decoders.
#include "jobreader/fonts.h"

#include <algorithm>

#include "jobreader/planefont.h"

namespace tovan {

// Leaves `name` untouched when it returns false.
bool fontNameOf(const Operator& op, std::string& name) {
    const Value* value = op.find(fontNameId);
    if (value == nullptr || value->shape != ValueShape::array || value->type != ElementType::ubyte) return false;
    name = std::string(value->text());
    return true;
}

std::size_t DownloadedFont::glyphCount() const {
    return glyphsSent.count();
}

// The index is tested against glyphCount before it is used, and a filled slot is kept, so the
// first character wins. The pointers lead into font.characters and become invalid if that vector
// grows. A font from a collector that only counts gives nothing but nulls.
std::vector<const DownloadedCharacter*> glyphCharacters(const DownloadedFont& font, std::size_t glyphCount) {
    std::vector<const DownloadedCharacter*> glyphs(glyphCount, nullptr);
    for (const DownloadedCharacter& c : font.characters) {
        if (c.record.glyphIndex < glyphCount && glyphs[c.record.glyphIndex] == nullptr) glyphs[c.record.glyphIndex] = &c;
    }
    return glyphs;
}

std::map<std::uint16_t, const DownloadedCharacter*> codeCharacters(const DownloadedFont& font) {
    std::map<std::uint16_t, const DownloadedCharacter*> codes;
    for (const DownloadedCharacter& c : font.characters) {
        // Assignment, not insert: walking in sending order, a later character overwrites an
        // earlier one under the same code.
        if (c.code != noCharacterCode) codes[c.code] = &c;
    }
    return codes;
}

// Finds the font or adds it at the end. Adding may move all fonts in memory, so a reference from
// here holds only until the next call that adds one.
DownloadedFont& FontCollector::fontNamed(const std::string& name) {
    const auto it = std::ranges::find(fonts_, name, &DownloadedFont::name);
    if (it != fonts_.end()) return *it;
    fonts_.push_back(DownloadedFont{});
    fonts_.back().name = name;
    fonts_.back().plane = planeOfFontName(name);
    return fonts_.back();
}

void FontCollector::fail(JobError error) {
    // Keeps the first fault; later ones are dropped.
    if (!error_) error_ = std::move(error);
}

// A small state machine over within_: a begin operator needs nothing open, data and end operators
// need their own kind open. Once a fault is recorded, every further operator is ignored. Operators
// with other codes pass without effect, even between a begin and its end.
void FontCollector::operation(const Operator& op) {
    if (error_) return;
    const auto orderFault = [&](const char* expected) {
        fail({JobFault::badDownloadOrder, op.codeOffset, {}, expected});
    };
    switch (op.code) {
        case beginFontHeaderCode:
        case beginCharactersCode:
            if (within_ != Within::nothing) return orderFault("the end of the open font header or characters first");
            if (!fontNameOf(op, name_)) return fail({JobFault::badDownloadOrder, op.offset, {}, "a font name 0xa8 as a byte array"});
            openedAt_ = op.offset;
            if (op.code == beginFontHeaderCode) {
                within_ = Within::header;
                // Without this, the pieces of the previous header would be joined in front of the
                // new one.
                pieces_.clear();
            } else {
                within_ = Within::characters;
                current_ = static_cast<std::size_t>(&fontNamed(name_) - fonts_.data());
            }
            return;
        case fontHeaderDataCode: {
            if (within_ != Within::header) return orderFault("header data only between beginFontHeader and endFontHeader");
            HeaderPiece piece;
            if (JobError e = headerPieceOf(op, piece)) return fail(std::move(e));
            pieces_.push_back(piece);
            return;
        }
        case endFontHeaderCode: {
            if (within_ != Within::header) return orderFault("endFontHeader only after beginFontHeader");
            within_ = Within::nothing;
            // Decoded into a local first, so a faulty header neither adds a font nor disturbs one
            // already collected under the name.
            FontHeader header;
            if (JobError e = decodeFontHeader(pieces_, header)) return fail(std::move(e));
            DownloadedFont& font = fontNamed(name_);
            font.hasHeader = true;
            font.header = std::move(header);
            font.headerOffset = openedAt_;
            // Adds up over all headers sent under this name, while header and headerOffset
            // describe the latest.
            for (const HeaderPiece& p : pieces_) font.headerBytes += p.bytes.size();
            return;
        }
        case characterDataCode: {
            if (within_ != Within::characters) {
                return orderFault("character data only between beginCharacters and endCharacters");
            }
            CharacterData data;
            DownloadedCharacter character;
            // The decoder gets error_ itself instead of going through fail(). No earlier fault can
            // be lost, as operation() returns at its top when one is set.
            if (!decodeCharacter(op, data, character.record, error_)) return;
            character.code = data.code;
            character.jobOffset = data.jobOffset;
            DownloadedFont& font = fonts_[current_];
            font.characterBytes += data.record.size();
            ++font.recordCount;
            font.codedCharacterCount += data.code != noCharacterCode ? 1 : 0;
            // Sending a glyph again sets the same bit, so glyphCount() counts it once while
            // recordCount counts each record. This is kept in both modes, so a collector without
            // stored characters can still tell its glyph count.
            font.glyphsSent[character.record.glyphIndex] = true;
            if (keep_ == Keep::characters) font.characters.push_back(character);
            return;
        }
        case endCharactersCode:
            if (within_ != Within::characters) return orderFault("endCharacters only after beginCharacters");
            within_ = Within::nothing;
            return;
        default: return;
    }
}

// Reports an open header or run at the offset of its begin operator, since no later byte marks
// where the end should be. An earlier fault takes precedence.
JobError FontCollector::finish() {
    if (!error_ && within_ != Within::nothing) {
        fail({JobFault::badDownloadOrder, openedAt_, {},
              within_ == Within::header ? "an endFontHeader for this header" : "an endCharacters for these characters"});
    }
    return error_;
}

}  // namespace tovan
