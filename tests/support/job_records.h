// Operators of a job read with the job reader, copied into plain records that tests can
// build by hand and compare: each value as its tag and its numbers, values with no
// attribute token apart, and the embedded data. A fault of the reader is the error text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jobreader/jobreader.h"

namespace tovan::testing {

// A value token: its tag and its numbers (elements, pair or box members) in order.
struct ReadValue {
    std::uint8_t tag = 0;
    std::vector<double> numbers;
    bool operator==(const ReadValue&) const = default;
};

struct ReadAttribute {
    std::uint8_t id = 0;
    ReadValue value;
    bool operator==(const ReadAttribute&) const = default;
};

struct ReadOperator {
    std::uint8_t code = 0;
    std::vector<ReadAttribute> attributes;
    std::vector<ReadValue> bareValues;  // values with no attribute token after them
    std::vector<std::uint8_t> data;     // embedded data after the operator
    bool operator==(const ReadOperator&) const = default;

    const ReadValue* find(std::uint8_t id) const {
        for (const auto& a : attributes)
            if (a.id == id) return &a.value;
        return nullptr;
    }
};

struct ReadStream {
    std::vector<ReadOperator> operators;
    std::string error;  // empty when every byte was read
};

inline ReadValue recordOf(const Value& value) {
    ReadValue v{value.tag, {}};
    for (std::size_t i = 0; i < value.count; ++i) v.numbers.push_back(value.number(i));
    return v;
}

inline ReadOperator recordOf(const Operator& op) {
    ReadOperator r{op.code, {}, {}, {op.data.begin(), op.data.end()}};
    for (const Attribute& a : op.attributes) {
        if (a.id == 0) r.bareValues.push_back(recordOf(a.value));
        else r.attributes.push_back({a.id, recordOf(a.value)});
    }
    return r;
}

inline ReadStream readRecords(const std::vector<std::uint8_t>& bytes, ReadMode mode) {
    const ReadResult read = readAllOperators(bytes, mode);
    ReadStream out;
    for (const Operator& op : read.operators) out.operators.push_back(recordOf(op));
    if (read.error) out.error = describe(read.error);
    return out;
}

// A bare token stream, as the writers put it into a captured stream.
inline ReadStream readTokens(const std::vector<std::uint8_t>& bytes) { return readRecords(bytes, ReadMode::tokens); }

// A whole job: envelope, header line, tokens and closing escape.
inline ReadStream readJobRecords(const std::vector<std::uint8_t>& bytes) { return readRecords(bytes, ReadMode::job); }

}  // namespace tovan::testing
