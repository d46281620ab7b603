// The vertical forms of a GSUB table: the lookups of every 'vert' feature that a script's
// language system lists, applied in lookup-list order to each glyph alone, of which only
// single substitutions (directly or through an extension) change a glyph. Only that path is
// read: the language systems, the feature records, the vert features' lookups, their single
// substitutions and coverages. The table is read in small cached frames, never whole; every
// position is checked against the table's length and every count against the bytes it needs.
#include "truetype/gsub.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <utility>

#include "sfnt/bytes.h"
#include "truetype/registry.h"

namespace tovan {

namespace {

// A position within the table: wide enough that an offset added to it cannot wrap.
using Position = std::uint64_t;

constexpr std::uint32_t vertTag = 0x76657274;  // "vert"
constexpr std::uint16_t singleSubstitution = 1;
constexpr std::uint16_t extensionSubstitution = 7;
constexpr std::uint16_t noRequiredFeature = 0xFFFF;

// The reading of one table of the font file, through a few cached frames. A value that
// would lie past the table's end is a fault of the table and comes back empty. So does
// every value once the reading has used up its budget of work (a read or a glyph looked at
// is one step; 64 steps for each byte of the table, and at least 2^20), which bounds the
// work that a table whose offsets point many times at the same records can cause. A failed
// seek or read of the file (its error set by the file wrappers), a refused allocation or a
// refusal of the font mark the reading as failed: then the registration fails, where a
// fault of the table only leaves the font without vertical forms.
class TableReading {
public:
    TableReading(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle, std::uint32_t offset,
                 std::uint32_t length)
        : seek_(seekCallback),
          read_(readCallback),
          file_(fileHandle),
          offset_(offset),
          length_(offsetPlus(offset, length) ? length : 0),  // a table past 4 GB has no byte to read
          budget_(std::max<std::uint64_t>(std::uint64_t{64} * length, std::uint64_t{1} << 20)) {}

    std::optional<std::uint16_t> u16(Position at) { return value<std::uint16_t>(at); }
    std::optional<std::uint32_t> u32(Position at) { return value<std::uint32_t>(at); }

    // Whether `count` records of `size` bytes from `at` on lie within the table.
    bool holds(Position at, std::uint32_t count, std::uint32_t size) const {
        return at <= length_ && std::uint64_t{count} * size <= length_ - at;
    }

    // Takes one step of work from the budget; false when it is used up.
    bool spend() {
        if (budget_ == 0) return false;
        --budget_;
        return true;
    }

    bool failed() const { return failed_; }
    // Records `code` as the library's error and marks the reading failed; false.
    bool refuse(int code) {
        failed_ = true;
        return fail(code);
    }
    // allocBytes, marking the reading failed when it gives nothing.
    OwnedBytes allocate(std::uint16_t size) {
        OwnedBytes block = allocBytes(size);
        if (!block) failed_ = true;
        return block;
    }
    // A cleared bit set for indices 0 to `count` - 1 (`count` at least 1).
    OwnedBytes allocateBits(std::uint16_t count) {
        const auto highest = static_cast<std::uint16_t>(count - 1);
        OwnedBytes bits = allocate(bitSetSize(highest));
        if (bits) clearBits(bits.get(), highest);
        return bits;
    }

private:
    static constexpr std::uint16_t frameBytes = 256;
    struct Frame {
        Position start = 0;
        std::uint16_t size = 0;
        std::uint64_t lastUse = 0;
        std::array<std::uint8_t, frameBytes> bytes{};
    };

