// Reads a TOVAN token stream back into operators with their attributes, so tests can
// check a job against what it must contain. Strict: anything it cannot read is a failure.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace tovan::testing {

// A value token: its tag and its numbers (elements, pair or box members) in order.
struct ReadValue {
    std::uint8_t tag = 0;
    // A double holds every 8, 16 and 32-bit integer and every 32-bit float exactly, so one type
    // serves all tags without rounding.
    std::vector<double> numbers;
    // The tag counts too: 5 read as 0xC0 differs from 5 read as 0xC1.
    bool operator==(const ReadValue&) const = default;
};

struct ReadAttribute {
    std::uint8_t id = 0;
    ReadValue value;
    bool operator==(const ReadAttribute&) const = default;
};

struct ReadOperator {
    std::uint8_t code = 0;
    // Kept in stream order, repeated ids included.
    std::vector<ReadAttribute> attributes;
    std::vector<ReadValue> bareValues;  // values with no attribute token after them
    std::vector<std::uint8_t> data;     // embedded data after a length token
    bool operator==(const ReadOperator&) const = default;

    // Gives the first attribute with this id, or null. The pointer refers into this operator's
    // vector, so it is good only while that vector is unchanged.
    const ReadValue* find(std::uint8_t id) const {
        for (const auto& a : attributes)
            if (a.id == id) return &a.value;
        return nullptr;
    }
};

// After an error, operators still holds those completed before the fault.
struct ReadStream {
    std::vector<ReadOperator> operators;
    std::string error;  // empty when every byte was read
};

// Walks the bytes once without copying them, so they must outlive the reader. Reads are checked
// against end_ before p_ moves.
class TokenReader {
public:
    TokenReader(const std::uint8_t* bytes, std::size_t size) : p_(bytes), end_(bytes + size) {}

    // A value waits in pending until the next token decides its role. For C0 05 F8 93 46, the 5 is
    // held, 0xF8 files it under 0x93, and 0x46 closes an operator with that one attribute.
    ReadStream readAll() {
        ReadStream out;
        ReadOperator current;
        std::optional<ReadValue> pending;
        while (p_ < end_ && out.error.empty()) {
            const std::uint8_t tag = *p_++;
            if (tag == 0xF8) {
                if (!pending || p_ >= end_) {
                    out.error = "attribute token without a value";
                    break;
                }
                current.attributes.push_back({*p_++, *pending});
                pending.reset();
            } else if (tag == 0xFA || tag == 0xFB) {
                // A value still waiting here had no attribute token, so it is kept as a bare
                // value.
                if (pending) current.bareValues.push_back(*pending), pending.reset();
                std::uint64_t length = 0;
                // The length takes one byte after 0xFB and four after 0xFA. It is compared with
                // the bytes left before p_ advances, so an oversized length cannot move p_ past
                // the end.
                if (!number(tag == 0xFB ? 1 : 4, length) || static_cast<std::uint64_t>(end_ - p_) < length) {
                    out.error = "data runs past the end";
                    break;
                }
                // Data follows its operator, which is already stored by now, so it goes to the
                // last one in the list.
                auto& target = out.operators.empty() ? current.data : out.operators.back().data;
                target.assign(p_, p_ + length);
                p_ += length;
            } else if (tag >= 0xC0 && tag < 0xF0) {
                // Two values in a row: the earlier one can no longer get an attribute.
                if (pending) current.bareValues.push_back(*pending);
                pending = value(tag);
                if (!pending) out.error = "bad value token " + std::to_string(tag);
            } else {
                if (pending) current.bareValues.push_back(*pending), pending.reset();
                current.code = tag;
                out.operators.push_back(std::move(current));
                // The moved-from record has unspecified contents, so the next operator starts from
                // a fresh one.
                current = ReadOperator{};
            }
        }
        // Values must be closed by an operator, so leftovers mean a cut stream. An earlier error
        // is kept.
        if (out.error.empty() && (pending || !current.attributes.empty() || !current.bareValues.empty()))
            out.error = "values after the last operator";
        return out;
    }

private:
    // Little-endian: bytes 34 12 with width 2 give 0x1234. When too few bytes remain, neither p_
    // nor out changes.
    bool number(int width, std::uint64_t& out) {
        if (end_ - p_ < width) return false;
        out = 0;
        for (int i = width - 1; i >= 0; --i) out = (out << 8) | p_[i];
        p_ += width;
        return true;
    }

    bool element(std::uint8_t typeOffset, double& out) {
        // Indexed by the low three bits of the tag; 6 and 7 have no entry and are refused below.
        static constexpr int widths[] = {1, 2, 4, 2, 4, 4};
        if (typeOffset > 5) return false;
        std::uint64_t raw = 0;
        if (!number(widths[typeOffset], raw)) return false;
        switch (typeOffset) {
            // The narrowing cast brings the sign back: raw 0xFFFF becomes -1.
            case 3: out = static_cast<std::int16_t>(raw); break;
            case 4: out = static_cast<std::int32_t>(raw); break;
            case 5: {
                const auto bits = static_cast<std::uint32_t>(raw);
                float f;
                // Copies the bit pattern rather than converting the number: 0x3F800000 becomes
                // 1.0.
                std::memcpy(&f, &bits, 4);
                out = f;
                break;
            }
            default: out = static_cast<double>(raw);
        }
        return true;
    }

    std::optional<ReadValue> value(std::uint8_t tag) {
        ReadValue v{tag, {}};
        const std::uint8_t shape = tag & 0xF8;
        // 0xC7 would otherwise look like a single value of type 7; it is read as an array of
        // bytes.
        const std::uint8_t type = tag == 0xC7 ? 0 : tag & 0x07;
        std::size_t count = 0;
        if (shape == 0xC0 && tag != 0xC7) count = 1;
        else if (shape == 0xD0) count = 2;
        else if (shape == 0xE0) count = 4;
        else if (shape == 0xC8 || tag == 0xC7) {
            std::uint64_t n = 0;
            // An array's count is itself a 0xC1 value: C8 C1 02 00 05 06 holds the two bytes 5 and
            // 6.
            if (p_ >= end_ || *p_++ != 0xC1 || !number(2, n)) return std::nullopt;
            count = n;
        } else {
            return std::nullopt;
        }
        for (std::size_t i = 0; i < count; ++i) {
            double x = 0;
            if (!element(type, x)) return std::nullopt;
            v.numbers.push_back(x);
        }
        return v;
    }

    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

// The result owns copies of everything, so bytes need only live through the call.
inline ReadStream readTokens(const std::vector<std::uint8_t>& bytes) {
    return TokenReader(bytes.data(), bytes.size()).readAll();
}

}  // namespace tovan::testing
