// Building blocks of the operator functions. Each attribute writer names one attribute:
// its shape, element type and id, and the arguments it takes from the function; it writes
// the value token and then the attribute token. `Op<code, Attributes...>` composes them:
// it hands each writer its share of the arguments in order, then writes the operator
// token (which flushes). Internal to the stream writer; callers use operators.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "streamwriter/encoding.h"
#include "streamwriter/tokens.h"

namespace tovan::detail {

// The argument types an attribute writer takes, in order.
template <class... T>
struct Takes {
    static constexpr std::size_t size = sizeof...(T);
};

template <class... Lists>
struct Joined;
template <>
struct Joined<> {
    using type = Takes<>;
};
template <class... A>
struct Joined<Takes<A...>> {
    using type = Takes<A...>;
};
template <class... A, class... B, class... Rest>
struct Joined<Takes<A...>, Takes<B...>, Rest...> {
    using type = typename Joined<Takes<A..., B...>, Rest...>::type;
};

// One value of type T.
template <class T, std::uint8_t id>
struct Scalar {
    using Arguments = Takes<T>;
    static void write(Stream* s, T value) {
        writeValue(s, value);
        writeAttribute(s, id);
    }
};

// A value fixed by the operator; takes no argument.
template <class T, std::uint8_t id, T value>
struct Fixed {
    using Arguments = Takes<>;
    static void write(Stream* s) { Scalar<T, id>::write(s, value); }
};

// An x, y pair of type T.
template <class T, std::uint8_t id>
struct XY {
    using Arguments = Takes<T, T>;
    static void write(Stream* s, T x, T y) {
        writePair(s, x, y);
        writeAttribute(s, id);
    }
};

// Four values of type T, in argument order (left, top, right, bottom).
template <class T, std::uint8_t id>
struct Box {
    using Arguments = Takes<T, T, T, T>;
    static void write(Stream* s, T a, T b, T c, T d) {
        writeBox(s, a, b, c, d);
        writeAttribute(s, id);
    }
};

// Elements from a pointer and a count of the caller's width; the count token carries 16 bits.
template <class T, std::uint8_t id, class Count = std::uint16_t>
struct Array {
    using Arguments = Takes<const T*, Count>;
    static void write(Stream* s, const T* values, Count count) {
        writeArray(s, values, count);
        writeAttribute(s, id);
    }
};

// An array whose element count is fixed by the operator; takes only the pointer.
template <class T, std::uint8_t id, std::uint16_t count>
struct FixedCountArray {
    using Arguments = Takes<const T*>;
    static void write(Stream* s, const T* values) { Array<T, id>::write(s, values, count); }
};

// A three-element array built from three arguments.
template <class T, std::uint8_t id>
struct Triple {
    using Arguments = Takes<T, T, T>;
    static void write(Stream* s, T a, T b, T c) {
        const std::array<T, 3> values{a, b, c};
        Array<T, id>::write(s, values.data(), 3);
    }
};

// The bytes of a zero-terminated string, without the zero, as a byte array.
template <std::uint8_t id>
struct String {
    using Arguments = Takes<const char*>;
    static void write(Stream* s, const char* text) {
        // Reading chars as unsigned bytes is allowed by the aliasing rules.
        const auto* bytes = reinterpret_cast<const UByte*>(text);
        Array<UByte, id, std::uint32_t>::write(s, bytes, static_cast<std::uint32_t>(std::strlen(text)));
    }
};

// Advances as a byte array when every one lies in 0..255, else as a SInt16Array.
template <std::uint8_t id>
struct CompactAdvances {
    using Arguments = Takes<const SInt16*, std::uint32_t>;
    static void write(Stream* s, const SInt16* advances, std::uint32_t count) {
        bool fitBytes = true;
        for (std::uint32_t i = 0; i < count && fitBytes; ++i) fitBytes = advances[i] >= 0 && advances[i] <= 255;
        if (fitBytes) {
            // The unsigned view of signed 16-bit values is allowed by the aliasing rules;
            // every value is non-negative here, so the view reads the same numbers.
            writeUByteArrayFrom16(s, reinterpret_cast<const std::uint16_t*>(advances), count);
        } else {
            writeSInt16Array(s, advances, count);
        }
        writeAttribute(s, id);
    }
};

// A value token with no attribute token after it.
template <class T>
struct Bare {
    using Arguments = Takes<T>;
    static void write(Stream* s, T value) { writeValue(s, value); }
};

// One operator: its attributes in the order written, each taking its share of the
// arguments in turn, then the operator token. The arguments must have exactly the types
// the attributes take, so a function whose signature strays from its attributes does
// not compile.
template <std::uint8_t code, class... Attributes>
struct Op {
    template <class... A>
    static void write(Stream* s, A... arguments) {
        static_assert(std::is_same_v<Takes<A...>, typename Joined<typename Attributes::Arguments...>::type>,
                      "the arguments do not match the attributes of the operator");
        writeAttributes(s, std::tuple<A...>{arguments...}, std::index_sequence_for<Attributes...>{});
        writeOperator(s, code);
    }

private:
    // Position of the first argument of the attribute at `index`.
    template <std::size_t index>
    static constexpr std::size_t firstArgument() {
        constexpr std::size_t sizes[] = {Attributes::Arguments::size..., 0};
        std::size_t first = 0;
        for (std::size_t i = 0; i < index; ++i) first += sizes[i];
        return first;
    }

    template <class Attribute, std::size_t first, class Tuple>
    static void writeOne(Stream* s, const Tuple& arguments) {
        [&]<std::size_t... i>(std::index_sequence<i...>) {
            Attribute::write(s, std::get<first + i>(arguments)...);
        }(std::make_index_sequence<Attribute::Arguments::size>{});
    }

    template <class Tuple, std::size_t... index>
    static void writeAttributes([[maybe_unused]] Stream* s, [[maybe_unused]] const Tuple& arguments,
                                std::index_sequence<index...>) {
        (writeOne<Attributes, firstArgument<index>()>(s, arguments), ...);
    }
};

}  // namespace tovan::detail
