// The vertical substitution pairs: a mort table is accepted only when its first 76 bytes
// match the template of one chain with one vertical non-contextual substitution held as a
// single-glyph lookup table; its pairs are copied with an end marker after them. And the
// count of a registered font's pairs, for a caller that asks whether it has vertical forms.
#include "truetype/vertical.h"

#include <algorithm>
#include <array>
#include <optional>

#include "sfnt/bytes.h"
#include "truetype/registry.h"

namespace tovan {

namespace {

// A field of the template that must hold exactly this value; the bytes of the template
// that no field names (chainLength, the subtable length, the search fields) may hold anything.
struct FixedField {
    std::uint8_t offset;
    std::uint8_t width;  // 2 or 4 bytes
    std::uint32_t value;
};

constexpr FixedField mortTemplate[] = {
    {0, 4, 0x00010000},   // version
    {4, 4, 1},            // nChains
    {8, 4, 1},            // chain: defaultFlags
    {16, 2, 3},           // chain: nFeatureEntries
    {18, 2, 1},           // chain: nSubtables
    {20, 2, 3},           // feature 1: featureType
    {22, 2, 0},           //            featureSetting
    {24, 4, 1},           //            enableFlags
    {28, 4, 0xFFFFFFFF},  //            disableFlags
    {32, 2, 3},           // feature 2: featureType
    {34, 2, 1},           //            featureSetting
    {36, 4, 0},           //            enableFlags
    {40, 4, 0xFFFFFFFE},  //            disableFlags
    {44, 2, 8},           // feature 3: featureType
    {46, 2, 0},           //            featureSetting
    {48, 4, 0},           //            enableFlags
    {52, 4, 0},           //            disableFlags
    {58, 2, 0x8004},      // subtable: coverage (vertical only, non-contextual substitution)
    {60, 4, 1},           // subtable: subFeatureFlags
    {64, 2, 6},           // lookup table: format (single-glyph binary-search table)
    {66, 2, 4},           // lookup table: unitSize
};

constexpr std::size_t templateBytes = 76;
constexpr std::size_t pairCountAt = 68;
constexpr std::uint16_t pairSize = 4;

// The pairs of a pair buffer by number: each a glyph and its vertical form.
class PairReader {
public:
    PairReader(std::uint16_t pairCount, const std::uint8_t* pairs)
        : reader_({pairs, std::size_t{pairSize} * pairCount}) {}

    std::uint16_t glyph(std::uint16_t pair) const { return reader_.u16(std::size_t{pairSize} * pair).value_or(0); }
    // The form of the pair, or `otherwise` for a pair the buffer does not hold.
    std::uint16_t form(std::uint16_t pair, std::uint16_t otherwise) const {
        return reader_.u16(std::size_t{pairSize} * pair + 2).value_or(otherwise);
    }
    std::uint16_t count() const { return static_cast<std::uint16_t>(reader_.size() / pairSize); }

private:
    ByteView reader_;
};

// Whether the pairs stand in ascending order of glyph (a glyph may repeat).
PairOrder orderOf(const PairReader& pairs) {
    for (std::uint16_t i = 1; i < pairs.count(); ++i) {
        if (pairs.glyph(i) < pairs.glyph(static_cast<std::uint16_t>(i - 1))) return PairOrder::asStored;
    }
    return PairOrder::byGlyph;
}

bool matchesTemplate(const ByteView& header) {
    for (const FixedField& field : mortTemplate) {
        const std::optional<std::uint32_t> value =
            field.width == 4 ? header.u32(field.offset) : std::optional<std::uint32_t>(header.u16(field.offset));
        if (value != field.value) return false;
    }
    return true;
}

}  // namespace

bool loadVerticalSubstitution(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle,
                              std::uint32_t offset, std::uint32_t length, VerticalSubstitution& vertSubst) {
    if (!seekFont(seekCallback, readCallback, fileHandle, offset)) return false;
    if (length <= templateBytes) return fail(EInvalidFont);
    std::array<std::uint8_t, templateBytes> frame{};
    if (!readFont(seekCallback, readCallback, fileHandle, templateBytes, frame.data())) return false;
    const ByteView header(frame);
    if (!matchesTemplate(header)) return fail(EInvalidFont);

    const std::uint16_t pairCount = *header.u16(pairCountAt);
    if (pairCount == 0 || pairCount > maxVerticalPairs) return fail(EInvalidFont);
    if (length < templateBytes + std::uint32_t{pairSize} * pairCount) return fail(EInvalidFont);

    const auto pairBytes = static_cast<std::uint16_t>(pairSize * pairCount + pairSize);
    OwnedBytes pairs = allocBytes(pairBytes);
    if (!pairs) return false;
    if (!readFont(seekCallback, readCallback, fileHandle, pairBytes - pairSize, pairs.get())) return false;
    std::fill_n(pairs.get() + pairBytes - pairSize, pairSize, 0xFF);

    const PairOrder order = orderOf(PairReader(pairCount, pairs.get()));
    vertSubst = VerticalSubstitution{pairCount, pairBytes, pairs.release(), order};
    return true;
}

std::uint16_t getVerticalGlyph(std::uint16_t pairCount, const std::uint8_t* pairs, std::uint16_t glyph,
                               PairOrder order) {
    const PairReader reader(pairCount, pairs);
    std::uint16_t at = 0;
    if (order == PairOrder::byGlyph) {
        // The first pair whose glyph is not below `glyph`.
        for (std::uint16_t end = pairCount; at < end;) {
            const auto middle = static_cast<std::uint16_t>(at + (end - at) / 2);
            if (reader.glyph(middle) < glyph) at = static_cast<std::uint16_t>(middle + 1);
            else end = middle;
        }
    } else {
        while (at < pairCount && reader.glyph(at) != glyph) ++at;
    }
    return at < pairCount && reader.glyph(at) == glyph ? reader.form(at, glyph) : glyph;
}

bool tovanttlib_GetVerticalPairCount(std::uint8_t fontHandle, std::uint16_t* pairCount) {
    if (pairCount == nullptr) return fail(EInvalidFontInfoPointer);
    const FontRecord* record = findFontRecord(fontHandle);
    if (!record) return false;
    *pairCount = record->vertSubst.pairs != nullptr ? record->vertSubst.pairCount : 0;
    return true;
}

}  // namespace tovan
