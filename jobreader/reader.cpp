// The token reader: envelope, header line, value, attribute, operator and data-length
// tokens, each read through the bounded ByteView and checked against the writer's own
// validity tables, so the reader accepts exactly what the stream writer can write.
#include "jobreader/reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <string>

#include "streamwriter/tokens.h"

namespace tovan {

namespace {

struct TagInfo {
    bool valid = false;
    ValueShape shape = ValueShape::single;
    ElementType type = ElementType::ubyte;
};

constexpr std::array<std::uint8_t, 6> elementWidths = {1, 2, 4, 2, 4, 4};

// Every value tag: a shape base plus an element-type offset of 0 to 5, and 0xC7.
constexpr std::array<TagInfo, 256> buildTagTable() {
    std::array<TagInfo, 256> table{};
    constexpr struct {
        std::uint8_t base;
        ValueShape shape;
    } bases[] = {{0xC0, ValueShape::single}, {0xC8, ValueShape::array}, {0xD0, ValueShape::pair}, {0xE0, ValueShape::box}};
    for (const auto& b : bases) {
        for (std::uint8_t t = 0; t < 6; ++t) table[b.base + t] = {true, b.shape, static_cast<ElementType>(t)};
    }
    table[0xC7] = {true, ValueShape::array, ElementType::ubyte};
    return table;
}
constexpr auto tagTable = buildTagTable();

constexpr std::uint8_t attributeToken = 0xF8;
constexpr std::uint8_t longLengthToken = 0xFA;
constexpr std::uint8_t shortLengthToken = 0xFB;
constexpr std::uint8_t countTag = 0xC1;

// Operators whose data follows the operator token with no length token, the length
// travelling in an attribute. Vendor command 0x1003 (operator 0x46 with the command
// identifier 0x7A761003 under 0x91) is the one such command; its length is 0x92.
struct RawDataRule {
    std::uint8_t code;
    std::uint8_t selectorId;
    std::uint32_t selector;
    std::uint8_t lengthId;
};
constexpr RawDataRule rawDataRules[] = {{0x46, 0x91, 0x7A761003, 0x92}};

std::string hexByte(std::uint8_t b) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", b);
    return text;
}

std::string quotedFound(ByteView bytes, std::size_t at) {
    const auto b = bytes.u8(at);
    if (!b) return "the end of the job";
    return hexByte(*b);
}

}  // namespace

std::size_t Value::width() const { return elementWidths[static_cast<std::size_t>(type)]; }

double Value::number(std::size_t i) const {
    const ByteView view(elements);
    const std::size_t at = i * width();
    switch (type) {
        case ElementType::ubyte: return view.u8(at).value_or(0);
        case ElementType::uint16: return view.u16le(at).value_or(0);
        case ElementType::uint32: return view.u32le(at).value_or(0);
        case ElementType::sint16: return static_cast<std::int16_t>(view.u16le(at).value_or(0));
        case ElementType::sint32: return static_cast<std::int32_t>(view.u32le(at).value_or(0));
        case ElementType::real32: return std::bit_cast<float>(view.u32le(at).value_or(0));
    }
    return 0;
}

std::int64_t Value::integer(std::size_t i) const { return static_cast<std::int64_t>(number(i)); }

std::string_view Value::text() const {
    return {reinterpret_cast<const char*>(elements.data()), elements.size()};
}

bool operator==(const Value& a, const Value& b) {
    return a.tag == b.tag && a.count == b.count && std::ranges::equal(a.elements, b.elements);
}

const Value* Operator::find(std::uint8_t id) const {
    for (const Attribute& a : attributes) {
        if (a.id == id && id != 0) return &a.value;
    }
    return nullptr;
}

std::size_t Operator::end() const {
    switch (dataForm) {
        case DataForm::shortLength: return dataOffset + 2 + data.size();
        case DataForm::longLength: return dataOffset + 5 + data.size();
        case DataForm::raw: return dataOffset + data.size();
        case DataForm::none: break;
    }
    return codeOffset + 1;
}

JobReader::JobReader(std::span<const std::uint8_t> bytes, ReadMode mode) : all_(bytes), bytes_(bytes), mode_(mode) {}

void JobReader::setAvailable(std::size_t available) {
    bytes_ = ByteView(all_.first(std::min(available, all_.size())));
}

// After a step that did not read whole: with bytes still to come, forget the fault and go
// back to where the step began, to read it again later.
bool JobReader::waitForMore(std::size_t from) {
    needsMore_ = false;
    if (bytes_.size() == all_.size()) return false;
    needsMore_ = true;
    error_ = {};
    finished_ = false;
    closingEscape_.reset();
    position_ = from;
    return false;
}