    template <typename T>
    std::optional<T> value(Position at) {
        if (failed_ || !holds(at, 1, sizeof(T)) || !spend()) return std::nullopt;
        const auto holding = [&](const Frame& f) { return f.start <= at && at + sizeof(T) <= f.start + f.size; };
        auto frame = std::find_if(frames_.begin(), frames_.end(), holding);
        if (frame == frames_.end()) {
            frame = std::min_element(frames_.begin(), frames_.end(),
                                     [](const Frame& a, const Frame& b) { return a.lastUse < b.lastUse; });
            // Frames start on a multiple of their size, unless the value would cross the end of one.
            Position start = at - at % frameBytes;
            if (at + sizeof(T) > start + frameBytes) start = at;
            const auto size = static_cast<std::uint16_t>(std::min<Position>(frameBytes, length_ - start));
            // offset + length fits 32 bits, so offset + start does.
            if (!seekFont(seek_, read_, file_, static_cast<std::uint32_t>(offset_ + start)) ||
                !readFont(seek_, read_, file_, size, frame->bytes.data())) {
                failed_ = true;
                return std::nullopt;
            }
            frame->start = start;
            frame->size = size;
        }
        frame->lastUse = ++uses_;
        return ByteView({frame->bytes.data(), frame->size}).read<T>(static_cast<std::size_t>(at - frame->start));
    }

