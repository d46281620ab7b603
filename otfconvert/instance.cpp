// The design space of a variable face read through FreeType's variation calls, and the
// static font of one point of it built from the face set there.
#include "otfconvert/instance.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "otfconvert/freetypeface.h"
#include "otfconvert/glyphtables.h"
#include "otfconvert/quadratic.h"
#include "otfconvert/conversionrun.h"
#include "otfconvert/sourcetables.h"
#include "sfnt/bytes.h"
#include "sfnt/nametext.h"

namespace tovan {

namespace {

// The tables of the variations: an instance is a static font.
constexpr std::array variationTableTags{tableTag("fvar"), tableTag("gvar"), tableTag("avar"), tableTag("HVAR"),
                                        tableTag("VVAR"), tableTag("MVAR"), tableTag("STAT"), tableTag("cvar")};
// Both are left out of the copy because writeDirection writes them anew from the glyphs' advances
// at the instance's point. The copied hhea and vhea are then brought to them.
constexpr std::array metricsTableTags{tableTag("hmtx"), tableTag("vmtx")};
// Left out of the copy: the tables of the variations and of PostScript outlines, and the
// tables written anew.
constexpr auto tablesLeftOut =
    joinedTags(joinedTags(variationTableTags, postScriptTableTags), joinedTags(glyphTableTags, metricsTableTags));

// Of OS/2.
constexpr std::size_t weightClassField = 4;
// Both fields are 16 bits wide and their offsets count from the start of the table, so the 8 bytes
// setClasses asks for cover the two of them.
constexpr std::size_t widthClassField = 6;

// 1.0 is stored as 65536, so a weight of 400 is 26,214,400. A 16.16 value divided by this fits a
// double exactly, with no rounding on the way out.
constexpr double fixedOne = 65536.0;  // FreeType's 16.16 coordinates

// The face's variations as FreeType describes them, given back on every path.
class Variations {
public:
    // FT_Done_MM_Var needs the library, not the face, and the face's glyph slot is where the
    // library handle can be reached. The library must outlive this object.
    explicit Variations(FT_Face face) : library_(face->glyph->library) {
        // A failed call leaves the pointer null, which makes the bool test false and the
        // destructor skip the release.
        if (FT_Get_MM_Var(face, &variations_) != 0) variations_ = nullptr;
    }
    ~Variations() {
        if (variations_ != nullptr) FT_Done_MM_Var(library_, variations_);
    }
    // A copy would hold the same pointer, and the description would be released twice.
    Variations(const Variations&) = delete;
    Variations& operator=(const Variations&) = delete;
    // Both accessors dereference without a test, so callers check the object as a bool first.
    const FT_MM_Var* operator->() const { return variations_; }
    const FT_MM_Var& operator*() const { return *variations_; }
    explicit operator bool() const { return variations_ != nullptr; }

private:
    FT_Library library_;
    FT_MM_Var* variations_ = nullptr;
};

// FT_HAS_MULTIPLE_MASTERS also holds for Type 1 multiple master fonts, which have no sfnt tables
// to read or copy. The sfnt test keeps them out.
bool isVariable(FT_Face face) { return FT_IS_SFNT(face) && FT_HAS_MULTIPLE_MASTERS(face); }

// The ASCII letters of a Macintosh Roman name, anything beyond them as '?'.
std::string asciiOf(ByteView text) {
    std::string result;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const std::uint8_t c = *text.u8(at);
        // One character is written per byte, so the result is as long as the record.
        result += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return result;
}

// A name id's place in a list of the ids asked for (nameIdSlots of them), or -1.
using NameSlots = std::vector<std::int32_t>;
// Name ids in a font are 16 bits wide, so a list of this size has a place for each of them.
constexpr std::size_t nameIdSlots = 0x10000;

// The names the slots ask for, in one pass over the face's name records: for each, the
// English Windows record first, then any Windows or Unicode record, then a Macintosh Roman
// one (its ASCII letters); empty where there is none.
std::vector<std::string> namesOf(FT_Face face, const NameSlots& slots, std::size_t count) {
    constexpr FT_UShort windows = 3, unicode = 0, macintosh = 1, englishUnitedStates = 0x409;
    std::vector<std::string> names(count);
    std::vector<int> ranks(count, 0);
    const FT_UInt records = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < records; ++i) {
        FT_SfntName name{};
        // A slot of -1 marks an id that no instance asked for. The size test comes before the
        // lookup, so a shorter list of slots is not read past its end.
        if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id >= slots.size() || slots[name.name_id] < 0) continue;
        const auto slot = static_cast<std::size_t>(slots[name.name_id]);
        int rank = 0;
        if (name.platform_id == windows && name.language_id == englishUnitedStates) rank = 4;
        else if (name.platform_id == windows) rank = 3;
        else if (name.platform_id == unicode) rank = 2;
        else if (name.platform_id == macintosh && name.encoding_id == 0) rank = 1;
        // Ranks start at 0, so a record of no known kind is passed over, and between records of
        // equal rank the first one stays. Records ranked 1, 3, 4, 4 for one id replace the name
        // three times, and the last is ignored.
        if (rank <= ranks[slot]) continue;
        const ByteView text({name.string, name.string_len});
        // Rank 1 is the single-byte Macintosh text; the higher ranks are Windows and Unicode
        // platform records, read as UTF-16. The record's string has no terminating null, so its
        // length goes with it.
        names[slot] = rank == 1 ? asciiOf(text) : utf8FromUtf16(text);
        ranks[slot] = rank;
    }
    return names;
}