bool JobReader::fail(JobFault fault, std::size_t offset, std::string expected, std::string found) {
    if (!error_) error_ = JobError{fault, offset, std::move(found), std::move(expected)};
    finished_ = true;
    return false;
}

bool JobReader::readHeader(StreamHeader& header) {
    needsMore_ = false;
    if (readHeaderLine(header)) return true;
    return waitForMore(0);
}

bool JobReader::readHeaderLine(StreamHeader& header) {
    header = StreamHeader{};
    if (mode_ == ReadMode::tokens || headerRead_) return true;
    // A fixed text at the current position; on a mismatch, the first differing byte.
    auto expectText = [&](std::string_view text, JobFault fault, const char* what) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto b = bytes_.u8(position_ + i);
            if (!b || *b != static_cast<std::uint8_t>(text[i])) {
                return fail(fault, position_ + i, what, quotedFound(bytes_, position_ + i));
            }
        }
        position_ += text.size();
        return true;
    };
    // A number as the header line writes it: decimal digits, no sign, no leading zero.
    auto expectNumber = [&](std::uint16_t& out) {
        const std::size_t start = position_;
        std::uint32_t value = 0;
        std::size_t digits = 0;
        for (auto b = bytes_.u8(position_); b && *b >= '0' && *b <= '9'; b = bytes_.u8(position_)) {
            if ((digits == 1 && value == 0) || digits == 5) break;
            value = value * 10 + static_cast<std::uint32_t>(*b - '0');
            ++digits;
            ++position_;
        }
        if (digits == 0 || value > 0xFFFF) {
            return fail(JobFault::brokenHeaderLine, digits == 0 ? start : start + digits - 1,
                        "a decimal number from 0 to 65535", quotedFound(bytes_, digits == 0 ? start : start + digits - 1));
        }
        out = static_cast<std::uint16_t>(value);
        return true;
    };

    if (bytes_.u8(0) == std::uint8_t{0x1B}) {
        if (!expectText(jobEscape, JobFault::brokenEnvelope, "the job-language escape ESC %-12345X")) return false;
        if (!expectText(languageSwitchLine, JobFault::brokenEnvelope,
                        "the language switch line \"@QEM ENTER LANGUAGE=TOVAN\" and a line feed"))
            return false;
        envelope_ = header.envelope = true;
    }
    header.lineOffset = position_;
    if (!expectText(headerLanguage, JobFault::brokenHeaderLine, "the stream header line \") ZV-TOVAN\"")) return false;
    if (!expectText(";", JobFault::brokenHeaderLine, "\";\" and the header line's first number")) return false;
    if (!expectNumber(header.firstNumber)) return false;
    if (!expectText(";", JobFault::brokenHeaderLine, "\";\" and the header line's second number")) return false;
    if (!expectNumber(header.secondNumber)) return false;
    if (!expectText(headerCommentKeyword, JobFault::brokenHeaderLine, "\";Comment\"")) return false;
    const std::size_t commentStart = position_;
    const auto rest = bytes_.from(commentStart).bytes();
    const auto lineFeed = std::ranges::find(rest, std::uint8_t{0x0A});
    if (lineFeed == rest.end()) {
        return fail(JobFault::brokenHeaderLine, bytes_.size(), "the line feed that ends the stream header line",
                    "the end of the job");
    }
    header.comment = rest.first(static_cast<std::size_t>(lineFeed - rest.begin()));
    position_ = commentStart + header.comment.size() + 1;
    header.tokensOffset = position_;
    headerRead_ = true;
    return true;
}

bool JobReader::readValue(Value& value) {
    const std::size_t at = position_;
    const std::uint8_t tag = bytes_.bytes()[at];  // the caller has seen it
    const TagInfo& info = tagTable[tag];
    value.tag = tag;
    value.shape = info.shape;
    value.type = info.type;
    value.offset = at;
    std::size_t next = at + 1;
    switch (info.shape) {
        case ValueShape::single: value.count = 1; break;
        case ValueShape::pair: value.count = 2; break;
        case ValueShape::box: value.count = 4; break;
        case ValueShape::array: {
            const auto countToken = bytes_.u8(next);
            if (!countToken) return fail(JobFault::valueCutOff, at, "an array's count token", "the end of the job");
            if (*countToken != countTag) {
                return fail(JobFault::badArrayCount, next, "the UInt16 count token 0xC1 of an array", hexByte(*countToken));
            }
            const auto count = bytes_.u16le(next + 1);
            if (!count) return fail(JobFault::valueCutOff, at, "an array's two count bytes", "the end of the job");
            value.count = *count;
            next += 3;
            break;
        }
    }
    const std::size_t length = static_cast<std::size_t>(value.count) * value.width();
    if (!bytes_.has(next, length)) {
        return fail(JobFault::valueCutOff, at,
                    std::to_string(length) + " bytes of value after the tag " + hexByte(tag),
                    std::to_string(bytes_.size() - next) + " bytes before the end");
    }
    // Taken straight from the checked bytes, not through an optional copy of the span: the
    // copy's two halves are stored apart and read back as one, which stalls the processor
    // on every value.
    value.elements = bytes_.bytes().subspan(next, length);
    position_ = next + length;
    return true;
}

