// Writes operators read by the job reader back through the stream writer's own functions
// (value writers, writeAttribute, writeOperator, data lengths, raw bytes, header line), so
// that a test can check that reading and writing again gives the very same bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "jobreader/jobreader.h"
#include "support/capture.h"

namespace tovan::testing {

template <class T>
std::vector<T> elementsOf(const Value& v) {
    std::vector<T> out;
    for (std::size_t i = 0; i < v.count; ++i) out.push_back(static_cast<T>(v.number(i)));
    return out;
}

template <class T>
void emitShaped(Stream* s, const Value& v, void (*single)(Stream*, T), void (*array)(Stream*, const T*, std::uint32_t),
                void (*pair)(Stream*, T, T), void (*box)(Stream*, T, T, T, T)) {
    const std::vector<T> e = elementsOf<T>(v);
    switch (v.shape) {
        case ValueShape::single: single(s, e[0]); break;
        case ValueShape::array: array(s, e.data(), v.count); break;
        case ValueShape::pair: pair(s, e[0], e[1]); break;
        case ValueShape::box: box(s, e[0], e[1], e[2], e[3]); break;
    }
}

inline void emitValue(Stream* s, const Value& v) {
    if (v.tag == 0xC7) {
        const auto e = elementsOf<UByte>(v);
        writeUByteArrayC7(s, e.data(), v.count);
        return;
    }
    switch (v.type) {
        case ElementType::ubyte: emitShaped<UByte>(s, v, writeUByte, writeUByteArray, writeUByteXY, writeUByteBox); break;
        case ElementType::uint16: emitShaped<UInt16>(s, v, writeUInt16, writeUInt16Array, writeUInt16XY, writeUInt16Box); break;
        case ElementType::uint32: emitShaped<UInt32>(s, v, writeUInt32, writeUInt32Array, writeUInt32XY, writeUInt32Box); break;
        case ElementType::sint16: emitShaped<SInt16>(s, v, writeSInt16, writeSInt16Array, writeSInt16XY, writeSInt16Box); break;
        case ElementType::sint32: emitShaped<SInt32>(s, v, writeSInt32, writeSInt32Array, writeSInt32XY, writeSInt32Box); break;
        case ElementType::real32: emitShaped<Real32>(s, v, writeReal32, writeReal32Array, writeReal32XY, writeReal32Box); break;
    }
}

inline void emitOperator(Stream* s, const Operator& op) {
    for (const Attribute& a : op.attributes) {
        emitValue(s, a.value);
        if (a.id != 0) writeAttribute(s, a.id);
    }
    writeOperator(s, op.code);
    const auto length = static_cast<std::uint32_t>(op.data.size());
    if (op.dataForm == DataForm::shortLength) writeDataLength(s, length);
    if (op.dataForm == DataForm::longLength) writeDataLength32(s, length);
    if (op.dataForm != DataForm::none) writeRawBytes(s, op.data.data(), length);
}

// The bytes of a whole read: envelope and header line (in job mode), every operator, and
// the closing escape of an enveloped job.
inline Bytes reemit(const ReadResult& read, ReadMode mode) {
    CapturedStream s;
    const auto raw = [&](std::string_view text) {
        writeRawBytes(s, reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<std::uint32_t>(text.size()));
    };
    if (mode == ReadMode::job) {
        if (read.header.envelope) raw(jobEscape), raw(languageSwitchLine);
        writeStreamHeader(s, read.header.firstNumber, read.header.secondNumber, read.header.comment.data(),
                          static_cast<std::uint32_t>(read.header.comment.size()));
    }
    for (const Operator& op : read.operators) emitOperator(s, op);
    if (mode == ReadMode::job && read.header.envelope) raw(jobEscape);
    return s.written();
}

}  // namespace tovan::testing