// A face without variations is no error: it succeeds with the axes and instances left empty. The
// results are appended to `space`, so readSpace empties it first.
ConversionError gatherDesignSpace(FT_Face face, DesignSpace& space, ConversionFailure& failure) {
    if (!isVariable(face)) return ConversionError::none;
    const Variations variations(face);
    if (!variations) return fail(failure, ConversionError::unreadableTable);
    for (FT_UInt i = 0; i < variations->num_axis; ++i) {
        const FT_Var_Axis& axis = variations->axis[i];
        space.axes.push_back({static_cast<std::uint32_t>(axis.tag), static_cast<double>(axis.minimum) / fixedOne,
                              static_cast<double>(axis.def) / fixedOne, static_cast<double>(axis.maximum) / fixedOne});
    }
    // Instances often share a subfamily name id, and a name table can be long: the names
    // are looked for once, in one pass over its records.
    NameSlots slots(nameIdSlots, -1);
    // Counts the distinct ids and hands out their slots in order of first use. Instances with ids
    // 258, 259 and 258 get slots 0, 1 and 0, and namesOf is asked for 2 names.
    std::size_t ids = 0;
    for (FT_UInt i = 0; i < variations->num_namedstyles; ++i) {
        const FT_UInt id = variations->namedstyle[i].strid;
        // strid is wider than 16 bits, so an id beyond the list is tested for here and left
        // without a slot.
        if (id < nameIdSlots && slots[id] < 0) slots[id] = static_cast<std::int32_t>(ids++);
    }
    const std::vector<std::string> names = namesOf(face, slots, ids);
    for (FT_UInt i = 0; i < variations->num_namedstyles; ++i) {
        const FT_Var_Named_Style& style = variations->namedstyle[i];
        // The loop above gave a slot to each id within the list, so -1 arises just for an id
        // beyond it. Such an instance gets an empty name, as does one whose id has no usable
        // record.
        const std::int32_t slot = style.strid < nameIdSlots ? slots[style.strid] : -1;
        NamedInstance instance{slot < 0 ? std::string() : names[static_cast<std::size_t>(slot)], {}};
        for (FT_UInt a = 0; a < variations->num_axis; ++a) {
            // The coordinates follow the order of the axes, which is the order setInstance expects
            // in a request.
            instance.coordinates.push_back(static_cast<double>(style.coords[a]) / fixedOne);
        }
        space.instances.push_back(std::move(instance));
    }
    return ConversionError::none;
}

