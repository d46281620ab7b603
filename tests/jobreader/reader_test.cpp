// The token reader: every writer function's bytes read back as its operator and written
// again byte for byte; values as their numbers; the header line; one case per fault,
// stopped at its first byte; and every cut of a job ending in a fault inside its bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "jobreader/jobreader.h"
#include "support/capture.h"
#include "support/operator_calls.h"
#include "support/reemit.h"

namespace tovan {
namespace {

using testing::Bytes;
using testing::bytesOf;
using testing::CapturedStream;

// A view made from a literal stops at its first NUL, so this serves only for bytes without zeros;
// a piece that holds one is built with bytesOf and joined on by cat.
Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Runs the writer on a fresh stream, so offsets in the returned bytes start at 0. A writer that
// leaves an error on the stream fails the test here, but the bytes come back all the same and the
// caller goes on with what was written.
Bytes written(const std::function<void(Stream*)>& write) {
    CapturedStream s;
    write(s);
    EXPECT_EQ(s.get()->errorCode, EStreamNoError);
    return s.written();
}

struct ExtraCall {
    const char* name;
    std::function<void(Stream*)> write;
    // How many operators the reader must find in the bytes. It is stated per row because a row may
    // write several, whereas each entry of allFunctions must give exactly one.
    std::size_t operators;
};

// The values are chosen to look like tokens: 0xFA and 0xFB open data lengths, 0xF8 an attribute
// and 0x1B the escape. A reader that parsed raw data instead of stepping over it would go astray
// here.
const std::uint8_t vendorData[] = {0xFA, 0xFB, 0x41, 0x1B, 0xF8};
// Four numbers make two pairs, which is why the calls pass a count of 2. 255 is the largest value
// that fits in a byte and 256, in the other array, the smallest that does not, so the two arrays
// stand on either side of that limit.
const std::uint16_t smallPairs[] = {1, 2, 3, 255};
const std::uint16_t widePairs[] = {1, 256, 3, 4};

// The writers beyond the operator functions: vendor commands (one with raw data after
// the operator) and scan-line records, alone and gathered into a group.
const ExtraCall extraCalls[] = {
    {"vendorCommand level 5", [](Stream* s) { vendorCommand(s, 0, 1, 2, 3, 4, 5, 6, 7.5f, 8.5f, 9); }, 1},
    {"vendorCommand level 2", [](Stream* s) { vendorCommand(s, 13, 1, 2, 3, 4, 5, 6, 7.5f, 8.5f, 9); }, 1},
    {"vendorCommand level 1", [](Stream* s) { vendorCommand(s, 15, 1, 2, 3, 4, 5, 6, 7.5f, 8.5f, 9); }, 1},
    {"vendorCommand2002", [](Stream* s) { vendorCommand2002(s, 5); }, 1},
    {"vendorCommand2001", [](Stream* s) { vendorCommand2001(s, 5, 6); }, 1},
    {"vendorCommand1001", [](Stream* s) { vendorCommand1001(s, 5, 600); }, 1},
    {"vendorCommand1002", [](Stream* s) { vendorCommand1002(s, 5, 600); }, 1},
    {"vendorCommand1003 with raw data", [](Stream* s) { vendorCommand1003(s, 5, 600, 5, vendorData); endSession(s); }, 2},
    {"vendorCommand1003 without data", [](Stream* s) { vendorCommand1003(s, 5, 600, 0, vendorData); endSession(s); }, 2},
    {"writeScanLine small", [](Stream* s) { writeScanLine(s, 7, 8, smallPairs, 2); }, 1},
    {"writeScanLine wide", [](Stream* s) { writeScanLine(s, 7, 8, widePairs, 2); }, 1},
    {"scan-line group of two",
     [](Stream* s) {
         // The buffer is shared by the four calls and must live until the flush. The order is
         // fixed: set up, add each record, flush. Two records are expected to read back as three
         // operators.
         std::uint16_t buffer[64];
         initScanLineBuffer(s, buffer, 64);
         addScanLine(s, 1, 2, smallPairs, 2, buffer);
         addScanLine(s, 3, 4, widePairs, 2, buffer);
         flushScanLineBuffer(s, buffer);
     },
     3},
    {"embedded data, long form for a short length",
     [](Stream* s) {
         // Embedded data must follow an operator, or the reader reports dataWithoutOperator. This
         // one gives the four data bytes something to belong to, so the row still counts one
         // operator.
         endSession(s);
         const std::uint16_t words[] = {0x1234, 0x5678};
         writeEmbeddedUInt16BE(s, words, 2);
     },
     1},
};

TEST(JobReader, EveryWriterFunctionReadsBackAsItsOperatorAndWritesTheSameBytesAgain) {
    // Each entry must read back as a single operator that ends at the last byte written, so
    // nothing is left over or lost. The size is asserted before operators[0] is used, since an
    // empty result would otherwise be indexed.
    for (const auto& call : testing::allFunctions) {
        const Bytes bytes = written(call.write);
        const ReadResult read = readAllOperators(bytes, ReadMode::tokens);
        EXPECT_FALSE(read.error) << call.name << ": " << describe(read.error);
        ASSERT_EQ(read.operators.size(), 1u) << call.name;
        EXPECT_EQ(read.operators[0].code, call.code) << call.name;
        EXPECT_EQ(read.operators[0].end(), bytes.size()) << call.name;
        EXPECT_EQ(testing::reemit(read, ReadMode::tokens), bytes) << call.name;
    }
    // These rows can hold several operators, so there is no one code to compare; the count and the
    // byte-for-byte rewriting carry the check.
    for (const auto& call : extraCalls) {
        const Bytes bytes = written(call.write);
        const ReadResult read = readAllOperators(bytes, ReadMode::tokens);
        EXPECT_FALSE(read.error) << call.name << ": " << describe(read.error);
        EXPECT_EQ(read.operators.size(), call.operators) << call.name;
        EXPECT_EQ(testing::reemit(read, ReadMode::tokens), bytes) << call.name;
    }
}

TEST(JobReader, RawVendorDataAndBareValuesBelongToTheirOperator) {
    // The second operator is there to prove where the raw data ends: had the reader taken one byte
    // too many or too few, the values -2 and 300 would not come out right.
    const Bytes bytes = written([](Stream* s) {
        vendorCommand1003(s, 5, 600, 5, vendorData);
        op7E(s, -2, 300);
    });
    const ReadResult read = readAllOperators(bytes, ReadMode::tokens);
    ASSERT_FALSE(read.error) << describe(read.error);
    ASSERT_EQ(read.operators.size(), 2u);
    EXPECT_EQ(read.operators[0].dataForm, DataForm::raw);
    EXPECT_EQ(Bytes(read.operators[0].data.begin(), read.operators[0].data.end()), Bytes(vendorData, vendorData + 5));
    const Operator& bare = read.operators[1];
    ASSERT_EQ(bare.attributes.size(), 2u);
    // A value written without an attribute token is kept in the attribute list under id 0. Both
    // bare values therefore share that id, and only their order tells them apart.
    EXPECT_EQ(bare.attributes[0].id, 0);
    EXPECT_EQ(bare.attributes[0].value.number(0), -2);
    EXPECT_EQ(bare.attributes[1].id, 0);
    EXPECT_EQ(bare.attributes[1].value.number(0), 300);
}

TEST(JobReader, ValuesReadBackAsTheNumbersWritten) {
    const struct {
        const char* name;
        std::function<void(Stream*)> write;
        std::uint8_t tag;
        // Doubles hold every 32-bit integer exactly, so 4294967295 compares without rounding, and
        // the real numbers in the rows are ones a float represents exactly. For UByteArrayFrom16,
        // the 16-bit 0x0141 is expected back as 0x41, its low byte.
        std::vector<double> numbers;
    } cases[] = {
        {"UByte", [](Stream* s) { writeUByte(s, 255); }, 0xC0, {255}},
        {"SInt16", [](Stream* s) { writeSInt16(s, -2); }, 0xC3, {-2}},
        {"UInt32", [](Stream* s) { writeUInt32(s, 0xFFFFFFFF); }, 0xC2, {4294967295.0}},
        {"SInt32", [](Stream* s) { writeSInt32(s, -70000); }, 0xC4, {-70000}},
        {"Real32", [](Stream* s) { writeReal32(s, 0.5f); }, 0xC5, {0.5}},
        {"SInt32XY", [](Stream* s) { writeSInt32XY(s, 70000, -70000); }, 0xD4, {70000, -70000}},
        {"Real32XY", [](Stream* s) { writeReal32XY(s, 1.5f, -150.0f); }, 0xD5, {1.5, -150}},
        {"UInt16Box", [](Stream* s) { writeUInt16Box(s, 1, 65535, 3, 4); }, 0xE1, {1, 65535, 3, 4}},
        {"SInt16Box", [](Stream* s) { writeSInt16Box(s, -1, -32768, 32767, 0); }, 0xE3, {-1, -32768, 32767, 0}},
        {"UInt16Array", [](Stream* s) { const UInt16 v[] = {1, 2}; writeUInt16Array(s, v, 2); }, 0xC9, {1, 2}},
        {"empty SInt16Array", [](Stream* s) { writeSInt16Array(s, nullptr, 0); }, 0xCB, {}},
        {"UByteArrayC7", [](Stream* s) { const UByte v[] = {0x41, 0}; writeUByteArrayC7(s, v, 2); }, 0xC7, {0x41, 0}},
        {"UByteArrayFrom16", [](Stream* s) { const std::uint16_t v[] = {0x0141, 0xFF}; writeUByteArrayFrom16(s, v, 2); }, 0xC8, {0x41, 255}},
        {"Real32Array", [](Stream* s) { const Real32 v[] = {-0.25f, 3}; writeReal32Array(s, v, 2); }, 0xCD, {-0.25, 3}},
    };
    for (const auto& c : cases) {
        // An attribute's id follows its value in the stream, and the operator comes after both, so
        // the value is written first. 0x42 is an attribute id here; standing alone as a token, the
        // same byte is an operator.
        const Bytes bytes = written([&](Stream* s) {
            c.write(s);
            writeAttribute(s, 0x42);
            writeOperator(s, 0xA0);
        });
        const ReadResult read = readAllOperators(bytes, ReadMode::tokens);
        ASSERT_FALSE(read.error) << c.name << ": " << describe(read.error);
        ASSERT_EQ(read.operators.size(), 1u) << c.name;
        const Value* v = read.operators[0].find(0x42);
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(v->tag, c.tag) << c.name;
        // An empty array has a count of 0, so the loop adds nothing and the result equals the
        // empty list of its row.
        std::vector<double> numbers;
        for (std::size_t i = 0; i < v->count; ++i) numbers.push_back(v->number(i));
        EXPECT_EQ(numbers, c.numbers) << c.name;
    }
}

// The bytes this system opens a job with, and a stream header line.
const Bytes envelope = text(std::string(jobEscape) + std::string(languageSwitchLine));
// The comment of this line is three bytes, 0x6E, 0 and 0x78, ended by the line feed 0x0A. The zero
// shows that a comment is not a C string, and it is the reason the tail goes through bytesOf.
const Bytes headerLine = cat({text(") ZV-TOVAN;2;0;Comment"), bytesOf({0x6E, 0, 0x78, 0x0A})});
// Objects in one source file are initialised from top to bottom, so this must stay below the two
// pieces it joins; above them it would join empty vectors.
const Bytes opening = cat({envelope, headerLine});
// The job ends with the same escape that starts the envelope. Only a job that began with the
// envelope needs it: a bare header line with its tokens may simply stop after an operator.
const Bytes closing = text(jobEscape);

TEST(JobReader, TheHeaderLineGivesItsNumbersAndCommentAndTheEnvelopeIsOptional) {
    const Bytes comment = bytesOf({'a', 0, 'b', 0});
    // 65535 is the largest number a header line may carry; 65536 is a fault in the malformed jobs
    // below. The comment's length is passed as 4 because its zero bytes would end a C string
    // early.
    const Bytes line = written([&](Stream* s) { writeStreamHeader(s, 65535, 7, comment.data(), 4); });
    const struct {
        const char* name;
        Bytes job;
        bool envelope;
        std::size_t lineOffset;
    } cases[] = {
        {"bare header line", cat({line, bytesOf({0x42})}), false, 0},
        {"in the envelope", cat({envelope, line, bytesOf({0x42}), closing}), true, envelope.size()},
    };
    for (const auto& c : cases) {
        const ReadResult read = readAllOperators(c.job);
        ASSERT_FALSE(read.error) << c.name << ": " << describe(read.error);
        EXPECT_EQ(read.header.envelope, c.envelope) << c.name;
        EXPECT_EQ(read.header.lineOffset, c.lineOffset) << c.name;
        EXPECT_EQ(read.header.firstNumber, 65535) << c.name;
        EXPECT_EQ(read.header.secondNumber, 7) << c.name;
        EXPECT_EQ(Bytes(read.header.comment.begin(), read.header.comment.end()), comment) << c.name;
        // The tokens begin right after the line feed, so the first operator's offset is the line's
        // own offset plus its length. Offsets count from the start of the job, envelope included.
        EXPECT_EQ(read.header.tokensOffset, c.lineOffset + line.size()) << c.name;
        ASSERT_EQ(read.operators.size(), 1u) << c.name;
        EXPECT_EQ(read.operators[0].offset, c.lineOffset + line.size()) << c.name;
        EXPECT_EQ(testing::reemit(read, ReadMode::job), c.job) << c.name;
    }
}

TEST(JobReader, MalformedJobsStopAtTheirFirstFaultyByte) {
    const std::size_t t = opening.size();  // the first token's offset
    const struct {
        const char* name;
        Bytes job;
        // In job mode the bytes must start with a header line, so token faults there lie at t or
        // beyond. In tokens mode there is no header and no closing escape, offsets start at 0, and
        // an escape byte is just an undefined operator.
        ReadMode mode;
        JobFault fault;
        // A wrong byte is reported where it stands: in 65536 the last digit, at 15, breaks the
        // limit. A token that is cut off is reported at its own first byte: 0xC1 at 1, though the
        // bytes end at 3. Missing text is reported where it should have stood, so the offset can
        // equal the job's size, as with 33 for the line without a line feed.
        std::size_t offset;
        // Operators completed before the fault. One whose data runs past the end is not counted:
        // in 0x42, 0x50, 0xFB, 5, 1, 2 only 0x42 is, and the fault lies at 2, on the data length.
        std::size_t operatorsBefore;
    } cases[] = {
        {"escape", cat({text("\x1b%-12345Y"), bytesOf({0x42})}), ReadMode::job, JobFault::brokenEnvelope, 8, 0},
        {"language switch", text("\x1b%-12345X@QEM ENTER LANGUAGE=PCL\n"), ReadMode::job, JobFault::brokenEnvelope, 29, 0},
        {"language identifier", text(") ZV-TOVAM;2;0;Comment\n"), ReadMode::job, JobFault::brokenHeaderLine, 9, 0},
        {"empty job", {}, ReadMode::job, JobFault::brokenHeaderLine, 0, 0},
        {"missing number", text(") ZV-TOVAN;;0;Comment\n"), ReadMode::job, JobFault::brokenHeaderLine, 11, 0},
        {"number above 65535", text(") ZV-TOVAN;65536;0;Comment\n"), ReadMode::job, JobFault::brokenHeaderLine, 15, 0},
        {"leading zero", text(") ZV-TOVAN;02;0;Comment\n"), ReadMode::job, JobFault::brokenHeaderLine, 12, 0},
        {"comment keyword", text(") ZV-TOVAN;2;0;Coment\n"), ReadMode::job, JobFault::brokenHeaderLine, 18, 0},
        {"no line feed", text(") ZV-TOVAN;2;0;Comment and no end"), ReadMode::job, JobFault::brokenHeaderLine, 33, 0},
        {"unknown tag", cat({opening, bytesOf({0x42, 0xC6, 0x00})}), ReadMode::job, JobFault::unknownTag, t + 1, 1},
        {"undefined operator", cat({opening, bytesOf({0x42, 0xC0, 0x01, 0x45})}), ReadMode::job,
         JobFault::undefinedOperator, t + 3, 1},
        {"undefined attribute", bytesOf({0xC0, 0x01, 0xF8, 0x10, 0xA0}), ReadMode::tokens, JobFault::undefinedAttribute, 3, 0},
        {"attribute id cut off", bytesOf({0xC0, 0x01, 0xF8}), ReadMode::tokens, JobFault::valueCutOff, 2, 0},
        {"value cut off", bytesOf({0x42, 0xC1, 0x34}), ReadMode::tokens, JobFault::valueCutOff, 1, 1},
        {"box cut off", bytesOf({0xE3, 1, 0, 2, 0, 3, 0, 4}), ReadMode::tokens, JobFault::valueCutOff, 0, 0},
        {"array cut off", bytesOf({0xC8, 0xC1, 0x05, 0x00, 0x41, 0x42}), ReadMode::tokens, JobFault::valueCutOff, 0, 0},
        {"array count cut off", bytesOf({0x42, 0xC9, 0xC1, 0x05}), ReadMode::tokens, JobFault::valueCutOff, 1, 1},
        {"array count not UInt16", bytesOf({0xC8, 0xC0, 0x01, 0x41}), ReadMode::tokens, JobFault::badArrayCount, 1, 0},
        {"attribute without value", bytesOf({0x42, 0xF8, 0x42, 0xA0}), ReadMode::tokens, JobFault::attributeWithoutValue, 1, 1},
        {"data first", cat({opening, bytesOf({0xFB, 0x01, 0x00})}), ReadMode::job, JobFault::dataWithoutOperator, t, 0},
        {"data after a value", bytesOf({0xC0, 0x01, 0xFB, 0x01, 0x00, 0x42}), ReadMode::tokens,
         JobFault::dataWithoutOperator, 2, 0},
        {"second data block", bytesOf({0x50, 0xFB, 0x01, 0x00, 0xFB, 0x01, 0x00}), ReadMode::tokens,
         JobFault::dataWithoutOperator, 4, 1},
        {"short data past the end", bytesOf({0x42, 0x50, 0xFB, 0x05, 1, 2}), ReadMode::tokens, JobFault::dataPastEnd, 2, 1},
        {"long data past the end", bytesOf({0x53, 0xFA, 0x00, 0x00, 0x01, 0x00, 1}), ReadMode::tokens,
         JobFault::dataPastEnd, 1, 0},
        {"data length cut off", bytesOf({0x53, 0xFA, 0x00, 0x01}), ReadMode::tokens, JobFault::valueCutOff, 1, 0},
        {"raw vendor data past the end",
         bytesOf({0xC2, 0x03, 0x10, 0x76, 0x7A, 0xF8, 0x91, 0xC2, 0x09, 0, 0, 0, 0xF8, 0x92, 0x46, 1, 2}),
         ReadMode::tokens, JobFault::dataPastEnd, 15, 0},
        {"values at the end", bytesOf({0x42, 0xC0, 0x01, 0xF8, 0x42}), ReadMode::tokens, JobFault::valuesWithoutOperator, 1, 1},
        {"values before the closing escape", cat({opening, bytesOf({0xC0, 0x01}), closing}), ReadMode::job,
         JobFault::valuesWithoutOperator, t, 0},
        {"no closing escape", cat({opening, bytesOf({0x42})}), ReadMode::job, JobFault::missingClosingEscape, t + 1, 1},
        {"broken closing escape", cat({opening, bytesOf({0x42}), text("\x1b%-123")}), ReadMode::job,
         JobFault::brokenEnvelope, t + 7, 1},
        {"bytes after the closing escape", cat({opening, bytesOf({0x42}), closing, bytesOf({0x0A})}), ReadMode::job,
         JobFault::bytesAfterClosingEscape, t + 1 + closing.size(), 1},
        {"escape in a bare token stream", bytesOf({0x42, 0x1B}), ReadMode::tokens, JobFault::undefinedOperator, 1, 1},
    };
    for (const auto& c : cases) {
        const ReadResult read = readAllOperators(c.job, c.mode);
        EXPECT_EQ(read.error.fault, c.fault) << c.name << ": " << describe(read.error);
        EXPECT_EQ(read.error.offset, c.offset) << c.name << ": " << describe(read.error);
        EXPECT_EQ(read.operators.size(), c.operatorsBefore) << c.name;
        EXPECT_FALSE(read.error.expected.empty()) << c.name;
    }
}

TEST(JobReader, AFaultIsDescribedWithItsOffsetWhatStoodThereAndWhatWasExpected) {
    // 0x42 is a whole operator, so the fault falls on the second byte, 0xC6, which is no tag the
    // reader knows. The full sentence is compared, so a change of wording in describe() must be
    // made here too.
    const ReadResult read = readAllOperators(bytesOf({0x42, 0xC6}), ReadMode::tokens);
    EXPECT_EQ(describe(read.error),
              "offset 1: unknown tag (found 0xC6); expected a value, attribute, data length or operator token");
}

// A job with every kind of token: values of each shape, data in both length forms.
Bytes sampleJob() {
    // Later tests rely on this job's make-up: seven operators, with the 300-byte character data at
    // index 4 and the 3-byte font header data at index 5. Adding, removing or moving a call means
    // changing those numbers.
    return cat({opening, written([](Stream* s) {
                    beginSession_8F(s, 600, 600, 0, 3);
                    const UByte name[] = {'F', 'o', 'n', 't'};
                    selectFont(s, name, 4, 150, 590);
                    const std::uint16_t text16[] = {0x41, 0x3042};
                    const std::int16_t advances[] = {217, -300};
                    drawText_AF_u16(s, text16, 2, advances, 2);
                    drawBox_r32(s, 1.5f, 2, 3, 4);
                    writeCharacterData(s, 0x41, 300);
                    // A length token must come right after its operator and match the raw bytes
                    // that follow. 300 does not fit in one byte, so it takes the long form, 0xFA
                    // with four length bytes; the 3 further down takes the short one, 0xFB with
                    // one.
                    writeDataLength(s, 300);
                    const Bytes record(300, 0x5A);
                    writeRawBytes(s, record.data(), 300);
                    writeFontHeaderData(s, 3);
                    writeDataLength(s, 3);
                    writeRawBytes(s, record.data(), 3);
                    endSession(s);
                }),
                closing});
}

TEST(JobReader, EveryCutOfAJobEndsInAFaultInsideItsBytesAfterTheOperatorsBeforeTheCut) {
    const Bytes job = sampleJob();
    const ReadResult whole = readAllOperators(job);
    ASSERT_FALSE(whole.error) << describe(whole.error);
    ASSERT_EQ(whole.operators.size(), 7u);
    // Starts at 0, the empty job, and stops one short of the whole. Even the last cut must fail,
    // because it leaves the closing escape without its final byte.
    for (std::size_t cut = 0; cut < job.size(); ++cut) {
        const Bytes part(job.begin(), job.begin() + static_cast<std::ptrdiff_t>(cut));
        const ReadResult read = readAllOperators(part);
        ASSERT_TRUE(read.error) << cut;
        // The offset may equal the cut, which is where the next byte was expected, but may not go
        // beyond it.
        EXPECT_LE(read.error.offset, cut) << cut;
        // Everything that lies whole before the cut is read, and an operator cut right
        // after its code (which reads as an operator without data); nothing else.
        std::size_t complete = 0;
        // The conditional covers the whole || expression. For the character data with its code at
        // k, the end is k + 1 + 5 + 300 = k + 306: it counts at a cut of k + 1 and again from k +
        // 306, but not between, where its data is incomplete. For an operator without data both
        // conditions first hold at the same cut.
        for (const Operator& op : whole.operators) complete += op.end() <= cut || op.codeOffset + 1 == cut ? 1 : 0;
        EXPECT_EQ(read.operators.size(), complete) << cut;
        for (std::size_t i = 0; i < read.operators.size(); ++i) {
            EXPECT_EQ(read.operators[i].offset, whole.operators[i].offset) << cut;
        }
    }
}

// The operators, closing escape and fault of a job read in blocks of `block` bytes.
struct BlockRead {
    std::vector<std::pair<std::size_t, std::uint8_t>> operators;  // offset and code
    // Stays 0 when no closing escape is reported, as in a job that ends in a fault.
    std::size_t closing = 0;
    JobError error;
    // How often the reader asked for more bytes.
    std::size_t asks = 0;
};

BlockRead readInBlocks(const Bytes& job, std::size_t block, ReadMode mode = ReadMode::job) {
    struct Gather : JobConsumer {
        // Has no initial value, so it must be set before the reading starts. The result it points
        // to is filled by the callbacks while readJob runs.
        BlockRead* out;
        void operation(const Operator& op) override { out->operators.emplace_back(op.offset, op.code); }
        void closing(std::size_t offset) override { out->closing = offset; }
    };
    BlockRead result;
    Gather gather;
    gather.out = &result;
    // The whole job is in memory from the start; this is only how much of it the reader may look
    // at. The callback returns the new total, not the size of the added block, and once everything
    // is available it returns the same total again.
    std::size_t available = std::min(block, job.size());
    result.error = readJob(job, available, [&] {
        ++result.asks;
        available = std::min(available + block, job.size());
        return available;
    }, gather, mode);
    return result;
}

TEST(JobReader, AJobReadInBlocksGivesTheSameOperatorsAndFaultsAsReadWhole) {
    const Bytes good = sampleJob();
    Bytes bad = good;
    bad[bad.size() - 20] = 0xC6;  // an unknown tag inside the last operator's data is just data...
    bad[opening.size() + 3] = 0x45;  // ...but one among the first tokens is a fault
    // The third job stops four bytes early, inside the closing escape, so that a fault at the very
    // end is compared as well. The list holds copies, which live until the loop is over.
    for (const Bytes& job : {good, bad, Bytes(good.begin(), good.end() - 4)}) {
        const BlockRead whole = readInBlocks(job, job.size());
        // With one block as large as the job, everything is available at once. This makes the run
        // the yardstick for the smaller blocks.
        EXPECT_EQ(whole.asks, 0u);
        // A block of 1 puts a boundary between every two bytes, so each token longer than that is
        // split. 301 is just larger than the 300-byte record.
        for (const std::size_t block : {std::size_t{1}, std::size_t{3}, std::size_t{64}, std::size_t{301}}) {
            const BlockRead parts = readInBlocks(job, block);
            EXPECT_EQ(parts.operators, whole.operators) << block;
            EXPECT_EQ(parts.closing, whole.closing) << block;
            EXPECT_EQ(parts.error.fault, whole.error.fault) << block;
            EXPECT_EQ(parts.error.offset, whole.error.offset) << block;
        }
    }
}

TEST(JobReader, ABlockThatNeverComesEndsTheReadingWhereTheBytesStop) {
    const Bytes job = sampleJob();
    std::size_t asks = 0;
    struct Count : JobConsumer {
        std::size_t operators = 0;
        void operation(const Operator&) override { ++operators; }
    } count;
    // The job is longer than 200 bytes, since its character record alone takes 300, so the reader
    // has to ask. Getting the same 200 back means that nothing more came; it must give up after
    // that one ask instead of asking forever.
    const JobError e = readJob(job, 200, [&] { ++asks; return std::size_t{200}; }, count);
    EXPECT_EQ(e.fault, JobFault::valueCutOff);
    EXPECT_EQ(e.offset, 200u);
    EXPECT_EQ(asks, 1u);
    EXPECT_GT(count.operators, 0u);
}

TEST(JobReader, OperatorsKnowWhereTheirTokensAndDataStand) {
    const Bytes job = sampleJob();
    const ReadResult read = readAllOperators(job);
    ASSERT_FALSE(read.error) << describe(read.error);
    std::size_t next = read.header.tokensOffset;
    for (const Operator& op : read.operators) {
        // An operator starts at its first value, not at its code, and ends after its data. Each
        // one beginning where the last ended proves that the operators cover the tokens without
        // gap or overlap.
        EXPECT_EQ(op.offset, next);
        EXPECT_EQ(job.at(op.codeOffset), op.code);
        next = op.end();
    }
    // After the last operator only the closing escape may remain.
    EXPECT_EQ(next + closing.size(), job.size());
    JobReader reader(job);
    StreamHeader header;
    Operator op;
    // The header has to be read before the first next(), which goes on from where the tokens
    // begin.
    ASSERT_TRUE(reader.readHeader(header));
    while (reader.next(op)) EXPECT_FALSE(reader.closingEscape().has_value());
    // The offset of the closing escape is known only once next() has returned false; until then
    // the optional is empty, as the loop checks.
    EXPECT_EQ(reader.closingEscape(), next);
    const Operator& character = read.operators.at(4);
    EXPECT_EQ(character.dataForm, DataForm::longLength);
    EXPECT_EQ(job.at(character.dataOffset), 0xFA);
    EXPECT_EQ(character.data.size(), 300u);
    // The 5 is the 0xFA tag and its four length bytes; for the short form below it is 2, the tag
    // and one byte. Since the data points into the job, the job's bytes must outlive the operators
    // read from it.
    EXPECT_EQ(character.data.data(), job.data() + character.dataOffset + 5);  // a view, not a copy
    const Operator& piece = read.operators.at(5);
    EXPECT_EQ(piece.dataForm, DataForm::shortLength);
    EXPECT_EQ(piece.data.data(), job.data() + piece.dataOffset + 2);
}

TEST(JobNames, OperatorNamesAreTheWriterFunctionNamesWithoutTheirVariantSuffix) {
    for (const auto& call : testing::allFunctions) {
        const std::string name(operatorName(call.code));
        const std::string function = call.name;
        // An empty name would pass the prefix check below, so it is ruled out first.
        ASSERT_FALSE(name.empty()) << function;
        EXPECT_EQ(function.substr(0, name.size()), name) << function;
        // The prefix alone is not enough: "drawBo" also begins drawBox_r32, but the character
        // after it is 'x', not the underscore that starts a suffix.
        EXPECT_TRUE(function.size() == name.size() || function[name.size()] == '_') << function;
    }
    EXPECT_EQ(operatorName(0x46), "vendorCommand");
    EXPECT_EQ(operatorName(0xB9), "writeScanLine");
    // A code without a writer function gives an empty name, not an error. The cast to int makes a
    // failure print the number; a std::uint8_t would be printed as a character.
    for (const std::uint8_t withoutFunction : {0x4C, 0x82, 0xAA, 0xBF, 0x45, 0x00, 0xFF}) {
        EXPECT_EQ(operatorName(withoutFunction), "") << int{withoutFunction};
    }
    EXPECT_EQ(attributeName(0xA8), "fontName");
    // 0x10 is also the id that the malformed jobs use as an undefined attribute.
    EXPECT_EQ(attributeName(0x10), "");
    EXPECT_EQ(valueTypeName(0xD3), "SInt16XY");
    EXPECT_EQ(valueTypeName(0xCD), "Real32Array");
    EXPECT_EQ(valueTypeName(0xC7), "UByteArrayC7");
}

}  // namespace
}  // namespace tovan
