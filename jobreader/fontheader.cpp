// Decoding of the font header: the joined pieces are walked once through a bounded view,
// segment by segment in the order they must come, and every length is checked against
// the bytes that are really there before anything inside is read.
#include "jobreader/fontheader.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "sfnt/directory.h"

namespace tovan {

namespace {

// Takes 32 bits although it pads to four digits: the sfnt version also passes through it. The
// longest result, "0x" with eight digits and the closing zero, is 11 characters, so the 12-byte
// buffer never cuts it.
std::string hex16(std::uint32_t v) {
    char text[12];
    std::snprintf(text, sizeof text, "0x%04X", v);
    return text;
}

JobError headerFault(std::size_t at, std::string expected, std::string found = {}) {
    return JobError{JobFault::badFontHeader, at, std::move(found), std::move(expected)};
}

constexpr std::array<std::uint8_t, 2> terminatorTag = {0xFF, 0xFF};

// The array reference takes exactly two letters and their closing zero, so a tag literal of
// another length does not compile.
constexpr std::array<std::uint8_t, 2> segmentTag(const char (&text)[3]) {
    return {static_cast<std::uint8_t>(text[0]), static_cast<std::uint8_t>(text[1])};
}

// The segments in the order a header holds them; "VT" may be left out.
struct SegmentRule {
    std::array<std::uint8_t, 2> tag;
    bool optional;
};
// The last entry must stay mandatory: the skipping loop in run() moves past optional entries
// without checking for the end of this array.
constexpr SegmentRule segmentOrder[] = {
    {segmentTag("GT"), false}, {segmentTag("GC"), false}, {segmentTag("VE"), false},
    {segmentTag("VR"), false}, {segmentTag("VT"), true},  {terminatorTag, false},
};

// Tags come from the job and may hold any byte, so those outside printable ASCII show as '?' in
// the message.
std::string tagText(std::array<std::uint8_t, 2> tag) {
    if (tag == terminatorTag) return "the terminating segment FF FF";
    std::string text = "segment \"";
    for (const std::uint8_t c : tag) text += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    return text + "\"";
}

// Holds a view over header.bytes while it fills the other fields, so the bytes must be in place
// before construction and must not change until run() returns. A fault leaves the fields decoded
// so far filled in.
class HeaderDecoder {
public:
    explicit HeaderDecoder(FontHeader& header) : h_(header), view_(header.bytes) {}

    // Walks the segments from byte 8, just after the descriptor. Each turn reads a 6-byte frame
    // (two tag bytes, a 32-bit length), matches the tag to the expected rule, checks that the data
    // fits, and only then decodes it. `rule` stays inside segmentOrder because matching its last
    // entry ends the loop.
    JobError run() {
        if (auto e = descriptor()) return e;
        std::size_t at = 8;
        std::size_t rule = 0;
        while (true) {
            const auto tag0 = view_.u8(at);
            const auto tag1 = view_.u8(at + 1);
            const auto length = view_.u32(at + 2);
            if (!tag0 || !tag1 || !length) {
                return headerFault(at, "the 6-byte frame of " + tagText(segmentOrder[rule].tag), "the end of the header");
            }
            const std::array<std::uint8_t, 2> tag = {*tag0, *tag1};
            while (tag != segmentOrder[rule].tag && segmentOrder[rule].optional) ++rule;
            // An absent "VT" has been skipped by now. With FF FF right after "VR", rule moves from
            // 4 to 5 and matches; any other unexpected, repeated or misplaced tag fails here.
            if (tag != segmentOrder[rule].tag) return headerFault(at, tagText(segmentOrder[rule].tag), tagText(tag));
            if (!view_.has(at + 6, *length)) {
                // The subtraction cannot wrap: the six frame bytes were read just above, so the
                // view reaches at least to at + 6.
                return headerFault(at + 2, std::to_string(*length) + " bytes of segment data as its length declares",
                                   std::to_string(view_.size() - at - 6) + " bytes left in the header");
            }
            const HeaderSegment segment{tag, at, *length};
            // Must come before segmentData(), which takes the index of the last entry as the index
            // of the segment it decodes.
            h_.segments.push_back(segment);
            if (auto e = segmentData(segment)) return e;
            // The next frame follows the data with no padding between: a "GT" at 8 with 1000 bytes
            // of data puts "GC" at 8 + 6 + 1000 = 1014.
            at = segment.dataStart() + segment.length;
            if (tag == terminatorTag) break;
            ++rule;
        }
        if (at != view_.size()) {
            return headerFault(at, "the end of the header after the terminating segment",
                               std::to_string(view_.size() - at) + " more bytes");
        }
        return {};
    }

private:
    void part(HeaderPartKind kind, std::size_t start, std::size_t length, std::size_t index = 0) {
        h_.parts.push_back({kind, index, start, length});
    }

