// The one way the job reader and its decoders report a malformed job: the fault, the
// offset of its first byte in the job, and what should have stood there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tovan {

enum class JobFault : std::uint8_t {
    none,
    brokenEnvelope,           // the job-language escape or language switch line
    brokenHeaderLine,         // the stream header line
    unknownTag,               // a byte that starts no token
    undefinedOperator,        // an operator code outside the validity table
    undefinedAttribute,       // an attribute id outside the validity table
    valueCutOff,              // a value, array or token cut off by the end of the job
    badArrayCount,            // an array whose count is not a UInt16 token
    attributeWithoutValue,    // an attribute token with no value before it
    valuesWithoutOperator,    // values and attributes that no operator token closes
    dataWithoutOperator,      // a data length token that does not follow an operator
    dataPastEnd,              // embedded data whose length runs past the end of the job
    missingClosingEscape,     // a job opened with the escape that does not close with it
    bytesAfterClosingEscape,  // anything after the closing escape
    badFontHeader,            // font header pieces that do not form a header
    badCharacterRecord,       // a character record that does not hold together
    badDownloadOrder,         // font data outside its begin and end operators
    cannotRebuildFont,        // a downloaded font that cannot be made into a font file
};

struct JobError {
    JobFault fault = JobFault::none;
    std::size_t offset = 0;
    std::string found;     // what stands there, when it helps ("0xC6"); may be empty
    std::string expected;  // what should have stood at `offset`, in words

    explicit operator bool() const { return fault != JobFault::none; }
};

// A short name of the fault, such as "unknown tag".
std::string_view faultName(JobFault fault);
// One line: "offset 1234: unknown tag 0xC6; expected a value, attribute, ...".
std::string describe(const JobError& error);

}  // namespace tovan