// Sets the face at the point the request names; false when the face has no such point.
bool setInstance(FT_Face face, const FT_MM_Var& variations, const InstanceRequest& request) {
    // Named instances count from 1, and 0 means that the coordinates are to be used. When an
    // instance is named, the request's coordinates are not looked at.
    if (request.namedInstance != 0) {
        return request.namedInstance <= variations.num_namedstyles &&
               FT_Set_Named_Instance(face, request.namedInstance) == 0;
    }
    // A request gives one coordinate for each axis, in the face's order; a shorter or longer list
    // is refused before any is read.
    if (request.coordinates.size() != variations.num_axis) return false;
    std::vector<FT_Fixed> coordinates;
    for (FT_UInt i = 0; i < variations.num_axis; ++i) {
        const double value = request.coordinates[i];
        const FT_Var_Axis& axis = variations.axis[i];
        // Written as a negated range test so that NaN, which fails both comparisons, is refused
        // too. The limits are compared in 16.16: on an axis from 100 to 900, 900.5 becomes
        // 59,015,168, above 58,982,400, and is refused instead of being pulled back to 900.
        if (!(value * fixedOne >= static_cast<double>(axis.minimum) && value * fixedOne <= static_cast<double>(axis.maximum))) {
            return false;
        }
        // The range test above keeps lround within what FT_Fixed holds. The limits are whole 16.16
        // numbers, so rounding a value between them cannot carry it outside.
        coordinates.push_back(static_cast<FT_Fixed>(std::lround(value * fixedOne)));
    }
    return FT_Set_Var_Design_Coordinates(face, variations.num_axis, coordinates.data()) == 0;
}

// OS/2's weight and width classes of the instance, from its wght and wdth coordinates.
void setClasses(FT_Face face, const FT_MM_Var& variations, ByteBuffer& out, const TablePlace& os2) {
    // The coordinates are read back from the face, so a named instance and one given by
    // coordinates are treated alike. If they cannot be read, or OS/2 is too short, the classes
    // stay as copied and the conversion goes on.
    std::vector<FT_Fixed> coordinates(variations.num_axis);
    if (os2.length < widthClassField + 2 ||
        FT_Get_Var_Design_Coordinates(face, variations.num_axis, coordinates.data()) != 0) {
        return;
    }
    // The width class of each step, by the width in percent of the normal one.
    constexpr std::array widthOfClass{50.0, 62.5, 75.0, 87.5, 100.0, 112.5, 125.0, 150.0, 200.0};
    for (FT_UInt i = 0; i < variations.num_axis; ++i) {
        const double value = static_cast<double>(coordinates[i]) / fixedOne;
        if (variations.axis[i].tag == tableTag("wght")) {
            // The class is the rounded coordinate held to 1 through 1000: 350.4 gives 350, and an
            // axis that reaches 0 gives 1.
            poke16(out, os2.offset + weightClassField, static_cast<std::uint32_t>(std::clamp(std::lround(value), 1L, 1000L)));
        } else if (variations.axis[i].tag == tableTag("wdth")) {
            std::size_t nearest = 0;
            for (std::size_t c = 1; c < widthOfClass.size(); ++c) {
                // The strict comparison leaves a tie with the narrower class: 81.25 is 6.25 from
                // both 75 and 87.5, and stays with 75, class 3.
                if (std::abs(widthOfClass[c] - value) < std::abs(widthOfClass[nearest] - value)) nearest = c;
            }
            // Classes count from 1 and the array from 0: a width of 100 is found at index 4 and
            // written as class 5.
            poke16(out, os2.offset + widthClassField, static_cast<std::uint32_t>(nearest + 1));
        }
    }
}

// A field of hhea, vhea, OS/2 or post that MVAR can move, and where FreeType keeps its
// value for the instance.
struct VariedField {
    // The tag finds the copied table in the new font, while `source` below finds FreeType's parsed
    // form of the same table.
    std::uint32_t table;
    // In bytes from the start of the table; the field there is 16 bits wide.
    std::size_t offset;
    FT_Sfnt_Tag source;
    // The pointer is cast without a check, so it must be the structure that FT_Get_Sfnt_Table
    // returns for `source`.
    std::int32_t (*value)(const void* table);
};

// The member is a template argument, so each instantiation is a plain function whose address fits
// in the constant table below. Signed and unsigned 16-bit members both widen to 32 bits without
// loss.
template <class Table, auto field>
std::int32_t valueOf(const void* table) {
    return static_cast<std::int32_t>(static_cast<const Table*>(table)->*field);
}

