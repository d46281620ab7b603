// Reads a TOVAN job from memory: the job-language envelope and the stream header line,
// then every token, as a sequence of operators, each with its attributes in the order
// they were written and its embedded data. Values and data are views into the caller's
// bytes, never copies; the bytes must outlive what the reader hands out. The first
// malformed byte ends the reading with its offset and what was expected there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "sfnt/bytes.h"
#include "jobreader/errors.h"

namespace tovan {

// Value tags are a shape base plus an element-type offset (0xC7 is a byte array).
enum class ValueShape : std::uint8_t { single, array, pair, box };
enum class ElementType : std::uint8_t { ubyte, uint16, uint32, sint16, sint32, real32 };

struct Value {
    std::uint8_t tag = 0;
    ValueShape shape = ValueShape::single;
    ElementType type = ElementType::ubyte;
    std::uint32_t count = 0;                  // elements: 1, 2, 4 or the array's count
    std::span<const std::uint8_t> elements;   // the element bytes, little-endian, in the job
    std::size_t offset = 0;                   // of the tag

    std::size_t width() const;                // bytes per element
    // Element i (below count) as a number; Real32 as its float value.
    double number(std::size_t i) const;
    // Element i as an integer (Real32 truncated).
    std::int64_t integer(std::size_t i) const;
    // The elements as text, for byte arrays.
    std::string_view text() const;

    // Same tag and the same element bytes, wherever they stand.
    friend bool operator==(const Value& a, const Value& b);
};

// An attribute: a value and the id of the attribute token after it. Id 0, which no
// attribute has, marks a value that no attribute token follows (operator 0x7e has two).
struct Attribute {
    std::uint8_t id = 0;
    Value value;
    std::size_t offset = 0;  // of the attribute token (of the value, for id 0)

    friend bool operator==(const Attribute& a, const Attribute& b) { return a.id == b.id && a.value == b.value; }
};

// How an operator's embedded data was announced.
enum class DataForm : std::uint8_t {
    none,
    shortLength,  // 0xFB and a one-byte length
    longLength,   // 0xFA and a four-byte length
    raw,          // no length token: the length travels in an attribute (vendor command 0x1003)
};

struct Operator {
    std::uint8_t code = 0;
    std::size_t offset = 0;      // of the operator's first token (its first value, or the code)
    std::size_t codeOffset = 0;  // of the operator token
    std::vector<Attribute> attributes;
    DataForm dataForm = DataForm::none;
    std::span<const std::uint8_t> data;
    std::size_t dataOffset = 0;  // of the length token (of the data, for raw data)

    // The value of the first attribute with this id, or null.
    const Value* find(std::uint8_t id) const;
    // The offset just past the operator and its data.
    std::size_t end() const;
};

// The job-language envelope and the stream header line, as read.
struct StreamHeader {
    bool envelope = false;                  // the job opened with the escape and switch line
    std::size_t lineOffset = 0;             // of the header line's first byte
    std::uint16_t firstNumber = 0;
    std::uint16_t secondNumber = 0;
    std::span<const std::uint8_t> comment;  // the bytes between ";Comment" and the line feed
    std::size_t tokensOffset = 0;           // of the first token
};

// The bytes this system writes around a job.
inline constexpr std::string_view jobEscape = "\x1b%-12345X";
inline constexpr std::string_view languageSwitchLine = "@QEM ENTER LANGUAGE=TOVAN\n";
inline constexpr std::string_view headerLanguage = ") ZV-TOVAN";
inline constexpr std::string_view headerCommentKeyword = ";Comment";

enum class ReadMode : std::uint8_t {
    job,     // an envelope (optional), the header line, tokens, and the closing escape with the envelope
    tokens,  // tokens only, from the first byte to the last
};

// Pulls operators one at a time; the operator given to next() is reused, so reading a
// job allocates only while an operator has more attributes than any before it.
class JobReader {
public:
    explicit JobReader(std::span<const std::uint8_t> bytes, ReadMode mode = ReadMode::job);

    // Job mode: reads the envelope and the header line; call once, before next().
    bool readHeader(StreamHeader& header);
    // The next operator; false at the end of the job or at a fault (see error()).
    bool next(Operator& op);

    const JobError& error() const { return error_; }
    std::size_t position() const { return position_; }
    // Where the closing escape of an enveloped job stands, once it has been read.
    std::optional<std::size_t> closingEscape() const { return closingEscape_; }

    // For a job that arrives in pieces (read from a file in blocks, so that each block is
    // read while it is still in the processor's cache): only the first `available` bytes
    // are there. Where a header or operator does not read whole from them, next() and
    // readHeader() return false with needsMore() set, and the same call reads it again
    // once more bytes are available. Faults are only final once every byte is.
    void setAvailable(std::size_t available);
    bool needsMore() const { return needsMore_; }

private:
    bool fail(JobFault fault, std::size_t offset, std::string expected, std::string found = {});
    bool readHeaderLine(StreamHeader& header);
    bool readOperator(Operator& op);
    bool readValue(Value& value);
    bool readData(Operator& op);
    bool closeJob();

    bool waitForMore(std::size_t from);

    std::span<const std::uint8_t> all_;
    ByteView bytes_;  // the available bytes
    ReadMode mode_;
    bool needsMore_ = false;
    std::size_t position_ = 0;
    bool envelope_ = false;
    bool headerRead_ = false;
    bool finished_ = false;
    std::optional<std::size_t> closingEscape_;
    JobError error_;
};

// A consumer of a job's operators: the listing, the summary and the font collector are
// each one; none of them reads bytes itself.
class JobConsumer {
public:
    virtual ~JobConsumer() = default;
    virtual void header(const StreamHeader&) {}
    virtual void operation(const Operator& op) = 0;
    // After the last operator of an enveloped job, with the offset of its closing escape.
    virtual void closing(std::size_t) {}
};

// Reads the whole job (or bare token stream) and hands each operator to the consumer in
// order. Returns the first fault; everything before it has been handed over.
JobError readJob(std::span<const std::uint8_t> bytes, JobConsumer& consumer, ReadMode mode = ReadMode::job);

// The same for a job whose bytes arrive in blocks: `available` of them are there to begin
// with, and `more` is asked for the next ones whenever a header or operator runs past them;
// it returns how many are there then. Each operator goes to the consumer as soon as its
// bytes are there. When `more` brings none, the reading ends with a cut-off fault there.
JobError readJob(std::span<const std::uint8_t> bytes, std::size_t available, const std::function<std::size_t()>& more,
                 JobConsumer& consumer, ReadMode mode = ReadMode::job);

// Every operator of a job, for callers that want them all at once (values still view `bytes`).
struct ReadResult {
    StreamHeader header;
    std::vector<Operator> operators;
    JobError error;
};
ReadResult readAllOperators(std::span<const std::uint8_t> bytes, ReadMode mode = ReadMode::job);

}  // namespace tovan
