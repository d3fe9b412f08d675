// The reader: builds any described type (describe.h) from a document, following one set of rules for
// every record — keys in any order, undeclared keys skipped with their value, optional fields may be
// absent, every other field required, no field twice, variant names exact. It stops at the first
// error and returns it as a positioned NotationError; nothing of a partly read value is kept.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "notation/describe.h"
#include "notation/parser.h"

namespace gf::notation {

// Declared ahead so every detail reader can recurse into it for members, elements, keys and
// payloads. Only lists use max_elements; a converted shape passes it on to its stored form, and
// every other shape ignores it. Nested reads in the detail readers call it without the argument,
// so a bound reaches only the outermost list.
template <typename T>
ReadResult<T> read(Parser& p, std::size_t max_elements = kUnbounded);

namespace detail {

// Traits that pick the container branch in read: both set kinds share the list reader and both map
// kinds share the map reader.
template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsSet : std::false_type {};
template <typename... Ts>
struct IsSet<std::set<Ts...>> : std::true_type {};
template <typename... Ts>
struct IsSet<std::unordered_set<Ts...>> : std::true_type {};
template <typename T>
struct IsMap : std::false_type {};
template <typename... Ts>
struct IsMap<std::map<Ts...>> : std::true_type {};
template <typename... Ts>
struct IsMap<std::unordered_map<Ts...>> : std::true_type {};
template <typename T>
struct IsTuple : std::false_type {};
template <typename... Ts>
struct IsTuple<std::tuple<Ts...>> : std::true_type {};

// Calls f(std::integral_constant<std::size_t, I>{}) for I = 0 .. N-1, in order.
template <std::size_t N, typename F>
constexpr void for_each_index(F&& f) {
    // The comma fold runs the calls strictly left to right, so readers in the body consume the
    // text in index order.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (f(std::integral_constant<std::size_t, I>{}), ...);
    }
    (std::make_index_sequence<N>{});
}

// "zero elements", "one element", "5 elements".
std::string count_text(std::size_t count);
std::string quoted(std::string_view name);
std::string unknown_variant(std::string_view variant, std::string_view enumeration,
                            const std::string_view* names, std::size_t count);

// Reads one value into `destination`. Kept out of line: GCC 12 inlining the value's result into the
// field loop reports a false -Wfree-nonheap-object on the result's destructor.
template <typename Member>
[[gnu::noinline]] Status read_into(Parser& p, Member& destination, std::size_t max_elements) {
    // The value is moved in only after a successful read; on an error the early return leaves
    // destination as it was.
    GF_TRY(value, read<Member>(p, max_elements));
    destination = std::move(value);
    return Ok{};
}

// Reads `name: value` pairs up to the closing parenthesis (the opening one is already taken).
template <typename T, typename Fields>
Status read_fields(Parser& p, T& out, const Fields& fields, std::string_view record,
                   std::size_t record_start) {
    constexpr std::size_t N = std::tuple_size_v<Fields>;
    // One flag per declared field, set when its key is met; it drives the duplicate check inside
    // the loop and the missing-field check after it.
    std::array<bool, N> seen{};
    while (true) {
        // Testing for `)` before each key accepts both an empty record `()` and a trailing comma
        // such as `(a: 1,)`.
        GF_TRY(closed, p.consume(')'));
        if (closed)
            break;
        GF_CHECK(p.skip_blank());
        // The offsets around the key give a duplicate error a span covering just the name.
        std::size_t name_start = p.offset();
        GF_TRY(name, p.identifier());
        std::size_t name_end = p.offset();
        GF_CHECK(p.expect(':', "Expected colon"));
        // The per-field lambda cannot return from this function, so an error is carried out in
        // `failure`, and `known` records whether any field claimed the key.
        std::optional<NotationError> failure;
        bool known = false;
        for_each_index<N>([&](auto index) {
            constexpr std::size_t I = decltype(index)::value;
            const auto& f = std::get<I>(fields);
            // Only the first descriptor whose name equals the key handles it; after that every
            // index returns at once.
            if (known || f.name != name)
                return;
            known = true;
            if (seen[I]) {
                failure =
                    p.error_span("Unexpected duplicate field named " + quoted(name) + " in " + quoted(record),
                                 name_start, name_end);
                return;
            }
            seen[I] = true;
            // The field's own max_elements bounds the list it holds, if it holds one.
            if (auto read_status = read_into(p, out.*(f.member), f.max_elements); !read_status) {
                failure = std::move(read_status).error();
            }
        });
        if (failure)
            return Err(std::move(*failure));
        // An undeclared key is not an error: its value is parsed and dropped, so it still has to
        // be well formed.
        if (!known)
            GF_CHECK(p.skip_value());
        GF_TRY(comma, p.consume(','));
        if (comma)
            continue;
        // With no comma the record must close here, so `(a: 1 b: 2)` fails with "Expected comma"
        // at `b`.
        GF_CHECK(p.expect(')', "Expected comma"));
        break;
    }
    std::optional<NotationError> missing;
    for_each_index<N>([&](auto index) {
        constexpr std::size_t I = decltype(index)::value;
        const auto& f = std::get<I>(fields);
        // Only the first absent required field, in declaration order, is reported; its span runs
        // from the record's start to just past its closing `)`. Optional fields left unseen keep
        // whatever value `out` already held.
        if (!missing && !seen[I] && f.presence == Presence::Required) {
            missing = p.error("Unexpected missing field named " + quoted(f.name) + " in " + quoted(record),
                              record_start);
        }
    });
    if (missing)
        return Err(std::move(*missing));
    return Ok{};
}

// Reads the values of a tuple up to the closing parenthesis (the opening one is already taken).
template <std::size_t N, typename ReadElement>
Status read_tuple_elements(Parser& p, std::string_view what, ReadElement&& read_element) {
    std::optional<NotationError> failure;
    // For a three-element tuple, `(1)` and `(1,)` both give "Expected a tuple of 3 elements but
    // found one element instead", because the close is met where element 1 would start.
    auto length_error = [&](std::size_t found, std::size_t at) {
        return p.error("Expected " + std::string(what) + " but found " + count_text(found) + " instead", at);
    };
    for_each_index<N>([&](auto index) {
        constexpr std::size_t I = decltype(index)::value;
        // Once a step fails, the remaining indices do nothing, so the first error is the one
        // returned.
        if (failure)
            return;
        Status step = [&]() -> Status {
            GF_CHECK(p.skip_blank());
            std::size_t at = p.offset();
            GF_TRY(closed, p.consume(')'));
            if (closed)
                return Err(length_error(I, at));
            GF_CHECK(read_element(index));
            // The last element needs no comma; after it, the code below allows one optional
            // trailing comma.
            if constexpr (I + 1 < N) {
                GF_TRY(comma, p.consume(','));
                if (!comma) {
                    GF_CHECK(p.skip_blank());
                    std::size_t here = p.offset();
                    GF_TRY(closed_early, p.consume(')'));
                    if (closed_early)
                        return Err(length_error(I + 1, here));
                    // Reports the end-of-document message instead when the text has run out, for
                    // example `(1` read as a pair.
                    return Err(p.expected("Expected comma", here));
                }
            }
            return Ok{};
        }();
        if (!step)
            failure = std::move(step).error();
    });
    if (failure)
        return Err(std::move(*failure));
    // Surplus elements fail here: for a pair, `(1, 2, 3)` leaves `3` where `)` is expected.
    GF_CHECK(p.consume(','));
    return p.expect(')', "Expected closing `)`");
}

// Names the expected shape in length errors, for example "a tuple of 2 elements" for an unnamed
// pair or "tuple `Point` of 2 elements" for a described one.
template <typename T>
std::string tuple_description(std::string_view name) {
    std::string n = std::to_string(std::tuple_size_v<T>);
    return name.empty() ? "a tuple of " + n + " elements"
                        : "tuple " + quoted(name) + " of " + n + " elements";
}

template <RecordShape T>
ReadResult<T> read_record(Parser& p) {
    using D = Description<T>;
    GF_CHECK(p.skip_blank());
    std::size_t start = p.offset();
    // The leading name is optional unless the document enabled explicit_struct_names; when it is
    // given, it must equal the described name exactly.
    GF_TRY(named, p.next_is_identifier());
    if (named) {
        GF_TRY(name, p.identifier());
        if (name != D::name) {
            return Err(p.error("Expected struct " + quoted(D::name) + " but found " + quoted(name), start));
        }
    } else if (p.extensions().explicit_struct_names) {
        return Err(p.expected("Expected the name of struct " + quoted(D::name), start));
    }
    T out{};
    constexpr std::size_t N = std::tuple_size_v<std::remove_cvref_t<decltype(D::fields)>>;
    // Only a named record may drop its parentheses, and only when the next significant byte is not
    // `(`: `Empty` alone reads, while an unnamed empty record still needs `()`.
    if constexpr (N == 0) {
        // A record without fields may stand as its bare name.
        GF_TRY(next, p.peek());
        if (named && (p.at_end() || next != '('))
            return out;
    }
    GF_CHECK(p.expect('(', "Expected opening `(` for struct " + quoted(D::name)));
    // Depth is raised after the `(` is taken; a limit error is positioned at the record's start.
    GF_CHECK(p.descend(start));
    GF_CHECK(read_fields(p, out, D::fields, D::name, start));
    p.ascend();
    return out;
}

template <TupleShape T>
ReadResult<T> read_tuple_record(Parser& p) {
    using D = Description<T>;
    using Elements = std::remove_cvref_t<decltype(D::elements)>;
    GF_CHECK(p.skip_blank());
    std::size_t start = p.offset();
    // The name is optional and, when given, must match; the parentheses are required even after a
    // name.
    GF_TRY(named, p.next_is_identifier());
    if (named) {
        GF_TRY(name, p.identifier());
        if (name != D::name) {
            return Err(p.error("Expected struct " + quoted(D::name) + " but found " + quoted(name), start));
        }
    }
    GF_CHECK(p.expect('(', "Expected opening `(`"));
    GF_CHECK(p.descend(start));
    T out{};
    GF_CHECK(read_tuple_elements<std::tuple_size_v<Elements>>(
        p, tuple_description<Elements>(D::name), [&](auto index) -> Status {
            auto member = std::get<decltype(index)::value>(D::elements);
            using Member = std::remove_cvref_t<decltype(out.*member)>;
            GF_TRY(value, read<Member>(p));
            out.*member = std::move(value);
            return Ok{};
        }));
    p.ascend();
    return out;
}

// Reads an unnamed std::tuple: only the parenthesised elements, each read by its own type.
template <typename Tuple>
ReadResult<Tuple> read_plain_tuple(Parser& p) {
    GF_CHECK(p.skip_blank());
    std::size_t start = p.offset();
    GF_CHECK(p.expect('(', "Expected opening `(`"));
    GF_CHECK(p.descend(start));
    Tuple out{};
    GF_CHECK(read_tuple_elements<std::tuple_size_v<Tuple>>(
        p, tuple_description<Tuple>(""), [&](auto index) -> Status {
            constexpr std::size_t I = decltype(index)::value;
            using Element = std::tuple_element_t<I, Tuple>;
            GF_TRY(value, read<Element>(p));
            std::get<I>(out) = std::move(value);
            return Ok{};
        }));
    p.ascend();
    return out;
}

template <typename T>
auto container_insert(T& container, typename T::value_type&& value) {
    // Vectors keep every element in order. Sets go through insert, which leaves an equal element
    // already present in place, so `[1, 1]` yields one element while the reader's count still
    // reaches 2.
    if constexpr (IsVector<T>::value) {
        container.push_back(std::move(value));
    } else {
        container.insert(std::move(value));
    }
}

template <typename T>
ReadResult<T> read_list(Parser& p, std::size_t max_elements) {
    GF_CHECK(p.skip_blank());
    std::size_t start = p.offset();
    GF_CHECK(p.expect('[', "Expected opening `[`"));
    GF_CHECK(p.descend(start));
    T out{};
    std::size_t count = 0;
    while (true) {
        GF_TRY(closed, p.consume(']'));
        if (closed)
            break;
        // The bound is checked before each further element is read. With max 2, `[a, b, c]` fails
        // on meeting `c` with "found 3 elements" however many follow, and the span starts at the
        // `[`. A trailing comma does not count.
        if (count == max_elements) {
            return Err(p.error("Expected a list of at most " + std::to_string(max_elements) +
                                   " elements but found " + count_text(count + 1) + " instead",
                               start));
        }
        GF_TRY(value, read<typename T::value_type>(p));
        container_insert(out, std::move(value));
        ++count;
        GF_TRY(comma, p.consume(','));
        if (comma)
            continue;
        GF_CHECK(p.expect(']', "Expected comma"));
        break;
    }
    p.ascend();
    return out;
}

template <typename T>
ReadResult<T> read_map(Parser& p) {
    GF_CHECK(p.skip_blank());
    std::size_t start = p.offset();
    GF_CHECK(p.expect('{', "Expected opening `{`"));
    GF_CHECK(p.descend(start));
    T out{};
    while (true) {
        GF_TRY(closed, p.consume('}'));
        if (closed)
            break;
        // Keys may be any readable type; maps take no element bound.
        GF_TRY(key, read<typename T::key_type>(p));
        GF_CHECK(p.expect(':', "Expected colon"));
        GF_TRY(value, read<typename T::mapped_type>(p));
        // A key given twice keeps its later value.
        out.insert_or_assign(std::move(key), std::move(value));
        GF_TRY(comma, p.consume(','));
        if (comma)
            continue;
        GF_CHECK(p.expect('}', "Expected comma"));
        break;
    }
    p.ascend();
    return out;
}

template <typename T>
ReadResult<std::optional<T>> read_optional(Parser& p) {
    GF_CHECK(p.skip_blank());
    std::size_t start = p.offset();
    // consume_word matches whole identifiers, so `Nonexistent` is neither None nor Some.
    GF_TRY(none, p.consume_word("None"));
    if (none)
        return std::optional<T>();
    GF_TRY(some, p.consume_word("Some"));
    if (!some) {
        // With implicit_some a bare value counts as present, for example `5` for an optional
        // number, while `None` keeps its meaning.
        if (p.extensions().implicit_some) {
            GF_TRY(value, read<T>(p));
            return std::optional<T>(std::move(value));
        }
        return Err(p.expected("Expected option", start));
    }
    GF_CHECK(p.expect('(', "Expected opening `(`"));
    // `Some(` counts as one level of nesting, and a trailing comma before `)` is allowed.
    GF_CHECK(p.descend(start));
    GF_TRY(value, read<T>(p));
    GF_CHECK(p.consume(','));
    GF_CHECK(p.expect(')', "Expected closing `)`"));
    p.ascend();
    return std::optional<T>(std::move(value));
}

template <EnumShape T>
ReadResult<T> read_enum(Parser& p) {
    using D = Description<T>;
    GF_CHECK(p.skip_blank());
    std::size_t start = p.offset();
    GF_TRY(name, p.identifier());
    // The position in D::names becomes the enum value, so the names must list the enumerators by
    // value from zero; matching is exact and case-sensitive.
    for (std::size_t i = 0; i < D::names.size(); ++i) {
        if (D::names[i] == name)
            return static_cast<T>(i);
    }
    return Err(p.error(unknown_variant(name, D::name, D::names.data(), D::names.size()), start));
}

template <typename Entry>
struct IsMemoryOnly : std::false_type {};
template <typename A>
struct IsMemoryOnly<MemoryOnlyVariant<A>> : std::true_type {};
template <typename Entry>
struct IsUnit : std::false_type {};
template <typename A>
struct IsUnit<UnitVariant<A>> : std::true_type {};
template <typename Entry>
struct IsNewtype : std::false_type {};
template <typename A, typename M>
struct IsNewtype<NewtypeVariant<A, M>> : std::true_type {};

// Two passes are needed because the array size must be a constant: the first counts the variants
// that are not memory-only, and the second fills their names in declaration order. With variants A
// (unit), B (memory-only) and C (newtype), the result is {A, C}.
template <typename T>
constexpr auto readable_variant_names() {
    using Entries = std::remove_cvref_t<decltype(Description<T>::variants)>;
    constexpr std::size_t total = std::tuple_size_v<Entries>;
    constexpr std::size_t count = [] {
        std::size_t n = 0;
        for_each_index<total>([&](auto index) {
            if (!IsMemoryOnly<std::tuple_element_t<decltype(index)::value, Entries>>::value)
                ++n;
        });
        return n;
    }();
    std::array<std::string_view, count> names{};
    std::size_t n = 0;
    for_each_index<total>([&](auto index) {
        const auto& entry = std::get<decltype(index)::value>(Description<T>::variants);
        if (!IsMemoryOnly<std::remove_cvref_t<decltype(entry)>>::value)
            names[n++] = entry.name;
    });
    return names;
}

// A newtype payload whose value is a record or tuple may, when the document unwraps variant
// newtypes, use the variant's parentheses as its own.
template <typename M>
ReadResult<M> read_unwrapped(Parser& p, std::size_t start) {
    // The caller has already taken the `(` and raised the depth, so fields or elements are read
    // straight into the payload. With unwrapping, `Move(x: 1, y: 2)` stands for `Move((x: 1, y:
    // 2))`, and the payload's closing `)` is the variant's own.
    M out{};
    if constexpr (RecordShape<M>) {
        GF_CHECK(read_fields(p, out, Description<M>::fields, Description<M>::name, start));
    } else if constexpr (TupleShape<M>) {
        using Elements = std::remove_cvref_t<decltype(Description<M>::elements)>;
        GF_CHECK(read_tuple_elements<std::tuple_size_v<Elements>>(
            p, tuple_description<Elements>(Description<M>::name), [&](auto index) -> Status {
                auto member = std::get<decltype(index)::value>(Description<M>::elements);
                using Member = std::remove_cvref_t<decltype(out.*member)>;
                GF_TRY(value, read<Member>(p));
                out.*member = std::move(value);
                return Ok{};
            }));
    } else {
        GF_CHECK(
            read_tuple_elements<std::tuple_size_v<M>>(p, tuple_description<M>(""), [&](auto index) -> Status {
                constexpr std::size_t I = decltype(index)::value;
                using Element = std::tuple_element_t<I, M>;
                GF_TRY(value, read<Element>(p));
                std::get<I>(out) = std::move(value);
                return Ok{};
            }));
    }
    return out;
}

template <typename T, typename Entry>
ReadResult<T> read_variant_payload(Parser& p, const Entry& entry, std::size_t start) {
    using Alternative = typename Entry::type;
    // The kind of payload is chosen at compile time from the entry's type.
    if constexpr (IsMemoryOnly<Entry>::value) {
        return Err(p.error("The variant " + quoted(entry.name) + " cannot be read", start));
    } else if constexpr (IsUnit<Entry>::value) {
        // A unit variant has no parentheses; the bare name suffices.
        return T(Alternative{});
    } else if constexpr (IsNewtype<Entry>::value) {
        GF_CHECK(p.expect('(', "Expected opening `(`"));
        GF_CHECK(p.descend(start));
        using Member = std::remove_cvref_t<decltype(std::declval<Alternative&>().*(entry.member))>;
        Alternative alternative{};
        // Unwrapping applies only when the payload is a record, a tuple record or a std::tuple;
        // any other payload, such as a number, always reads as `Name(5)`.
        if constexpr (RecordShape<Member> || TupleShape<Member> || IsTuple<Member>::value) {
            if (p.extensions().unwrap_variant_newtypes) {
                GF_TRY(value, read_unwrapped<Member>(p, start));
                alternative.*(entry.member) = std::move(value);
                // read_unwrapped already took the closing `)`, so only the depth remains to
                // restore.
                p.ascend();
                return T(std::move(alternative));
            }
        }
        GF_TRY(value, read<Member>(p));
        alternative.*(entry.member) = std::move(value);
        // An optional trailing comma is allowed before the variant's `)`.
        GF_CHECK(p.consume(','));
        GF_CHECK(p.expect(')', "Expected closing `)`"));
        p.ascend();
        return T(std::move(alternative));
    } else {
        // A struct variant reads its fields directly inside its parentheses, and errors about them
        // name the variant rather than a type.
        GF_CHECK(p.expect('(', "Expected opening `(` for struct " + quoted(entry.name)));
        GF_CHECK(p.descend(start));
        Alternative alternative{};
        GF_CHECK(read_fields(p, alternative, Description<Alternative>::fields, entry.name, start));
        p.ascend();
        return T(std::move(alternative));
    }
}

template <VariantShape T>
ReadResult<T> read_variant(Parser& p) {
    using D = Description<T>;
    using Entries = std::remove_cvref_t<decltype(D::variants)>;
    GF_CHECK(p.skip_blank());
    std::size_t start = p.offset();
    GF_TRY(name, p.identifier());
    std::optional<ReadResult<T>> result;
    for_each_index<std::tuple_size_v<Entries>>([&](auto index) {
        const auto& entry = std::get<decltype(index)::value>(D::variants);
        using Entry = std::remove_cvref_t<decltype(entry)>;
        // The first entry whose name matches reads the payload; memory-only variants are passed
        // over, so naming one reports an unknown variant.
        if (result || IsMemoryOnly<Entry>::value || entry.name != name)
            return;
        result = read_variant_payload<T>(p, entry, start);
    });
    if (result)
        return std::move(*result);
    // Computed once at compile time; it lists exactly the names the loop above can accept.
    static constexpr auto names = readable_variant_names<T>();
    return Err(p.error(unknown_variant(name, D::name, names.data(), names.size()), start));
}

}  // namespace detail