// Within a row the tag, the FreeType table number and the structure must belong together; the
// compiler checks just that the member belongs to the structure. The ascender, descender and line
// gap of hhea have no row, so they stay as copied.
constexpr VariedField variedFields[] = {
    {tableTag("hhea"), 18, FT_SFNT_HHEA, &valueOf<TT_HoriHeader, &TT_HoriHeader::caret_Slope_Rise>},
    {tableTag("hhea"), 20, FT_SFNT_HHEA, &valueOf<TT_HoriHeader, &TT_HoriHeader::caret_Slope_Run>},
    {tableTag("hhea"), 22, FT_SFNT_HHEA, &valueOf<TT_HoriHeader, &TT_HoriHeader::caret_Offset>},
    {tableTag("vhea"), 4, FT_SFNT_VHEA, &valueOf<TT_VertHeader, &TT_VertHeader::Ascender>},
    {tableTag("vhea"), 6, FT_SFNT_VHEA, &valueOf<TT_VertHeader, &TT_VertHeader::Descender>},
    {tableTag("vhea"), 8, FT_SFNT_VHEA, &valueOf<TT_VertHeader, &TT_VertHeader::Line_Gap>},
    {tableTag("vhea"), 18, FT_SFNT_VHEA, &valueOf<TT_VertHeader, &TT_VertHeader::caret_Slope_Rise>},
    {tableTag("vhea"), 20, FT_SFNT_VHEA, &valueOf<TT_VertHeader, &TT_VertHeader::caret_Slope_Run>},
    {tableTag("vhea"), 22, FT_SFNT_VHEA, &valueOf<TT_VertHeader, &TT_VertHeader::caret_Offset>},
    {tableTag("OS/2"), 10, FT_SFNT_OS2, &valueOf<TT_OS2, &TT_OS2::ySubscriptXSize>},
    {tableTag("OS/2"), 12, FT_SFNT_OS2, &valueOf<TT_OS2, &TT_OS2::ySubscriptYSize>},
    {tableTag("OS/2"), 14, FT_SFNT_OS2, &valueOf<TT_OS2, &TT_OS2::ySubscriptXOffset>},
    {tableTag("OS/2"), 16, FT_SFNT_OS2, &valueOf<TT_OS2, &TT_OS2::ySubscriptYOffset>},
    {tableTag("OS/2"), 18, FT_SFNT_OS2, &valueOf<TT_OS2, &TT_OS2::ySuperscriptXSize>},
    {tableTag("OS/2"), 20, FT_SFNT_OS2, &valueOf<TT_OS2, &TT_OS2::ySuperscriptYSize>},
    {tableTag("OS/2"), 22, FT_SFNT_OS2, &valueOf<TT_OS2, &TT_OS2::ySuperscriptXOffset>},
    {tableTag("OS/2"), 24, FT_SFNT_OS2, &valueOf<TT_OS2, &TT_OS2::ySuperscriptYOffset>},
    {tableTag("OS/2"), 26, FT_SFNT_OS2, &valueOf<TT_OS2, &TT_OS2::yStrikeoutSize>},
    {tableTag("OS/2"), 28, FT_SFNT_OS2, &valueOf<TT_OS2, &TT_OS2::yStrikeoutPosition>},
    {tableTag("OS/2"), 68, FT_SFNT_OS2, &valueOf<TT_OS2, &TT_OS2::sTypoAscender>},
    {tableTag("OS/2"), 70, FT_SFNT_OS2, &valueOf<TT_OS2, &TT_OS2::sTypoDescender>},
    {tableTag("OS/2"), 72, FT_SFNT_OS2, &valueOf<TT_OS2, &TT_OS2::sTypoLineGap>},
    {tableTag("OS/2"), 74, FT_SFNT_OS2, &valueOf<TT_OS2, &TT_OS2::usWinAscent>},
    {tableTag("OS/2"), 76, FT_SFNT_OS2, &valueOf<TT_OS2, &TT_OS2::usWinDescent>},
    {tableTag("OS/2"), 86, FT_SFNT_OS2, &valueOf<TT_OS2, &TT_OS2::sxHeight>},
    {tableTag("OS/2"), 88, FT_SFNT_OS2, &valueOf<TT_OS2, &TT_OS2::sCapHeight>},
    {tableTag("post"), 8, FT_SFNT_POST, &valueOf<TT_Postscript, &TT_Postscript::underlinePosition>},
    {tableTag("post"), 10, FT_SFNT_POST, &valueOf<TT_Postscript, &TT_Postscript::underlineThickness>},
};