bool JobReader::readData(Operator& op) {
    const std::size_t at = position_;
    for (const RawDataRule& rule : rawDataRules) {
        if (op.code != rule.code) continue;
        const Value* selector = op.find(rule.selectorId);
        const Value* length = op.find(rule.lengthId);
        if (selector == nullptr || length == nullptr || selector->tag != 0xC2 || length->tag != 0xC2 ||
            selector->integer(0) != rule.selector)
            continue;
        const auto data = bytes_.slice(at, static_cast<std::size_t>(length->integer(0)));
        if (!data) {
            return fail(JobFault::dataPastEnd, at,
                        std::to_string(length->integer(0)) + " bytes of data as attribute " + hexByte(rule.lengthId) +
                            " declares",
                        std::to_string(bytes_.size() - at) + " bytes before the end");
        }
        op.dataForm = DataForm::raw;
        op.dataOffset = at;
        op.data = *data;
        position_ = at + data->size();
        return true;
    }
    const auto token = bytes_.u8(at);
    if (token != longLengthToken && token != shortLengthToken) return true;
    const bool shortForm = token == shortLengthToken;
    std::optional<std::uint32_t> length;
    if (shortForm) {
        if (const auto v = bytes_.u8(at + 1)) length = *v;
    } else {
        length = bytes_.u32le(at + 1);
    }
    if (!length) {
        return fail(JobFault::valueCutOff, at, shortForm ? "a one-byte data length" : "a four-byte data length",
                    "the end of the job");
    }
    const std::size_t start = at + (shortForm ? 2 : 5);
    const auto data = bytes_.slice(start, *length);
    if (!data) {
        return fail(JobFault::dataPastEnd, at, std::to_string(*length) + " bytes of embedded data",
                    std::to_string(bytes_.size() - start) + " bytes before the end");
    }
    op.dataForm = shortForm ? DataForm::shortLength : DataForm::longLength;
    op.dataOffset = at;
    op.data = *data;
    position_ = start + *length;
    // The next token lies past data that nobody may read: ask for its bytes now, while the
    // consumer works on this operator, rather than wait for them on the next call.
    if (position_ < bytes_.size()) __builtin_prefetch(bytes_.bytes().data() + position_);
    return true;
}

bool JobReader::closeJob() {
    finished_ = true;
    if (!envelope_) return false;
    if (position_ == bytes_.size()) {
        return fail(JobFault::missingClosingEscape, position_, "the closing job-language escape ESC %-12345X",
                    "the end of the job");
    }
    for (std::size_t i = 0; i < jobEscape.size(); ++i) {
        const auto b = bytes_.u8(position_ + i);
        if (b != static_cast<std::uint8_t>(jobEscape[i])) {
            return fail(JobFault::brokenEnvelope, position_ + i, "the closing job-language escape ESC %-12345X",
                        quotedFound(bytes_, position_ + i));
        }
    }
    closingEscape_ = position_;
    position_ += jobEscape.size();
    if (position_ != bytes_.size()) {
        return fail(JobFault::bytesAfterClosingEscape, position_, "the end of the job after the closing escape",
                    std::to_string(bytes_.size() - position_) + " more bytes");
    }
    return false;
}

bool JobReader::next(Operator& op) {
    needsMore_ = false;
    const std::size_t from = position_;
    if (readOperator(op)) return true;
    if (!finished_ || error_ || bytes_.size() < all_.size()) return waitForMore(from);
    return false;
}

