// Building blocks of the operator functions. Each attribute writer names one attribute:
// its shape, element type and id, and the arguments it takes from the function; it lays
// out the value token and then the attribute token. `Op<code, Attributes...>` composes
// them: it hands each writer its share of the arguments in order, then writes the operator
// token (which flushes). Internal to the stream writer; callers use operators.h.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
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
    template <class Place>
    static void lay(Place& place, T value) {
        layValue(place, value);
        layAttribute<id>(place);
    }
};

// A value fixed by the operator; takes no argument.
template <class T, std::uint8_t id, T value>
struct Fixed {
    using Arguments = Takes<>;
    template <class Place>
    static void lay(Place& place) {
        Scalar<T, id>::lay(place, value);
    }
};

// An x, y pair of type T.
template <class T, std::uint8_t id>
struct XY {
    using Arguments = Takes<T, T>;
    template <class Place>
    static void lay(Place& place, T x, T y) {
        layPair(place, x, y);
        layAttribute<id>(place);
    }
};

// Four values of type T, in argument order (left, top, right, bottom).
template <class T, std::uint8_t id>
struct Box {
    using Arguments = Takes<T, T, T, T>;
    template <class Place>
    static void lay(Place& place, T a, T b, T c, T d) {
        layBox(place, a, b, c, d);
        layAttribute<id>(place);
    }
};

// Elements from a pointer and a count of the caller's width; the count token carries 16
// bits, so a wider count above maximumArrayCount refuses the operator.
template <class T, std::uint8_t id, class Count = std::uint16_t>
struct Array {
    using Arguments = Takes<const T*, Count>;
    template <class Place>
    static void lay(Place& place, const T* values, Count count) {
        layArray<T>(place, valueTokenTag<T>(arrayValue), values, count);
        layAttribute<id>(place);
    }
};

// An array whose element count is fixed by the operator; takes only the pointer.
template <class T, std::uint8_t id, std::uint16_t count>
struct FixedCountArray {
    using Arguments = Takes<const T*>;
    template <class Place>
    static void lay(Place& place, const T* values) {
        Array<T, id>::lay(place, values, count);
    }
};

// A three-element array built from three arguments.
template <class T, std::uint8_t id>
struct Triple {
    using Arguments = Takes<T, T, T>;
    template <class Place>
    static void lay(Place& place, T a, T b, T c) {
        const std::array<T, 3> values{a, b, c};
        Array<T, id>::lay(place, values.data(), 3);
    }
};

// The bytes of a zero-terminated string, without the zero, as a byte array.
template <std::uint8_t id>
struct String {
    using Arguments = Takes<const char*>;
    template <class Place>
    static void lay(Place& place, const char* text) {
        // Reading chars as unsigned bytes is allowed by the aliasing rules.
        const auto* bytes = reinterpret_cast<const UByte*>(text);
        // A length beyond 32 bits stays too long rather than wrapping to a short one.
        const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(std::strlen(text), UINT32_MAX));
        Array<UByte, id, std::uint32_t>::lay(place, bytes, length);
    }
};

// Advances as a byte array when every one lies in 0..255, else as a SInt16Array.
template <std::uint8_t id>
struct CompactAdvances {
    using Arguments = Takes<const SInt16*, std::uint32_t>;
    template <class Place>
    static void lay(Place& place, const SInt16* advances, std::uint32_t count) {
        // An advance outside 0..255, negative ones included, sets a bit above the low byte
        // of its unsigned view; one pass over all of them, with no early exit, runs many
        // advances at a time.
        std::uint16_t bitsOfAll = 0;
        for (std::uint32_t i = 0; i < count; ++i) bitsOfAll |= static_cast<std::uint16_t>(advances[i]);
        if (bitsOfAll <= 0xFF) {
            // The unsigned view of signed 16-bit values is allowed by the aliasing rules;
            // every value is non-negative here, so the view reads the same numbers.
            layArray<UByte>(place, valueTokenTag<UByte>(arrayValue), reinterpret_cast<const std::uint16_t*>(advances),
                            count);
        } else {
            layArray<SInt16>(place, valueTokenTag<SInt16>(arrayValue), advances, count);
        }
        layAttribute<id>(place);
    }
};

// A value token with no attribute token after it.
template <class T>
struct Bare {
    using Arguments = Takes<T>;
    template <class Place>
    static void lay(Place& place, T value) {
        layValue(place, value);
    }
};

// One operator: its attributes in the order written, each taking its share of the
// arguments in turn, then the operator token and the flush after it. The arguments must
// have exactly the types the attributes take, so a function whose signature strays from
// its attributes does not compile.
//
// The whole operator goes into the buffer in one piece when it fits, which is nearly
// always (a buffer that is emptied after every operator holds the longest of them many
// times over); otherwise unit by unit with the operator token writer's own flush. An
// array longer than its count token carries stops the operator before its first byte.
template <std::uint8_t code, class... Attributes>
struct Op {
    static_assert(definedOperators[code] == code, "an operator code the validity table does not define");

    template <class... A>
    static void write(Stream* s, A... arguments) {
        static_assert(std::is_same_v<Takes<A...>, typename Joined<typename Attributes::Arguments...>::type>,
                      "the arguments do not match the attributes of the operator");
        const std::tuple<A...> args{arguments...};
        const auto layAll = [&](auto& place) {
            layAttributes(place, args, std::index_sequence_for<Attributes...>{});
            place.unit(code);
        };
        const std::optional<std::uint64_t> size = admittedSize(s, layAll);
        if (!size) return;
        if (fitsWhole(s, *size)) {
            IntoBuffer place(s->buffer + s->fillCount);
            layAll(place);
            countPlaced(s, static_cast<std::uint32_t>(*size));
            flushAfterOperator(s);
        } else {
            UnitByUnit place(s);
            layAttributes(place, args, std::index_sequence_for<Attributes...>{});
            writeOperator(s, code);
        }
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

    template <class Attribute, std::size_t first, class Place, class Tuple>
    static void layOne(Place& place, const Tuple& arguments) {
        [&]<std::size_t... i>(std::index_sequence<i...>) {
            Attribute::lay(place, std::get<first + i>(arguments)...);
        }(std::make_index_sequence<Attribute::Arguments::size>{});
    }

    template <class Place, class Tuple, std::size_t... index>
    static void layAttributes([[maybe_unused]] Place& place, [[maybe_unused]] const Tuple& arguments,
                              std::index_sequence<index...>) {
        (layOne<Attributes, firstArgument<index>()>(place, arguments), ...);
    }
};

}  // namespace tovan::detail
