// Record descriptions: how a stored type tells the reader and writer its shape. A type is made
// storable by specialising `gf::notation::Description<T>` with one of these shapes:
//
//   record      name + fields:    static constexpr std::string_view name = "Goal";
//                                 static constexpr auto fields = std::tuple{field("position",
//                                 &Goal::position), ...};
//   tuple       name + elements:  static constexpr auto elements = std::tuple{&Vec2::x, &Vec2::y};
//   enumeration (a C++ enum whose values count from 0):
//                                 static constexpr std::array names{"Add"sv, "Multiply"sv, ...};
//   variant     (a std::variant of small structs, one per variant, in declaration order):
//                                 static constexpr auto variants = std::tuple{unit_variant<Run>("Run"),
//                                     newtype_variant("OpenEditor", &OpenEditor::level),
//                                     record_variant<AddText>("AddText"), memory_only<Scroll>()};
//   converted   stored as another described type: `using Stored = ...;` with
//               `static Result<T, std::string> from_stored(Stored)` (the text is reported as a reading
//               error at the value) and `static Stored to_stored(const T&)`.
//   custom      static read(Parser&) and write(Writer&, const T&) for the few types with rules of
//               their own (durations).
//
// Fields are required unless their type is std::optional or they are marked Presence::MayBeAbsent
// (then an absent field reads as the member's empty value).
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>

namespace gf::notation {

template <typename T>
struct Description;

enum class Presence { Required, MayBeAbsent };

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

inline constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();

template <typename Owner, typename Member>
struct FieldDescription {
    std::string_view name;
    Member Owner::*member;
    Presence presence;
    // For list fields: the most elements the field may hold.
    std::size_t max_elements = kUnbounded;

    using owner_type = Owner;
    using member_type = Member;
};

template <typename Owner, typename Member>
constexpr FieldDescription<Owner, Member> field(std::string_view name, Member Owner::*member,
                                                Presence presence = IsOptional<Member>::value
                                                                        ? Presence::MayBeAbsent
                                                                        : Presence::Required) {
    return {name, member, presence};
}

template <typename Owner, typename Member>
constexpr FieldDescription<Owner, Member> bounded_field(std::string_view name, Member Owner::*member,
                                                        std::size_t max_elements) {
    return {name, member, Presence::Required, max_elements};
}

template <typename Alternative>
struct UnitVariant {
    std::string_view name;
    using type = Alternative;
};
template <typename Alternative, typename Member>
struct NewtypeVariant {
    std::string_view name;
    Member Alternative::*member;
    using type = Alternative;
};
template <typename Alternative>
struct RecordVariant {
    std::string_view name;
    using type = Alternative;
};
// A variant that exists in memory only: data can neither name it nor hold it.
template <typename Alternative>
struct MemoryOnlyVariant {
    std::string_view name;
    using type = Alternative;
};

template <typename Alternative>
constexpr UnitVariant<Alternative> unit_variant(std::string_view name) {
    return {name};
}
template <typename Alternative, typename Member>
constexpr NewtypeVariant<Alternative, Member> newtype_variant(std::string_view name,
                                                              Member Alternative::*member) {
    return {name, member};
}
template <typename Alternative>
constexpr RecordVariant<Alternative> record_variant(std::string_view name) {
    return {name};
}
template <typename Alternative>
constexpr MemoryOnlyVariant<Alternative> memory_only(std::string_view name) {
    return {name};
}

template <typename T>
concept RecordShape = requires {
    Description<T>::name;
    Description<T>::fields;
};
template <typename T>
concept TupleShape = requires {
    Description<T>::name;
    Description<T>::elements;
};
template <typename T>
concept EnumShape = std::is_enum_v<T> && requires {
    Description<T>::names;
};
template <typename T>
concept VariantShape = requires {
    Description<T>::variants;
};
template <typename T>
concept ConvertedShape = requires {
    typename Description<T>::Stored;
};
template <typename T>
concept CustomShape = requires {
    Description<T>::custom;
};

}  // namespace gf::notation