template <typename T>
ReadResult<T> read(Parser& p, std::size_t max_elements) {
    // Branches are tried in this order, so a custom or converted description takes precedence over
    // the built-in handling of the same type.
    if constexpr (CustomShape<T>) {
        return Description<T>::read(p);
    } else if constexpr (ConvertedShape<T>) {
        using Stored = typename Description<T>::Stored;
        GF_CHECK(p.skip_blank());
        std::size_t start = p.offset();
        // The stored form is read with the same bound, and a rejected conversion becomes an error
        // spanning the whole stored value.
        GF_TRY(stored, read<Stored>(p, max_elements));
        auto converted = Description<T>::from_stored(std::move(stored));
        if (!converted)
            return Err(p.error(std::move(converted).error(), start));
        return std::move(converted).value();
    } else if constexpr (std::is_same_v<T, bool>) {
        return p.boolean();
    } else if constexpr (std::is_same_v<T, float>) {
        return p.float32();
    } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
        // The target type's own maximum is passed to the parser as the bound for the number.
        GF_TRY(value, p.unsigned_integer(std::numeric_limits<T>::max()));
        return static_cast<T>(value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return p.text_value();
    } else if constexpr (IsOptional<T>::value) {
        return detail::read_optional<typename T::value_type>(p);
    } else if constexpr (detail::IsVector<T>::value || detail::IsSet<T>::value) {
        return detail::read_list<T>(p, max_elements);
    } else if constexpr (detail::IsMap<T>::value) {
        return detail::read_map<T>(p);
    } else if constexpr (detail::IsTuple<T>::value) {
        return detail::read_plain_tuple<T>(p);
    } else if constexpr (RecordShape<T>) {
        return detail::read_record<T>(p);
    } else if constexpr (TupleShape<T>) {
        return detail::read_tuple_record<T>(p);
    } else if constexpr (EnumShape<T>) {
        return detail::read_enum<T>(p);
    } else if constexpr (VariantShape<T>) {
        return detail::read_variant<T>(p);
    } else {
        // Reached only when the type matches none of the shapes above; the condition depends on T,
        // so it fires for that instantiation alone.
        static_assert(sizeof(T) == 0, "this type has no description for the notation");
    }
}

// Reads one whole document holding a T: header attributes, the value, then nothing but whitespace
// and comments.
template <typename T>
ReadResult<T> from_text(std::string_view text, std::uint32_t recursion_limit = kRecursionLimit) {
    // Encoding is checked over the whole text before any reading. The header attributes must be
    // read before the value because they switch on extensions that the readers consult.
    GF_CHECK(check_utf8(text));
    Parser p(text, recursion_limit);
    GF_CHECK(p.enable_attributes());
    GF_TRY(value, read<T>(p));
    // Anything after the top value other than whitespace and comments fails the read.
    GF_CHECK(p.finish());
    return value;
}

}  // namespace gf::notation
