// The compact writer: any described type (describe.h) as one line with no whitespace between
// tokens. Records are written without their name, with every field in declaration order; texts are
// escaped so that the reader gets back exactly the same characters. It fails only when values nest
// deeper than its limit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>

#include "base/result.h"
#include "notation/describe.h"
#include "notation/error.h"
#include "notation/parser.h"
#include "notation/read.h"

namespace gf::notation {

using WriteStatus = Result<Ok, WriteError>;

// Collects the compact text in `out_` and counts open nesting levels in `depth_`. The `write`
// functions below pair each successful `descend` with an `ascend` once the nested value has been
// closed.
class Writer {
  public:
    explicit Writer(std::uint32_t recursion_limit = kRecursionLimit) : recursion_limit_(recursion_limit) {}

    // Appends as is, with no escaping, so callers pass only punctuation or words that are already
    // valid notation.
    void raw(std::string_view s) { out_ += s; }
    void raw(char c) { out_.push_back(c); }
    void identifier(std::string_view name);
    void text(std::string_view s);
    void float32(float value);
    void unsigned_integer(std::uint64_t value);
    void boolean(bool value) { out_ += value ? "true" : "false"; }

    // Fails once more levels are open than the limit allows; see writer.cpp.
    WriteStatus descend();
    void ascend() { --depth_; }

    // Moves the buffer out, so it belongs at the end of a write, as in `to_text`.
    std::string take() { return std::move(out_); }