    JobError descriptor() {
        const auto leading = view_.u16(0);
        const auto mapping = view_.u16(2);
        const auto format = view_.u8(4);
        const auto reserved = view_.u8(5);
        const auto codes = view_.u16(6);
        // The code count is the last field of the descriptor, so when it can be read, the fields
        // before it were read too; this one test covers every dereference below.
        if (!codes) return headerFault(0, "the 8-byte font descriptor", std::to_string(view_.size()) + " bytes");
        if (*leading != 0) return headerFault(0, "0 in descriptor bytes 0-1", hex16(*leading));
        if (*format != 1) return headerFault(4, "1 in descriptor byte 4", hex16(*format));
        if (*reserved != 0) return headerFault(5, "0 in descriptor byte 5", hex16(*reserved));
        h_.descriptor = {*leading, *mapping, *format, *reserved, *codes};
        part(HeaderPartKind::descriptor, 0, 8);
        return {};
    }

    // Decodes the data of one segment whose bytes run() has found to be present. Each branch
    // checks the length first, since the reads after it dereference their results without a
    // further test. Length faults point at s.start + 2, the length field of the frame; content
    // faults point into the data.
    JobError segmentData(const HeaderSegment& s) {
        const std::size_t index = h_.segments.size() - 1;
        const std::size_t at = s.dataStart();
        const ByteView data = ByteView(view_.bytes().subspan(at, s.length));
        if (s.tag == segmentTag("GT")) {
            part(HeaderPartKind::segmentFrame, s.start, 6, index);
            return gt(data, at);
        }
        if (s.tag == segmentTag("GC")) {
            if (s.length != 6 && s.length != 12) return headerFault(s.start + 2, "a \"GC\" length of 6 or 12", std::to_string(s.length));
            for (std::size_t i = 0; i < s.length; i += 2) h_.gcWords.push_back(*data.u16(i));
            DefaultCharacters& d = h_.defaultCharacters;
            d.format = h_.gcWords[0];
            d.character = h_.gcWords[1];
            // Two limits apply, the declared count and the words present. Six bytes give three
            // words and no range; twelve give six words and so at most one range, even if the
            // count says 2.
            for (std::size_t r = 0, word = 3; r < h_.gcWords[2] && word + 3 <= h_.gcWords.size(); ++r, word += 3) {
                d.ranges.push_back({h_.gcWords[word], h_.gcWords[word + 1], h_.gcWords[word + 2]});
            }
        } else if (s.tag == segmentTag("VE")) {
            const auto count = data.u16(0);
            // The count is tested first because the length formula dereferences it. Three ranges
            // need 2 + 4 x 3 = 14 bytes, and a count of 0 needs exactly 2.
            if (!count || s.length != 2 + 4u * *count) {
                return headerFault(s.start + 2, "a \"VE\" length of 2 + 4 x its range count",
                                   std::to_string(s.length) + (count ? " for " + std::to_string(*count) + " ranges" : ""));
            }
            for (std::size_t i = 0; i < *count; ++i) h_.horizontalRanges.push_back({*data.u16(2 + 4 * i), *data.u16(4 + 4 * i)});
        } else if (s.tag == segmentTag("VR")) {
            if (s.length != 4) return headerFault(s.start + 2, "a \"VR\" length of 4", std::to_string(s.length));
            if (*data.u16(0) != 0) return headerFault(at, "0 before the descender in \"VR\"", hex16(*data.u16(0)));
            // Read as signed, unlike the other 16-bit fields here: FF 38 gives -200.
            h_.typoDescender = *data.s16(2);
        } else if (s.tag == segmentTag("VT")) {
            if (s.length < 4 || s.length % 4 != 0) {
                return headerFault(s.start + 2, "a \"VT\" length that is a multiple of 4, at least 4", std::to_string(s.length));
            }
            // The length is at least 4 here, so the subtraction cannot wrap.
            if (*data.u32(s.length - 4) != 0xFFFFFFFF) {
                return headerFault(at + s.length - 4, "FF FF FF FF after the last pair of \"VT\"");
            }
            h_.hasVerticalPairs = true;
            // Stops before the four closing bytes: a length of 12 gives pairs at 0 and 4. A length
            // of 4 gives none, yet hasVerticalPairs is still set, which tells an empty "VT" from
            // an absent one.
            for (std::size_t i = 0; i + 4 < s.length; i += 4) h_.verticalPairs.push_back({*data.u16(i), *data.u16(i + 2)});
            // "VT" is listed as two parts, frame and data, and returns here so that the shared
            // line at the end does not list it a second time as a whole segment.
            part(HeaderPartKind::segmentFrame, s.start, 6, index);
            part(HeaderPartKind::segmentData, at, s.length, index);
            return {};
        } else if (s.length != 0) {
            return headerFault(s.start + 2, "a length of 0 for the terminating segment", std::to_string(s.length));
        }
        // Reached by "GC", "VE", "VR" and the terminating segment, each listed as one part with
        // its frame included.
        part(HeaderPartKind::segment, s.start, 6 + s.length, index);
        return {};
    }

