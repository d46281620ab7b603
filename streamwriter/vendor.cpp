// Vendor commands: the identifier under 0x91, the command's own attributes, then the
// operator token 0x46.
#include "streamwriter/vendor.h"

#include "streamwriter/encoding.h"
#include "streamwriter/tokens.h"

namespace tovan {

namespace {

constexpr std::uint16_t vendorOperator = 0x46;
constexpr std::uint8_t identifierAttribute = 0x91;

// A value and the attribute it is written under.
template <class T>
struct Attributed {
    std::uint8_t id;
    T value;
};
// Spelled out for compilers that do not deduce an aggregate's arguments themselves.
template <class T>
Attributed(std::uint8_t, T) -> Attributed<T>;

template <class T>
void writeAttributed(Stream* stream, Attributed<T> attribute) {
    detail::writeValue(stream, attribute.value);
    writeAttribute(stream, attribute.id);
}

// A fixed vendor command: its identifier, the given attributes in order, the operator.
template <class... T>
void writeVendorCommand(Stream* stream, std::uint16_t commandNumber, Attributed<T>... attributes) {
    writeAttributed(stream, Attributed{identifierAttribute, vendorCommandIdentifier(commandNumber)});
    (writeAttributed(stream, attributes), ...);
    writeOperator(stream, vendorOperator);
}

}  // namespace

void vendorCommand(Stream* stream, std::uint8_t index, UInt16 w2, UInt16 w3, UInt16 w4, UInt16 w5, UInt32 d6,
                   UByte b7, Real32 r8, Real32 r9, UInt16 w10) {
    if (index >= vendorCommandTable.size()) return;
    const VendorCommandRow& row = vendorCommandTable[index];
    writeAttributed(stream, Attributed{identifierAttribute, row.identifier});
    if (row.level < 5) writeAttributed(stream, Attributed<UInt32>{0x97, d6});
    if (row.level < 4) {
        writeAttributed(stream, Attributed<UInt16>{0x96, w5});
        writeAttributed(stream, Attributed<UInt16>{0x95, w4});
        writeAttributed(stream, Attributed<UInt16>{0x94, w3});
        writeAttributed(stream, Attributed<UInt16>{0x93, w2});
    }
    if (row.level < 3) writeAttributed(stream, Attributed<UByte>{0x98, b7});
    if (row.level < 2) {
        writeAttributed(stream, Attributed<Real32>{0x9A, r9});
        writeAttributed(stream, Attributed<Real32>{0x99, r8});
    }
    if (row.level == 2) writeAttributed(stream, Attributed<UInt16>{0x9B, w10});
    writeOperator(stream, vendorOperator);
}

void vendorCommand2002(Stream* s, UByte b1) { writeVendorCommand(s, 0x2002, Attributed{0x93, b1}); }
void vendorCommand2001(Stream* s, UByte b1, UByte b2) {
    writeVendorCommand(s, 0x2001, Attributed{0x93, b1}, Attributed{0x94, b2});
}
void vendorCommand1001(Stream* s, UByte b1, UInt16 w2) {
    writeVendorCommand(s, 0x1001, Attributed{0x93, b1}, Attributed{0x94, w2});
}
void vendorCommand1002(Stream* s, UByte b1, UInt16 w2) {
    writeVendorCommand(s, 0x1002, Attributed{0x93, b1}, Attributed{0x94, w2});
}
// Unlike 0x1001 and 0x1002, the byte goes under 0x94 and the 16-bit value under 0x93.
void vendorCommand1003(Stream* s, UByte b1, UInt16 w2, UInt32 length, const std::uint8_t* data) {
    writeVendorCommand(s, 0x1003, Attributed{0x94, b1}, Attributed{0x93, w2}, Attributed{0x92, length});
    writeRawBytes(s, data, length);
}

}  // namespace tovan