  private:
    std::string out_;
    std::uint32_t depth_ = 0;
    std::uint32_t recursion_limit_;
};

template <typename T>
WriteStatus write(Writer& w, const T& value);

namespace detail {

// One nesting level for the whole sequence. Elements are joined by commas with no trailing comma,
// and a map element is a key/value pair written `key:value`. For example, a vector {1,2} gives
// `[1,2]`, a map {"a": 1} gives `{"a":1}` and an empty range gives `[]`.
template <typename Range>
WriteStatus write_sequence(Writer& w, const Range& range, char open, char close) {
    GF_CHECK(w.descend());
    w.raw(open);
    bool first = true;
    for (const auto& element : range) {
        if (!first)
            w.raw(',');
        first = false;
        if constexpr (IsMap<Range>::value) {
            GF_CHECK(write(w, element.first));
            w.raw(':');
            GF_CHECK(write(w, element.second));
        } else {
            GF_CHECK(write(w, element));
        }
    }
    w.raw(close);
    w.ascend();
    return Ok{};
}

// `for_each_index` calls the lambda once per field index at compile time, so a failure cannot
// break out of the loop. It is kept in `failure`, and later fields are skipped. Fields come out in
// description order as `(x:1,y:2)`.
template <typename T, typename Fields>
WriteStatus write_fields(Writer& w, const T& value, const Fields& fields) {
    GF_CHECK(w.descend());
    w.raw('(');
    std::optional<WriteError> failure;
    for_each_index<std::tuple_size_v<Fields>>([&](auto index) {
        constexpr std::size_t I = decltype(index)::value;
        if (failure)
            return;
        const auto& f = std::get<I>(fields);
        if constexpr (I > 0)
            w.raw(',');
        w.identifier(f.name);
        w.raw(':');
        if (auto written = write(w, value.*(f.member)); !written)
            failure = std::move(written).error();
    });
    if (failure)
        return Err(std::move(*failure));
    w.raw(')');
    w.ascend();
    return Ok{};
}

// The same loop as `write_fields`, but without field names: a tuple {1,2} gives `(1,2)`.
template <std::size_t N, typename WriteElement>
WriteStatus write_elements(Writer& w, WriteElement&& write_element) {
    GF_CHECK(w.descend());
    w.raw('(');
    std::optional<WriteError> failure;
    for_each_index<N>([&](auto index) {
        if (failure)
            return;
        if constexpr (decltype(index)::value > 0)
            w.raw(',');
        if (auto written = write_element(index); !written)
            failure = std::move(written).error();
    });
    if (failure)
        return Err(std::move(*failure));
    w.raw(')');
    w.ascend();
    return Ok{};
}

// Chooses the spelling by entry kind. A memory-only entry is refused, a unit entry is just its
// name, and a newtype is `Name(value)` with its own nesting level. Any other entry is its name
// followed by the alternative's fields, as in `Name(x:1)`.
template <typename Entry, typename Alternative>
WriteStatus write_variant_payload(Writer& w, const Entry& entry, const Alternative& alternative) {
    if constexpr (IsMemoryOnly<Entry>::value) {
        return Err(WriteError{"The variant `" + std::string(entry.name) + "` is never stored"});
    } else if constexpr (IsUnit<Entry>::value) {
        w.identifier(entry.name);
        return Ok{};
    } else if constexpr (IsNewtype<Entry>::value) {
        w.identifier(entry.name);
        GF_CHECK(w.descend());
        w.raw('(');
        GF_CHECK(write(w, alternative.*(entry.member)));
        w.raw(')');
        w.ascend();
        return Ok{};
    } else {
        w.identifier(entry.name);
        return write_fields(w, alternative, Description<Alternative>::fields);
    }
}

// Finds the entry whose type the variant currently holds. The first matching entry wins, so two
// entries of one type always write as the first. If no entry matches, the write is refused.
template <VariantShape T>
WriteStatus write_variant(Writer& w, const T& value) {
    using Entries = std::remove_cvref_t<decltype(Description<T>::variants)>;
    std::optional<WriteStatus> result;
    for_each_index<std::tuple_size_v<Entries>>([&](auto index) {
        const auto& entry = std::get<decltype(index)::value>(Description<T>::variants);
        using Entry = std::remove_cvref_t<decltype(entry)>;
        using Alternative = typename Entry::type;
        const auto* alternative = std::get_if<Alternative>(&value);
        if (result || alternative == nullptr)
            return;
        result = write_variant_payload(w, entry, *alternative);
    });
    if (!result)
        return Err(WriteError{"A variant without a description"});
    return std::move(*result);
}

}  // namespace detail

// Checks custom and converted descriptions before the built-in shapes, so a description overrides
// the default spelling of a type.
template <typename T>
WriteStatus write(Writer& w, const T& value) {
    if constexpr (CustomShape<T>) {
        return Description<T>::write(w, value);
    } else if constexpr (ConvertedShape<T>) {
        return write(w, Description<T>::to_stored(value));
    } else if constexpr (std::is_same_v<T, bool>) {
        w.boolean(value);
    } else if constexpr (std::is_same_v<T, float>) {
        w.float32(value);
    } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
        w.unsigned_integer(value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        w.text(value);
    } else if constexpr (IsOptional<T>::value) {
        if (!value) {
            w.raw("None");
            return Ok{};
        }
        GF_CHECK(w.descend());
        w.raw("Some(");
        GF_CHECK(write(w, *value));
        w.raw(')');
        w.ascend();
    } else if constexpr (detail::IsVector<T>::value || detail::IsSet<T>::value) {
        return detail::write_sequence(w, value, '[', ']');
    } else if constexpr (detail::IsMap<T>::value) {
        return detail::write_sequence(w, value, '{', '}');
    } else if constexpr (detail::IsTuple<T>::value) {
        return detail::write_elements<std::tuple_size_v<T>>(
            w, [&](auto index) { return write(w, std::get<decltype(index)::value>(value)); });
    } else if constexpr (RecordShape<T>) {
        return detail::write_fields(w, value, Description<T>::fields);
    } else if constexpr (TupleShape<T>) {
        using Elements = std::remove_cvref_t<decltype(Description<T>::elements)>;
        return detail::write_elements<std::tuple_size_v<Elements>>(w, [&](auto index) {
            return write(w, value.*(std::get<decltype(index)::value>(Description<T>::elements)));
        });
    } else if constexpr (EnumShape<T>) {
        // The enumerator's numeric value indexes `names`. A value past the end is refused instead
        // of being read out of bounds.
        auto index = static_cast<std::size_t>(value);
        if (index >= Description<T>::names.size())
            return Err(WriteError{"A value outside its enumeration"});
        w.identifier(Description<T>::names[index]);
    } else if constexpr (VariantShape<T>) {
        return detail::write_variant(w, value);
    } else {
        // The condition depends on `T`, so it fires only for a type that actually reaches this
        // branch.
        static_assert(sizeof(T) == 0, "this type has no description for the notation");
    }
    return Ok{};
}

// The compact text of one value.
template <typename T>
Result<std::string, WriteError> to_text(const T& value, std::uint32_t recursion_limit = kRecursionLimit) {
    // Each call uses a fresh writer, so depth and output start at zero.
    Writer w(recursion_limit);
    GF_CHECK(write(w, value));
    return w.take();
}

}  // namespace gf::notation