    // The "GT" data: an sfnt of the font-wide tables. `base` is its start within the header.
    JobError gt(ByteView data, std::size_t base) {
        const auto offsetTable = readOffsetTable(data);
        if (!offsetTable) return headerFault(base, "the 12-byte offset table of \"GT\"", std::to_string(data.size()) + " bytes");
        const OffsetTable& o = *offsetTable;
        if (o.sfntVersion != trueTypeSfntVersion) return headerFault(base, "the sfnt version 00 01 00 00", hex16(o.sfntVersion));
        // The three search fields follow from the table count in an sfnt: 9 tables give a
        // searchRange of 8 x 16 = 128, an entrySelector of 3 and a rangeShift of 9 x 16 - 128 =
        // 16.
        if (o.numTables == 0 || !o.searchFieldsFit()) {
            return headerFault(base + 4, "a table count above 0 with its searchRange, entrySelector and rangeShift",
                               std::to_string(o.numTables) + ", " + std::to_string(o.searchRange) + ", " +
                                   std::to_string(o.entrySelector) + ", " + std::to_string(o.rangeShift));
        }
        h_.sfntVersion = o.sfntVersion;
        h_.numTables = o.numTables;
        h_.searchRange = o.searchRange;
        h_.entrySelector = o.entrySelector;
        h_.rangeShift = o.rangeShift;
        part(HeaderPartKind::offsetTable, base, offsetTableBytes);
        // Counted from the start of the offset table, so the 12 bytes of that table are taken off
        // again for the directory part. It is also the lowest offset a table body may have.
        const std::size_t directoryEnd = o.directoryBytes();
        const auto directory = TableDirectory::read(data);
        if (!directory) {
            return headerFault(base + offsetTableBytes, "a directory of " + std::to_string(o.numTables) + " entries inside \"GT\"",
                               std::to_string(data.size() - offsetTableBytes) + " bytes");
        }
        part(HeaderPartKind::directory, base + offsetTableBytes, directoryEnd - offsetTableBytes);
        for (std::uint16_t i = 0; i < directory->size(); ++i) {
            // Where the record stands within "GT": the third one (i = 2) is at 12 + 2 x 16 = 44.
            // Its offset field is 8 bytes further on, after tag and checksum, which is where the
            // faults about placement point.
            const std::size_t at = offsetTableBytes + tableRecordBytes * i;
            const TableRecord record = directory->record(i);
            HeaderTable table;
            table.tag = tableTagLetters(record.tag);
            table.checksum = record.checksum;
            table.offset = record.offset;
            table.length = record.length;
            // The comparison is strict, so a repeated tag is refused as well as one out of order,
            // and a name stands for at most one table in findTable().
            if (!h_.tables.empty() && !(h_.tables.back().name() < table.name())) {
                return headerFault(base + at, "directory tags in ascending order", std::string(table.name()));
            }
            // "gdir" has an entry but no body in the header. Its start stays 0, which is no real
            // position, so code that reads bodies must look at the length first.
            if (table.name() == "gdir") {
                if (table.offset != 0 || table.length != 0) {
                    return headerFault(base + at + 8, "offset 0 and length 0 for \"gdir\"");
                }
            } else if (table.offset < directoryEnd || !data.has(table.offset, table.length)) {
                return headerFault(base + at + 8,
                                   "a table body after the directory and inside \"GT\" (" +
                                       std::to_string(data.size()) + " bytes)",
                                   "offset " + std::to_string(table.offset) + ", length " + std::to_string(table.length));
            } else {
                // Directory offsets count from the offset table; adding base turns them into
                // positions within the whole header, as tableBytes() and the parts list need.
                table.start = base + table.offset;
            }
            h_.tables.push_back(table);
        }
        for (const char* required : {"gdir", "head", "maxp"}) {
            if (h_.findTable(required) == nullptr) {
                return headerFault(base + 12, std::string("a \"") + required + "\" entry in the \"GT\" directory");
            }
        }
        // The bodies in the order they stand, for the parts list.
        std::vector<std::size_t> order;
        // Tables without a body, "gdir" among them, are left out, so no part of length 0 gets into
        // the list.
        for (std::size_t i = 0; i < h_.tables.size(); ++i) {
            if (h_.tables[i].length != 0) order.push_back(i);
        }
        // The directory is sorted by tag, but bodies may stand in another order. Sorting indices
        // instead of the tables keeps h_.tables in directory order and leaves each part's index
        // valid.
        std::ranges::sort(order, {}, [&](std::size_t i) { return h_.tables[i].start; });
        for (const std::size_t i : order) part(HeaderPartKind::tableBody, h_.tables[i].start, h_.tables[i].length, i);
        return {};
    }

