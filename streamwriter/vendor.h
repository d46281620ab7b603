// Vendor commands of operator 0x46: five fixed commands, and one command picked by index
// from a table that gives its identifier and how many attributes follow it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "streamwriter/stream.h"

namespace tovan {

// A vendor command identifier: 0x7A76 ("zv") in the high 16 bits, the command number low.
constexpr UInt32 vendorCommandIdentifier(std::uint16_t commandNumber) {
    return 0x7A760000u | commandNumber;
}

// A row of vendorCommandTable. The level says which attributes follow the identifier:
// 5 none; 4 adds 0x97; 3 adds 0x96, 0x95, 0x94, 0x93; 2 adds 0x98 and 0x9B;
// 1 adds 0x98, 0x9A and 0x99 but not 0x9B.
struct VendorCommandRow {
    UInt32 identifier;
    std::uint8_t level;
};

inline constexpr std::size_t vendorCommandCount = 30;

namespace detail {

constexpr std::array<VendorCommandRow, vendorCommandCount> buildVendorCommandTable() {
    // Consecutive rows that share a level and carry ascending command numbers.
    struct Span {
        std::uint16_t firstCommand;
        std::uint8_t rows;
        std::uint8_t level;
    };
    constexpr Span spans[] = {{0x301B, 4, 5}, {0x3001, 8, 4}, {0x3009, 1, 3}, {0x300A, 1, 2},  {0x300B, 1, 3},
                              {0x300C, 1, 1}, {0x300D, 1, 2}, {0x300E, 2, 1}, {0x3010, 10, 3}, {0x301A, 1, 5}};
    std::array<VendorCommandRow, vendorCommandCount> table{};
    std::size_t index = 0;
    for (const Span& span : spans) {
        for (std::uint16_t i = 0; i < span.rows; ++i) {
            table.at(index++) = {vendorCommandIdentifier(static_cast<std::uint16_t>(span.firstCommand + i)), span.level};
        }
    }
    return table;
}

}  // namespace detail

inline constexpr std::array<VendorCommandRow, vendorCommandCount> vendorCommandTable =
    detail::buildVendorCommandTable();

// Every row is filled: the spans above cover the table exactly.
static_assert(std::ranges::all_of(vendorCommandTable, [](const VendorCommandRow& row) { return row.level != 0; }));

// The command of vendorCommandTable[index], with the arguments its level asks for.
// An index of vendorCommandCount or more writes nothing.
void vendorCommand(Stream* stream, std::uint8_t index, UInt16 w2, UInt16 w3, UInt16 w4, UInt16 w5, UInt32 d6,
                   UByte b7, Real32 r8, Real32 r9, UInt16 w10);

void vendorCommand2002(Stream* stream, UByte b1);
void vendorCommand2001(Stream* stream, UByte b1, UByte b2);
void vendorCommand1001(Stream* stream, UByte b1, UInt16 w2);
void vendorCommand1002(Stream* stream, UByte b1, UInt16 w2);
// After the operator token follow `length` raw bytes of data, with no length token;
// the length travels in attribute 0x92.
void vendorCommand1003(Stream* stream, UByte b1, UInt16 w2, UInt32 length, const std::uint8_t* data);

}  // namespace tovan