    SeekCallback seek_;
    ReadCallback read_;
    void* file_;
    std::uint32_t offset_;
    std::uint32_t length_;
    std::uint64_t budget_;
    std::uint64_t uses_ = 0;
    bool failed_ = false;
    std::array<Frame, 4> frames_{};
};

// `base` plus the 16-bit offset stored at `at`.
bool follow(TableReading& t, Position base, Position at, Position& target) {
    const auto offset = t.u16(at);
    if (!offset) return false;
    target = base + *offset;
    return true;
}

// A coverage table: format 1 lists glyphs, format 2 ranges of glyphs; any other format
// covers nothing.
struct Coverage {
    Position at = 0;
    std::uint16_t format = 0;
    std::uint16_t count = 0;  // glyphs or ranges
};

constexpr std::uint32_t rangeBytes = 6;  // start, end, start coverage index

bool readCoverage(TableReading& t, Position at, Coverage& coverage) {
    const auto format = t.u16(at);
    const auto count = t.u16(at + 2);
    if (!format || !count) return false;
    coverage = Coverage{at, *format, *count};
    if (*format == 1) return t.holds(at + 4, *count, 2);
    if (*format == 2) return t.holds(at + 4, *count, rangeBytes);
    coverage.count = 0;
    return true;
}

// Record `i` of a coverage as a glyph range: a listed glyph is a range of one whose coverage
// index is its place in the list.
struct CoveredRange {
    std::uint16_t first = 0;
    std::uint16_t last = 0;
    std::uint32_t startIndex = 0;
};

bool coveredRange(TableReading& t, const Coverage& coverage, std::uint32_t i, CoveredRange& range) {
    const Position record = coverage.at + 4 + (coverage.format == 1 ? 2u : rangeBytes) * i;
    const auto first = t.u16(record);
    const auto last = coverage.format == 1 ? first : t.u16(record + 2);
    const auto startIndex = coverage.format == 1 ? std::optional<std::uint16_t>(0) : t.u16(record + 4);
    if (!first || !last || !startIndex) return false;
    range = CoveredRange{*first, *last, coverage.format == 1 ? i : *startIndex};
    return true;
}

// The coverage index of `glyph`, or none. The search halves the records as a text engine
// does, so records out of order find what such an engine finds.
bool coverageIndex(TableReading& t, const Coverage& coverage, std::uint16_t glyph,
                   std::optional<std::uint32_t>& index) {
    index.reset();
    std::uint32_t low = 0, high = coverage.count;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        CoveredRange range;
        if (!coveredRange(t, coverage, middle, range)) return false;
        if (glyph < range.first) {
            high = middle;
        } else if (glyph > range.last) {
            low = middle + 1;
        } else {
            index = range.startIndex + std::uint32_t{glyph} - range.first;
            return true;
        }
    }
    return true;
}

// Calls `visit(first, last)` for each glyph range of the coverage, a listed glyph being a
// range of one, with the glyphs from `numGlyphs` on left out. A range that runs backwards
// is a fault.
template <typename Visit>
bool eachCoveredRange(TableReading& t, const Coverage& coverage, std::uint32_t numGlyphs, Visit&& visit) {
    for (std::uint32_t i = 0; i < coverage.count; ++i) {
        CoveredRange range;
        if (!coveredRange(t, coverage, i, range) || range.last < range.first) return false;
        if (range.first >= numGlyphs) continue;
        if (!visit(range.first, std::min<std::uint32_t>(range.last, numGlyphs - 1))) return false;
    }
    return true;
}

// A single substitution subtable: format 1 adds a delta to each covered glyph, modulo
// 65,536; format 2 takes the covered glyph's entry of a substitute array. A subtable of any
// other format is read as format 0 and passed over.
struct SingleSubstitution {
    Coverage coverage;
    std::uint16_t format = 0;
    std::uint16_t delta = 0;
    std::uint16_t glyphCount = 0;
    Position substitutes = 0;
};

bool readSingleSubstitution(TableReading& t, Position at, SingleSubstitution& single) {
    const auto format = t.u16(at);
    if (!format) return false;
    single = SingleSubstitution{};
    if (*format != 1 && *format != 2) return true;
    single.format = *format;
    Position coverage = 0;
    const auto field = t.u16(at + 4);  // delta, or the number of substitutes
    if (!follow(t, at, at + 2, coverage) || !field || !readCoverage(t, coverage, single.coverage)) return false;
    if (*format == 1) {
        single.delta = *field;
        return true;
    }
    single.glyphCount = *field;
    single.substitutes = at + 6;
    return t.holds(single.substitutes, single.glyphCount, 2);
}

// What the subtable makes of `glyph`: none when it does not cover the glyph, or covers it
// with no substitute to give.
bool substituteOf(TableReading& t, const SingleSubstitution& single, std::uint16_t glyph,
                  std::optional<std::uint16_t>& result) {
    result.reset();
    std::optional<std::uint32_t> index;
    if (!coverageIndex(t, single.coverage, glyph, index)) return false;
    if (!index) return true;
    if (single.format == 1) {
        result = static_cast<std::uint16_t>(glyph + single.delta);
        return true;
    }
    if (*index >= single.glyphCount) return true;
    result = t.u16(single.substitutes + 2u * *index);
    return result.has_value();
}

struct Lookup {
    Position at = 0;
    std::uint16_t type = 0;
    std::uint16_t subtableCount = 0;
};

bool readLookup(TableReading& t, Position lookupList, std::uint16_t index, Lookup& lookup) {
    Position at = 0;
    if (!follow(t, lookupList, lookupList + 2 + 2u * index, at)) return false;
    const auto type = t.u16(at);
    const auto subtableCount = t.u16(at + 4);
    if (!type || !subtableCount) return false;
    lookup = Lookup{at, *type, *subtableCount};
    return t.holds(at + 6, *subtableCount, 2);
}

// Subtable `i` of the lookup as a single substitution, reached through its extension if it
// has one; none for a subtable of any other type. An extension of an extension is a fault.
bool singleSubtable(TableReading& t, const Lookup& lookup, std::uint16_t i, std::optional<SingleSubstitution>& single) {
    single.reset();
    Position at = 0;
    if (!follow(t, lookup.at, lookup.at + 6 + 2u * i, at)) return false;
    std::uint16_t type = lookup.type;
    if (type == extensionSubstitution) {
        const auto format = t.u16(at);
        const auto extensionType = t.u16(at + 2);
        const auto offset = t.u32(at + 4);
        if (!format || !extensionType || !offset || *extensionType == extensionSubstitution) return false;
        if (*format != 1) return true;
        type = *extensionType;
        at += *offset;
    }
    if (type != singleSubstitution) return true;
    SingleSubstitution found;
    if (!readSingleSubstitution(t, at, found)) return false;
    if (found.format != 0) single = found;
    return true;
}

// Calls `visit(single)` for each single substitution subtable of the lookup, in order.
template <typename Visit>
bool eachSingleSubtable(TableReading& t, const Lookup& lookup, Visit&& visit) {
    for (std::uint16_t i = 0; i < lookup.subtableCount; ++i) {
        std::optional<SingleSubstitution> single;
        if (!singleSubtable(t, lookup, i, single)) return false;
        if (single && !visit(*single)) return false;
    }
    return true;
}

// What the lookup makes of `glyph`: the substitute of its first subtable that covers the
// glyph, or the glyph itself.
bool applyTo(TableReading& t, const Lookup& lookup, std::uint16_t glyph, std::uint16_t& result) {
    std::optional<std::uint16_t> found;
    const bool read = eachSingleSubtable(t, lookup, [&](const SingleSubstitution& single) {
        return substituteOf(t, single, glyph, found) && !found;
    });
    if (found) {
        result = *found;
        return true;
    }
    result = glyph;
    return read;
}

// Marks each feature that a language system lists, its required feature included.
bool markLanguageSystem(TableReading& t, Position at, std::uint16_t featureCount, std::span<std::uint8_t> listed) {
    const auto required = t.u16(at + 2);
    const auto count = t.u16(at + 4);
    if (!required || !count || !t.holds(at + 6, *count, 2)) return false;
    const auto mark = [&](std::uint16_t feature) {
        if (feature >= featureCount) return false;
        setBit(listed, feature);
        return true;
    };
    if (*required != noRequiredFeature && !mark(*required)) return false;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto feature = t.u16(at + 6 + 2u * i);
        if (!feature || !mark(*feature)) return false;
    }
    return true;
}