    FontHeader& h_;
    ByteView view_;
};

}  // namespace

// The view for a lettered tag points into this segment, so it must not outlive it.
std::string_view HeaderSegment::name() const {
    if (tag == terminatorTag) return "end";
    return {reinterpret_cast<const char*>(tag.data()), tag.size()};
}

// Both ends of a range belong to it, and where ranges overlap the earlier one wins.
std::uint16_t DefaultCharacters::characterFor(std::uint16_t code) const {
    for (const DefaultCharacterRange& r : ranges) {
        if (code >= r.first && code <= r.last) return r.character;
    }
    return character;
}

const HeaderTable* FontHeader::findTable(std::string_view tag) const {
    for (const HeaderTable& t : tables) {
        if (t.name() == tag) return &t;
    }
    return nullptr;
}

// The result views `bytes` and lasts only as long as they stay unchanged. The bounds are checked
// again here because the entry passed in need not come from this header.
std::span<const std::uint8_t> FontHeader::tableBytes(const HeaderTable& table) const {
    if (table.length == 0 || !ByteView(bytes).has(table.start, table.length)) return {};
    return std::span<const std::uint8_t>(bytes).subspan(table.start, table.length);
}

// Fills `piece` only on success; it then views the operator's data without copying it, so that
// data must outlive the piece.
JobError headerPieceOf(const Operator& op, HeaderPiece& piece) {
    const Value* length = op.find(headerDataLengthId);
    if (length == nullptr || length->tag != 0xC1) {
        return {JobFault::badFontHeader, op.offset, {}, "the UInt16 header data length 0xa7"};
    }
    if (op.dataForm == DataForm::none || static_cast<std::size_t>(length->integer(0)) != op.data.size()) {
        return {JobFault::badFontHeader, op.dataForm == DataForm::none ? op.end() : op.dataOffset,
                op.dataForm == DataForm::none ? "no data" : std::to_string(op.data.size()) + " bytes",
                "embedded data of the " + std::to_string(length->integer(0)) + " bytes that 0xa7 declares"};
    }
    // The data closes the operator, so its first byte lies its own size before the operator's end.
    piece = {op.data, op.end() - op.data.size()};
    return {};
}

JobError decodeFontHeader(std::vector<std::uint8_t> bytes, FontHeader& header) {
    header = FontHeader{};
    // The decoder takes its view of header.bytes when constructed, so the bytes have to be moved
    // in first.
    header.bytes = std::move(bytes);
    return HeaderDecoder(header).run();
}

JobError decodeFontHeader(std::span<const HeaderPiece> pieces, FontHeader& header) {
    std::vector<std::uint8_t> joined;
    for (const HeaderPiece& p : pieces) joined.insert(joined.end(), p.bytes.begin(), p.bytes.end());
    JobError error = decodeFontHeader(std::move(joined), header);
    // JobError converts to true when there is a fault, so this returns on success.
    if (!error) return error;
    // From an offset within the header to the job offset of the piece that holds it.
    std::size_t start = 0;
    // `start` is where the piece begins in the joined bytes. With pieces of 100 and 50 bytes, a
    // fault at 120 passes the first and lands 20 bytes into the second. Empty pieces can hold no
    // offset and are passed over.
    for (const HeaderPiece& p : pieces) {
        if (error.offset < start + p.bytes.size()) {
            error.offset = p.jobOffset + (error.offset - start);
            return error;
        }
        start += p.bytes.size();
    }
    // A fault at the very end of the header, such as a missing frame, lies in no piece; it is
    // placed just after the last one.
    error.offset = pieces.empty() ? 0 : pieces.back().jobOffset + pieces.back().bytes.size();
    return error;
}

}  // namespace tovan