// Writes FreeType's values of the instance into the copied tables that hold the field.
void setVariedFields(FT_Face face, ByteBuffer& out, const std::vector<TablePlace>& places) {
    // The face must already stand at the instance's point, since the values are taken from its
    // tables as FreeType holds them now.
    for (const VariedField& field : variedFields) {
        const TablePlace place = placeOf(places, field.table);
        const void* table = FT_Get_Sfnt_Table(face, field.source);
        // A field is left alone when FreeType has no such table or the copied one ends before the
        // field's two bytes, so nothing is written into the table that follows.
        if (table == nullptr || place.length < field.offset + 2) continue;
        // OS/2 of version 1 and older ends before the heights.
        if (field.source == FT_SFNT_OS2 && field.offset >= 86 && static_cast<const TT_OS2*>(table)->version < 2) continue;
        // A negative value keeps its two's complement form in the low 16 bits: -200 is written as
        // 0xFF38.
        poke16(out, place.offset + field.offset, static_cast<std::uint32_t>(field.value(table)));
    }
}

// The static font of the face at the point `request` names.
ConversionError buildInstance(FT_Face face, const InstanceRequest& request, ConvertedFont& font,
                              ConversionFailure& failure) {
    // isVariable is false for a face that is not an sfnt as well, so this test comes first to give
    // that case its own error.
    if (!FT_IS_SFNT(face)) return fail(failure, ConversionError::notSfnt);
    if (!isVariable(face)) return fail(failure, ConversionError::notVariable);
    const Variations variations(face);
    if (!variations) return fail(failure, ConversionError::unreadableTable);
    // This changes the state of the face, and the outlines, advances, header fields and classes
    // read below all depend on it. It has to come before any of them.
    if (!setInstance(face, *variations, request)) return fail(failure, ConversionError::noSuchInstance);

    const std::vector<std::uint32_t> kept = tablesToCopy(face, tablesLeftOut);
    // The binary search relies on `kept` being in ascending order of tag. The parameter takes a
    // literal of exactly four letters and its terminating null.
    const auto found = [&](const char (&tag)[5]) { return std::ranges::binary_search(kept, tableTag(tag)); };
    // maxp is looked for in the face and not in `kept`, because it is written anew and therefore
    // left out of the copy.
    if (!found("head") || !found("hhea") || !hasTable(face, tableTag("maxp"))) {
        return fail(failure, ConversionError::missingTable);
    }
    const bool vertical = FT_HAS_VERTICAL(face) && found("vhea");
    // glyf, loca, maxp and hmtx; vmtx too where the face has vertical metrics.
    const std::size_t tableCount = kept.size() + glyphTableTags.size() + (vertical ? 2 : 1);
    // The writer takes the count in 16 bits, so a larger one is refused before the cast could cut
    // it.
    if (tableCount > 0xFFFF) return fail(failure, ConversionError::tooManyTables);
    const auto glyphCount = glyphCountOf(face, failure);
    // glyphCountOf has already noted the failure, so its error is passed on as it is.
    if (glyphCount == 0) return failure.error;

    SfntWriter writer(font.bytes, static_cast<std::uint16_t>(tableCount));
    std::vector<TablePlace> places;
    if (const auto error = copyTables(face, kept, writer, places, failure); error != ConversionError::none) return error;
    // Places are kept as offsets, not pointers, so they still hold after the font's bytes have
    // grown with the tables written below.
    const TablePlace head = placeOf(places, tableTag("head"));
    const TablePlace hhea = placeOf(places, tableTag("hhea"));
    const TablePlace vhea = placeOf(places, tableTag("vhea"));
    // The headers are filled in place later, and a shorter copy would have fields written past its
    // end. The length of vhea matters just when vertical metrics are written.
    if (head.length < headLength || hhea.length < metricsHeaderLength || (vertical && vhea.length < metricsHeaderLength)) {
        return fail(failure, ConversionError::unreadableTable);
    }

    GlyphTables tables;
    // This also fills tables.glyphs, from which both directions' metrics are made, and the offsets
    // for loca, so the steps below cannot move ahead of it.
    if (const auto error = writeGlyphTable(face, glyphCount, writer, tables, failure); error != ConversionError::none) {
        return error;
    }
    DirectionMetrics horizontal, verticalMetrics;
    for (const GlyphFacts& facts : tables.glyphs) {
        const GlyphBox& box = facts.box;
        // The left bearing is the box's left edge: a box from 50 to 450 gives a bearing of 50 and
        // a size of 400. A glyph without an outline has an all-zero box and keeps just its
        // advance.
        horizontal.add(facts.advance, box.xMin, box.xMax - box.xMin, facts.hasOutline);
        if (vertical) {
            // The top bearing is the distance from the vertical origin down to the top of the
            // written points: an origin at 880.4 and a top at 800 give 80.
            const std::int32_t top = facts.hasOutline ? roundCoordinate(facts.verticalOrigin) - box.yMax : 0;
            verticalMetrics.add(facts.verticalAdvance, top, box.yMax - box.yMin, facts.hasOutline);
        }
    }
    writeDirection(writer, tableTag("hmtx"), horizontal, hhea.offset);
    if (vertical) writeDirection(writer, tableTag("vmtx"), verticalMetrics, vhea.offset);
    writeLoca(writer, tables);
    writeMaxp(writer, tables, sourceMaxpOf(face).view());
    // The headers are patched in the writer's own buffer, after the tables are written and before
    // finish(), so that it works on their final contents.
    ByteBuffer& out = writer.bytes();
    completeHead(out, head.offset, tables);
    setVariedFields(face, out, places);
    setClasses(face, *variations, out, placeOf(places, tableTag("OS/2")));
    if (!writer.finish()) return fail(failure, ConversionError::fontTooLarge);
    out.shrink();
    font.glyphCount = glyphCount;
    font.outlinesConverted = true;
    return ConversionError::none;
}