constexpr std::uint32_t tagRecordBytes = 6;  // a tag and an offset, in the script, language and feature lists

// Marks each feature that any language system of any script lists, the default ones included.
bool markListedFeatures(TableReading& t, Position scriptList, std::uint16_t featureCount,
                        std::span<std::uint8_t> listed) {
    const auto scriptCount = t.u16(scriptList);
    if (!scriptCount || !t.holds(scriptList + 2, *scriptCount, tagRecordBytes)) return false;
    for (std::uint32_t s = 0; s < *scriptCount; ++s) {
        Position script = 0;
        if (!follow(t, scriptList, scriptList + 2 + tagRecordBytes * s + 4, script)) return false;
        const auto defaultLanguage = t.u16(script);  // 0: the script has none
        const auto languageCount = t.u16(script + 2);
        if (!defaultLanguage || !languageCount || !t.holds(script + 4, *languageCount, tagRecordBytes)) return false;
        if (*defaultLanguage != 0 && !markLanguageSystem(t, script + *defaultLanguage, featureCount, listed)) {
            return false;
        }
        for (std::uint32_t l = 0; l < *languageCount; ++l) {
            Position language = 0;
            if (!follow(t, script, script + 4 + tagRecordBytes * l + 4, language) ||
                !markLanguageSystem(t, language, featureCount, listed)) {
                return false;
            }
        }
    }
    return true;
}

// Marks the lookups of each listed 'vert' feature.
bool markVertLookups(TableReading& t, Position featureList, std::uint16_t featureCount,
                     std::span<const std::uint8_t> listed, std::uint16_t lookupCount, std::span<std::uint8_t> lookups) {
    for (std::uint32_t f = 0; f < featureCount; ++f) {
        if (!testBit(listed, static_cast<std::uint16_t>(f))) continue;
        const Position record = featureList + 2 + tagRecordBytes * f;
        const auto tag = t.u32(record);
        if (!tag) return false;
        if (*tag != vertTag) continue;
        Position feature = 0;
        if (!follow(t, featureList, record + 4, feature)) return false;
        const auto count = t.u16(feature + 2);
        if (!count || !t.holds(feature + 4, *count, 2)) return false;
        for (std::uint32_t i = 0; i < *count; ++i) {
            const auto lookup = t.u16(feature + 4 + 2u * i);
            if (!lookup || *lookup >= lookupCount) return false;
            setBit(lookups, *lookup);
        }
    }
    return true;
}

using Pair = std::array<std::uint8_t, 4>;  // a glyph and its form, big-endian, as the list holds them

std::uint16_t glyphOf(const Pair& pair) { return static_cast<std::uint16_t>(pair[0] << 8 | pair[1]); }
std::uint16_t formOf(const Pair& pair) { return static_cast<std::uint16_t>(pair[2] << 8 | pair[3]); }
Pair pairOf(std::uint16_t glyph, std::uint16_t form) {
    return {static_cast<std::uint8_t>(glyph >> 8), static_cast<std::uint8_t>(glyph), static_cast<std::uint8_t>(form >> 8),
            static_cast<std::uint8_t>(form)};
}