// The attributes are read in place: the operator's vector keeps its elements from one
// operator to the next, and each value is read straight into the slot it ends up in.
bool JobReader::readOperator(Operator& op) {
    op.dataForm = DataForm::none;
    op.data = {};
    op.dataOffset = 0;
    std::size_t count = 0;  // attributes complete
    bool pending = false;   // attributes[count] holds a value that no attribute token has named yet
    // Cut back to the attributes read, keeping the capacity. Only ever shrinks, so it is an
    // erase at the end, a store, rather than a resize that carries a growing path along.
    const auto trim = [&] {
        op.attributes.erase(op.attributes.begin() + static_cast<std::ptrdiff_t>(count), op.attributes.end());
    };
    const auto stop = [&](bool result) {
        trim();
        return result;
    };
    if (finished_) return stop(false);
    if (mode_ == ReadMode::job && !headerRead_) {
        return stop(fail(JobFault::brokenHeaderLine, 0, "the header line to be read before the first operator"));
    }
    const auto bare = [&] {
        Attribute& a = op.attributes[count++];
        a.id = 0;
        a.offset = a.value.offset;
    };
    op.offset = position_;
    while (true) {
        const std::size_t at = position_;
        // The byte is checked against the end and read as it stands: an optional byte
        // costs more than the rest of a token's dispatch.
        if (at >= bytes_.size()) {
            if (pending || count > 0) {
                return stop(fail(JobFault::valuesWithoutOperator, op.offset, "an operator token after these values",
                                 "the end of the job"));
            }
            if (envelope_) return stop(closeJob());
            finished_ = true;
            return stop(false);
        }
        const std::uint8_t b = bytes_.bytes()[at];
        if (tagTable[b].valid) {
            if (pending) bare();
            if (count == op.attributes.size()) op.attributes.emplace_back();
            if (!readValue(op.attributes[count].value)) return stop(false);
            pending = true;
        } else if (b == attributeToken) {
            if (!pending) {
                return stop(fail(JobFault::attributeWithoutValue, at, "a value before the attribute token 0xF8"));
            }
            const auto id = bytes_.u8(at + 1);
            if (!id) return stop(fail(JobFault::valueCutOff, at, "the attribute id after 0xF8", "the end of the job"));
            if (attributeTable[*id] == 0) {
                return stop(
                    fail(JobFault::undefinedAttribute, at + 1, "an attribute id of the validity table", hexByte(*id)));
            }
            Attribute& a = op.attributes[count++];
            a.id = *id;
            a.offset = at;
            pending = false;
            position_ += 2;
        } else if (b == longLengthToken || b == shortLengthToken) {
            return stop(fail(JobFault::dataWithoutOperator, at, "an operator token before the data length", hexByte(b)));
        } else if (b < 0xC0 && operatorTable[b] != 0) {
            if (pending) bare();
            trim();
            op.code = b;
            op.codeOffset = at;
            position_ = at + 1;
            if (position_ == bytes_.size() && bytes_.size() < all_.size()) {
                // Whether data follows the operator token is not known yet.
                finished_ = true;
                return false;
            }
            return readData(op);
        } else if (b == static_cast<std::uint8_t>(jobEscape[0]) && envelope_) {
            if (pending || count > 0) {
                return stop(fail(JobFault::valuesWithoutOperator, op.offset, "an operator token after these values",
                                 "the closing escape"));
            }
            return stop(closeJob());
        } else if (b < 0xC0) {
            return stop(fail(JobFault::undefinedOperator, at, "an operator code of the validity table", hexByte(b)));
        } else {
            return stop(fail(JobFault::unknownTag, at, "a value, attribute, data length or operator token", hexByte(b)));
        }
    }
}

JobError readJob(std::span<const std::uint8_t> bytes, JobConsumer& consumer, ReadMode mode) {
    return readJob(bytes, bytes.size(), [&] { return bytes.size(); }, consumer, mode);
}

JobError readJob(std::span<const std::uint8_t> bytes, std::size_t available, const std::function<std::size_t()>& more,
                 JobConsumer& consumer, ReadMode mode) {
    JobReader reader(bytes, mode);
    reader.setAvailable(available);
    // More bytes for a step that ran past the available ones; false when none come.
    const auto wait = [&] {
        const std::size_t now = std::min(more(), bytes.size());
        if (now <= available) return false;
        available = now;
        reader.setAvailable(available);
        return true;
    };
    const auto cutOff = [&] {
        return JobError{JobFault::valueCutOff, available, "no more bytes could be read", "the rest of the job"};
    };
    StreamHeader header;
    while (!reader.readHeader(header)) {
        if (!reader.needsMore()) return reader.error();
        if (!wait()) return cutOff();
    }
    consumer.header(header);
    Operator op;
    while (true) {
        if (reader.next(op)) {
            consumer.operation(op);
        } else if (!reader.needsMore()) {
            break;
        } else if (!wait()) {
            return cutOff();
        }
    }
    if (!reader.error() && reader.closingEscape()) consumer.closing(*reader.closingEscape());
    return reader.error();
}

ReadResult readAllOperators(std::span<const std::uint8_t> bytes, ReadMode mode) {
    struct Gather : JobConsumer {
        ReadResult* result;
        void header(const StreamHeader& h) override { result->header = h; }
        void operation(const Operator& op) override { result->operators.push_back(op); }
    };
    ReadResult result;
    Gather gather;
    gather.result = &result;
    result.error = readJob(bytes, gather, mode);
    return result;
}

}  // namespace tovan