// Emptied at the start because the axes and instances are appended, and again on failure so that
// the caller is not left with axes gathered before the error.
bool readSpace(const FT_Open_Args& args, std::uint32_t faceIndex, DesignSpace& space, ConversionFailure& failure) {
    space = DesignSpace{};
    if (runOnFace(args, faceIndex, failure, [&](FT_Face face) { return gatherDesignSpace(face, space, failure); })) return true;
    space = DesignSpace{};
    return false;
}

bool instance(const FT_Open_Args& args, std::uint32_t faceIndex, const InstanceRequest& request, ConvertedFont& font,
              ConversionFailure& failure) {
    return runConversion(args, faceIndex, font, failure,
                         [&](FT_Face face) { return buildInstance(face, request, font, failure); });
}

}  // namespace

bool readDesignSpaceFile(const char* path, std::uint32_t faceIndex, DesignSpace& space, ConversionFailure& failure) {
    return readSpace(FreeTypeFace::pathArgs(path), faceIndex, space, failure);
}

// FreeType reads a memory font in place without copying it, so the bytes must stay valid and
// unchanged until the call returns. The same holds for instanceFontBytes.
bool readDesignSpaceBytes(std::span<const std::uint8_t> bytes, std::uint32_t faceIndex, DesignSpace& space,
                          ConversionFailure& failure) {
    return readSpace(FreeTypeFace::memoryArgs(bytes), faceIndex, space, failure);
}

bool instanceFontFile(const char* path, std::uint32_t faceIndex, const InstanceRequest& request, ConvertedFont& font,
                      ConversionFailure& failure) {
    return instance(FreeTypeFace::pathArgs(path), faceIndex, request, font, failure);
}

bool instanceFontBytes(std::span<const std::uint8_t> bytes, std::uint32_t faceIndex, const InstanceRequest& request,
                       ConvertedFont& font, ConversionFailure& failure) {
    return instance(FreeTypeFace::memoryArgs(bytes), faceIndex, request, font, failure);
}

}  // namespace tovan