// The pairs of the glyphs whose form the lookups applied so far have changed, in one block
// sized for the most the coverages can give, with room for the end marker. Between lookups
// the list is sorted by glyph, each glyph once; a lookup appends the glyphs it covers for
// the first time behind them.
class PairList {
public:
    // `block` holds 4 x capacity + 4 bytes.
    PairList(OwnedBytes block, std::uint16_t capacity)
        : block_(std::move(block)), pairs_(new (block_.get()) Pair[capacity + 1u], capacity) {}

    std::size_t size() const { return size_; }
    Pair& operator[](std::size_t i) { return pairs_[i]; }

    // Whether the glyph had a form before the lookup under way, or was given one by it.
    bool hasForm(std::uint16_t glyph) const {
        const auto sorted = pairs_.first(sorted_);
        const auto at = std::lower_bound(sorted.begin(), sorted.end(), glyph,
                                         [](const Pair& pair, std::uint16_t g) { return glyphOf(pair) < g; });
        return at != sorted.end() && glyphOf(*at) == glyph;
    }

    // False when the list is full even without the repeats a lookup may have appended.
    bool append(std::uint16_t glyph, std::uint16_t form) {
        if (size_ == pairs_.size()) sortAndMerge();
        if (size_ == pairs_.size()) return false;
        pairs_[size_++] = pairOf(glyph, form);
        return true;
    }

    // After a lookup: the glyphs that it gave back their own form have none any more.
    void endLookup() {
        sortAndMerge();
        dropIf([](const Pair& p) { return glyphOf(p) == formOf(p); });
    }

    // The finished list, with the pairs whose form lies past the font's glyphs left out and
    // the end marker after the last pair; empty when no pair is left.
    VerticalSubstitution release(std::uint32_t numGlyphs) {
        dropIf([&](const Pair& p) { return formOf(p) >= numGlyphs; });
        if (size_ == 0) return VerticalSubstitution{};
        pairs_.data()[size_] = Pair{0xFF, 0xFF, 0xFF, 0xFF};
        const auto count = static_cast<std::uint16_t>(size_);
        return VerticalSubstitution{count, static_cast<std::uint16_t>(4u * count + 4), block_.release(),
                                    PairOrder::byGlyph};
    }

private:
    // A glyph appended twice within a lookup carries the same form both times.
    void sortAndMerge() {
        const auto pairs = pairs_.first(size_);
        std::sort(pairs.begin(), pairs.end());
        size_ = static_cast<std::size_t>(std::unique(pairs.begin(), pairs.end()) - pairs.begin());
        sorted_ = size_;
    }

    template <typename Drop>
    void dropIf(Drop&& drop) {
        const auto pairs = pairs_.first(size_);
        size_ = static_cast<std::size_t>(std::remove_if(pairs.begin(), pairs.end(), drop) - pairs.begin());
        sorted_ = size_;
    }

    OwnedBytes block_;
    std::span<Pair> pairs_;
    std::size_t size_ = 0;
    std::size_t sorted_ = 0;
};

// Applies one lookup to every glyph: a glyph with a form takes what the lookup makes of its
// form; a glyph below `numGlyphs` that the lookup covers and that has no form yet takes
// what the lookup makes of it. False on a fault, or (with the reading failed) when the
// list cannot hold the pairs.
bool applyLookup(TableReading& t, const Lookup& lookup, std::uint32_t numGlyphs, PairList& list) {
    bool substitutes = false;
    const bool read = eachSingleSubtable(t, lookup, [&](const SingleSubstitution&) {
        substitutes = true;
        return false;  // one is enough
    });
    if (!substitutes) return read;
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::uint16_t form = 0;
        if (!applyTo(t, lookup, formOf(list[i]), form)) return false;
        list[i] = pairOf(glyphOf(list[i]), form);
    }
    const bool applied = eachSingleSubtable(t, lookup, [&](const SingleSubstitution& single) {
        return eachCoveredRange(t, single.coverage, numGlyphs, [&](std::uint32_t first, std::uint32_t last) {
            for (std::uint32_t g = first; g <= last; ++g) {
                const auto glyph = static_cast<std::uint16_t>(g);
                if (!t.spend()) return false;
                if (list.hasForm(glyph)) continue;
                std::uint16_t form = 0;
                if (!applyTo(t, lookup, glyph, form)) return false;
                if (form != glyph && !list.append(glyph, form)) return t.refuse(EInvalidFont);
            }
            return true;
        });
    });
    if (!applied) return false;
    list.endLookup();
    return true;
}

// The pairs of the table into `found`; false on a fault of the table or a failure of the reading.
bool readVerticalForms(TableReading& t, std::uint32_t numGlyphs, VerticalSubstitution& found) {
    const auto majorVersion = t.u16(0);
    if (!majorVersion || *majorVersion != 1) return false;
    Position scriptList = 0, featureList = 0, lookupList = 0;
    if (!follow(t, 0, 4, scriptList) || !follow(t, 0, 6, featureList) || !follow(t, 0, 8, lookupList)) return false;
    const auto featureCount = t.u16(featureList);
    const auto lookupCount = t.u16(lookupList);
    if (!featureCount || !lookupCount || !t.holds(featureList + 2, *featureCount, tagRecordBytes) ||
        !t.holds(lookupList + 2, *lookupCount, 2)) {
        return false;
    }
    if (*featureCount == 0 || *lookupCount == 0) return true;

    OwnedBytes lookups = t.allocateBits(*lookupCount);
    if (!lookups) return false;
    const std::span<std::uint8_t> lookupBits{lookups.get(), bitSetSize(static_cast<std::uint16_t>(*lookupCount - 1))};
    {
        OwnedBytes listed = t.allocateBits(*featureCount);
        if (!listed) return false;
        const std::span<std::uint8_t> listedBits{listed.get(), bitSetSize(static_cast<std::uint16_t>(*featureCount - 1))};
        if (!markListedFeatures(t, scriptList, *featureCount, listedBits) ||
            !markVertLookups(t, featureList, *featureCount, listedBits, *lookupCount, lookupBits)) {
            return false;
        }
    }

    // Every glyph that ends with a form of its own is covered by some lookup: the glyphs the
    // coverages list bound the pairs. Counting them checks each coverage's ranges first.
    const auto eachLookup = [&](auto&& visit) {
        for (std::uint32_t i = 0; i < *lookupCount; ++i) {
            Lookup lookup;
            if (!testBit(lookupBits, static_cast<std::uint16_t>(i))) continue;
            if (!readLookup(t, lookupList, static_cast<std::uint16_t>(i), lookup) || !visit(lookup)) return false;
        }
        return true;
    };
    std::uint64_t covered = 0;
    const bool counted = eachLookup([&](const Lookup& lookup) {
        return eachSingleSubtable(t, lookup, [&](const SingleSubstitution& single) {
            return eachCoveredRange(t, single.coverage, numGlyphs, [&](std::uint32_t first, std::uint32_t last) {
                covered += last - first + 1;
                return true;
            });
        });
    });
    if (!counted) return false;
    const auto capacity = static_cast<std::uint16_t>(std::min<std::uint64_t>({covered, numGlyphs, maxVerticalPairs}));
    if (capacity == 0) return true;
    OwnedBytes block = t.allocate(static_cast<std::uint16_t>(4u * capacity + 4));
    if (!block) return false;
    PairList list(std::move(block), capacity);
    if (!eachLookup([&](const Lookup& lookup) { return applyLookup(t, lookup, numGlyphs, list); })) return false;
    found = list.release(numGlyphs);
    return true;
}

}  // namespace

bool loadGsubVerticalForms(SeekCallback seekCallback, ReadCallback readCallback, void* fileHandle,
                           std::uint32_t offset, std::uint32_t length, std::uint32_t numGlyphs,
                           VerticalSubstitution& vertSubst) {
    TableReading table(seekCallback, readCallback, fileHandle, offset, length);
    VerticalSubstitution found{};
    const bool read = readVerticalForms(table, numGlyphs, found);
    if (table.failed()) return false;
    vertSubst = read ? found : VerticalSubstitution{};
    return true;
}

}  // namespace tovan
