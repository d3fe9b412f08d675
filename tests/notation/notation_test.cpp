// The object notation's reader and writer, tried on small records shaped like the game's own.
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "notation/notation.h"

namespace {

// Read and written as a record named `LevelScores`; the defaulted equality lets the tests compare
// a whole read result against one expected value.
struct Scores {
    gf::Duration time;
    std::uint64_t active_nodes = 0;
    friend bool operator==(const Scores&, const Scores&) = default;
};

// Its description lists members positionally, so it is read and written as a two-element tuple,
// `(x, y)`, rather than by field names.
struct Point {
    float x = 0;
    float y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Written in text by the names in its description, which are listed in the same order as these
// enumerators.
enum class Kind { Add, Multiply, Output };

// One record that carries a 32-bit integer, a float, a string, an optional and a list. The scalar
// tests splice one value into it so that each reader is reached through ordinary field parsing.
struct Small {
    std::uint32_t count = 0;
    float value = 0;
    std::string label;
    std::optional<float> maybe;
    std::vector<Kind> kinds;
};

// Its only field is declared with a limit of 4 elements, so a longer list fails to read.
struct Bounded {
    std::vector<std::uint32_t> items;
};

struct Finite {
    std::uint32_t count = 0;
};
// A unit alternative: it is written as its bare variant name with no parentheses.
struct Infinite {};
struct Wait {
    Kind function = Kind::Add;
};
// Registered as memory-only, so the reader does not offer its name and the writer refuses to write
// it.
struct Hidden {};
using Allowance = std::variant<Infinite, Finite, Wait, Hidden>;

// Wraps a two-element tuple in a newtype variant, so the text needs the tuple's own parentheses
// inside the variant's unless `unwrap_variant_newtypes` is enabled.
struct Pairing {
    std::tuple<Kind, Allowance> pair;
};
using Action = std::variant<Pairing, Infinite>;

// A record with no fields; it reads from either `()` or its bare name.
struct Connection {};

}  // namespace

namespace gf::notation {
using namespace std::string_view_literals;

// The name is the optional prefix accepted before `(` and the name used in error messages. Each
// field pairs a text key with a member pointer.
template <>
struct Description<Scores> {
    static constexpr std::string_view name = "LevelScores";
    static constexpr auto fields =
        std::tuple{field("time", &Scores::time), field("active_nodes", &Scores::active_nodes)};
};
// Declaring `elements` instead of `fields` makes this a tuple read by position, and the
// tuple-length errors quote `Vec2`.
template <>
struct Description<Point> {
    static constexpr std::string_view name = "Vec2";
    static constexpr auto elements = std::tuple{&Point::x, &Point::y};
};
template <>
struct Description<Kind> {
    static constexpr std::string_view name = "Kind";
    static constexpr std::array names{"Add"sv, "Multiply"sv, "Output"sv};
};
// The field order here is the order the writer emits and the order in which missing required
// fields are reported. `maybe` is an optional, so it may be left out like `kinds`, which is marked
// MayBeAbsent; both then read as empty.
template <>
struct Description<Small> {
    static constexpr std::string_view name = "Small";
    static constexpr auto fields = std::tuple{field("count", &Small::count), field("value", &Small::value),
                                              field("label", &Small::label), field("maybe", &Small::maybe),
                                              field("kinds", &Small::kinds, Presence::MayBeAbsent)};
};
// The limit of 4 is checked after reading, and the error reports the count that was found.
template <>
struct Description<Bounded> {
    static constexpr std::string_view name = "Bounded";
    static constexpr auto fields = std::tuple{bounded_field("items", &Bounded::items, 4)};
};
template <>
struct Description<Wait> {
    static constexpr std::string_view name = "NodeCreated";
    static constexpr auto fields = std::tuple{field("function", &Wait::function)};
};
// Four alternatives of different shapes: a bare name, a name wrapping one value, a name with named
// fields, and a memory-only one. The last is left out of the list of expected names in errors.
template <>
struct Description<Allowance> {
    static constexpr std::string_view name = "Allowance";
    static constexpr auto variants =
        std::tuple{unit_variant<Infinite>("Infinite"), newtype_variant("Finite", &Finite::count),
                   record_variant<Wait>("NodeCreated"), memory_only<Hidden>("Hidden")};
};
// Maps the `Pairing` alternative to the newtype name `AddAllowedNode`, whose single value is the
// whole tuple member.
template <>
struct Description<Action> {
    static constexpr std::string_view name = "Action";
    static constexpr auto variants =
        std::tuple{newtype_variant("AddAllowedNode", &Pairing::pair), unit_variant<Infinite>("Nothing")};
};
// An empty field tuple, so the record has nothing to read between its parentheses.
template <>
struct Description<Connection> {
    static constexpr std::string_view name = "LevelConnection";
    static constexpr auto fields = std::tuple{};
};

}  // namespace gf::notation

namespace {

using gf::notation::from_text;
using gf::notation::to_text;

// Returns the full display form, with the `line:column` prefix, so position tests can compare one
// string. A successful read yields a sentinel text that makes the comparison fail readably.
template <typename T>
std::string error_of(std::string_view text) {
    auto result = from_text<T>(text);
    if (result)
        return "(read without error)";
    return result.error().display();
}

// Like error_of, but returns only the message with no position, for tests that check the wording
// alone.
template <typename T>
std::string message_of(std::string_view text) {
    auto result = from_text<T>(text);
    if (result)
        return "(read without error)";
    return result.error().message;
}

// Every spelling must give the same record. The spellings cover field order, an optional struct
// name, trailing commas, comments everywhere, unknown fields skipped whatever their nested shape,
// and U+2028 and U+0085 treated as whitespace.
TEST(NotationReader, EquivalentSpellingsReadTheSameRecord) {
    // Three seconds and half a second of nanoseconds. The last spelling reaches the same value as
    // 2 s plus 1'500'000'000 ns, because nanos past a second carry into secs.
    Scores expected{{3, 500'000'000}, 4};
    for (std::string_view text : {
             "(time:(secs:3,nanos:500000000),active_nodes:4)",
             "LevelScores(active_nodes: 4, time: (nanos: 500000000, secs: 3),)",
             "/* head */ LevelScores // name\n ( /*a*/ active_nodes /*b*/ : /*c*/ 4 /*d*/ , time : ( nanos : "
             "500000000 ,"
             " secs : 3 ) , ) // tail",
             "(time:(secs:3,nanos:500000000),colour: 7,active_nodes:4)",
             "(unknown: Some([1, (a: \"x\", b: {1: r#\"raw\"#}), Variant(1.5), -inf, b'a', 0x1F]),"
             " time:(secs:3,nanos:500000000),active_nodes:4)",
             "\u2028(time:(secs:2,nanos:1500000000),active_nodes:4)\u0085",
         }) {
        auto scores = from_text<Scores>(text);
        ASSERT_TRUE(scores) << text << " -> " << scores.error().display();
        EXPECT_EQ(*scores, expected) << text;
    }
}

// Each field-level error names the field and the record by its description name, not by the C++
// type.
TEST(NotationReader, FieldRulesNameTheField) {
    EXPECT_EQ(message_of<Scores>("(time:(secs:3,nanos:0),time:(secs:1,nanos:0),active_nodes:4)"),
              "Unexpected duplicate field named `time` in `LevelScores`");
    EXPECT_EQ(message_of<Scores>("(time:(secs:3,nanos:0))"),
              "Unexpected missing field named `active_nodes` in `LevelScores`");
    // A struct name that is present must match exactly; `Level` is not accepted as a prefix of
    // `LevelScores`.
    EXPECT_EQ(message_of<Scores>("Level(time:(secs:3,nanos:0),active_nodes:4)"),
              "Expected struct `LevelScores` but found `Level`");
    EXPECT_EQ(message_of<Scores>("[]"), "Expected opening `(` for struct `LevelScores`");
    // After a field name, the next token must be a colon.
    EXPECT_EQ(message_of<Scores>("(time (secs:3,nanos:0))"), "Expected colon");
    // Optional fields may be absent; required ones are reported first in declaration order.
    auto small = from_text<Small>("(label: \"a\", value: 2, count: 1)");
    ASSERT_TRUE(small) << small.error().display();
    EXPECT_FALSE(small->maybe.has_value());
    EXPECT_TRUE(small->kinds.empty());
    // `value` and `label` are missing too, but only `count`, the first in declaration order, is
    // reported.
    EXPECT_EQ(message_of<Small>("(maybe: None)"), "Unexpected missing field named `count` in `Small`");
}

// Each case is spliced into the 64-bit `active_nodes` field, so range errors here concern u64. An
// empty `error` means the read must succeed with `value`.
TEST(NotationReader, Integers) {
    struct Case {
        std::string_view text;
        std::uint64_t value;
        std::string_view error;
    };
    // Worked examples: `0o17` is 1*8+7 = 15, `b'A'` is the byte 65, and `-0` is accepted as 0
    // while `-1` is out of bounds. `300u8` fails because the suffix limits the value to 255. `4.0`
    // reads 4 and then stops at `.`, so the record reader wants a comma.
    const Case cases[] = {
        {"4", 4, ""},
        {"+4", 4, ""},
        {"0x10", 16, ""},
        {"0o17", 15, ""},
        {"0b101", 5, ""},
        {"1_000", 1000, ""},
        {"-0", 0, ""},
        {"b'A'", 65, ""},
        {"b'\\n'", 10, ""},
        {"4u8", 4, ""},
        {"18446744073709551615", 18446744073709551615u, ""},
        {"-1", 0, "Integer is out of bounds"},
        {"18446744073709551616", 0, "Integer is out of bounds"},
        {"300u8", 0, "Integer is out of bounds"},
        {"4.0", 0, "Expected comma"},
        {"1e5", 0, "Invalid digit `e` for base 10"},
        {"0b12", 0, "Invalid digit `2` for base 2"},
        {"_1", 0, "Unexpected leading underscore in a number"},
        {"0x_1", 0, "Unexpected leading underscore in a number"},
        {"x", 0, "Expected integer"},
        {"", 0, "Expected integer"},
    };
    // The record around the value is fixed, so any failure comes from the integer alone or from
    // the token after it.
    for (const Case& c : cases) {
        std::string text = "(time:(secs:0,nanos:0),active_nodes:" + std::string(c.text) + ")";
        auto scores = from_text<Scores>(text);
        if (c.error.empty()) {
            ASSERT_TRUE(scores) << c.text << " -> " << scores.error().display();
            EXPECT_EQ(scores->active_nodes, c.value) << c.text;
        } else {
            ASSERT_FALSE(scores) << c.text;
            EXPECT_EQ(scores.error().message, c.error) << c.text;
        }
    }
    // A 32-bit field refuses what fits only 64 bits.
    EXPECT_EQ(message_of<Small>("(count: 4294967296, value: 0, label: \"\")"), "Integer is out of bounds");
    // 4294967295 is 2^32-1, the largest value the 32-bit `count` holds.
    auto small = from_text<Small>("(count: 4294967295, value: 0, label: \"\")");
    ASSERT_TRUE(small);
    EXPECT_EQ(small->count, 4294967295u);
}

// Each case is spliced into the float `value` of Small. Results are compared as bit patterns, so
// rounding, signed zero and infinities must match exactly.
TEST(NotationReader, Floats) {
    struct Case {
        std::string_view text;
        float value;
        std::string_view error;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // `1e50` overflows to infinity and `1e-50` underflows to +0. `1e-45` rounds to the smallest
    // subnormal. Only the `f32` suffix is accepted, so `f64` fails. `0x10` reads 0 and stops at
    // `x`, which leaves the comma error.
    const Case cases[] = {
        {"1", 1.0f, ""},
        {"1.", 1.0f, ""},
        {".5", 0.5f, ""},
        {"-2e3", -2000.0f, ""},
        {"+1.25E+2", 125.0f, ""},
        {"1_000.5", 1000.5f, ""},
        {"1e1_0", 1e10f, ""},
        {"0.1f32", 0.1f, ""},
        {"inf", inf, ""},
        {"-inf", -inf, ""},
        {"+inff32", inf, ""},
        {"1e50", inf, ""},
        {"-1e50", -inf, ""},
        {"1e-50", 0.0f, ""},
        {"1e-45", 1e-45f, ""},
        {"3.4028235e38", 3.4028235e38f, ""},
        {"1._5", 0, "Unexpected underscore in float"},
        {"_1.5", 0, "Unexpected leading underscore in a number"},
        {"-_1.5", 0, "Unexpected leading underscore in a number"},
        {"1.5f64", 0, "Expected float"},
        {"inff64", 0, "Expected float"},
        {"info", 0, "Expected float"},
        {".", 0, "Expected float"},
        {"1e", 0, "Expected float"},
        {"1-2", 0, "Expected float"},
        {"0x10", 0, "Expected comma"},
    };
    for (const Case& c : cases) {
        std::string text = "(count: 0, label: \"\", value: " + std::string(c.text) + ")";
        auto small = from_text<Small>(text);
        if (c.error.empty()) {
            ASSERT_TRUE(small) << c.text << " -> " << small.error().display();
            EXPECT_EQ(std::bit_cast<std::uint32_t>(small->value), std::bit_cast<std::uint32_t>(c.value))
                << c.text;
        } else {
            ASSERT_FALSE(small) << c.text << " read " << small->value;
            EXPECT_EQ(small.error().message, c.error) << c.text;
        }
    }
    // A NaN keeps only its sign through reading; the payload is not compared.
    for (auto [text, negative] :
         {std::pair{"NaN", false}, {"+NaN", false}, {"-NaN", true}, {"NaNf32", false}}) {
        auto small = from_text<Small>("(count: 0, label: \"\", value: " + std::string(text) + ")");
        ASSERT_TRUE(small) << text;
        EXPECT_TRUE(std::isnan(small->value)) << text;
        EXPECT_EQ(std::signbit(small->value), negative) << text;
    }
}

// The writer never uses an exponent and always keeps a fractional part. For example, 1e20f is
// written as 21 digits followed by `.0`, and denorm_min gets 44 zeros after the point before its
// `1`.
TEST(NotationWriter, FloatsInShortestPositionalForm) {
    struct Case {
        float value;
        std::string_view text;
    };
    const Case cases[] = {
        {1.0f, "1.0"},
        {0.1f, "0.1"},
        {100.0f, "100.0"},
        {3.0f, "3.0"},
        {0.55f, "0.55"},
        {-0.0f, "-0.0"},
        {0.0f, "0.0"},
        {1e20f, "100000000000000000000.0"},
        {1e-7f, "0.0000001"},
        {-2.5f, "-2.5"},
        {123456.79f, "123456.79"},
        {16777216.0f, "16777216.0"},
        {std::numeric_limits<float>::max(), "340282350000000000000000000000000000000.0"},
        {std::numeric_limits<float>::denorm_min(), "0.000000000000000000000000000000000000000000001"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {-std::numeric_limits<float>::quiet_NaN(), "-NaN"},
    };
    for (const Case& c : cases) {
        auto text = to_text(c.value);
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, c.text);
    }
}

// Every float that is not a NaN comes back with exactly its bits; a NaN comes back as a NaN of the
// same sign (the text keeps no payload).
TEST(NotationWriter, FloatsRoundTripBitExactly) {
    // A fixed seed makes the million bit patterns the same on every run. Each mt19937 output is a
    // full 32-bit value, so any float, including NaNs and subnormals, can come up.
    std::mt19937 random(20240611);
    std::string text;
    int failures = 0;
    // Stops after ten failures so that a broken writer does not flood the output.
    for (int i = 0; i < 1'000'000 && failures < 10; ++i) {
        std::uint32_t bits = random();
        float value = std::bit_cast<float>(bits);
        // append_float32 appends to its argument, so the reused buffer must be emptied first.
        text.clear();
        gf::notation::append_float32(text, value);
        gf::notation::Parser parser(text);
        auto back = parser.float32();
        // at_end rejects a text that reads back only partly.
        if (!back || !parser.at_end()) {
            ++failures;
            ADD_FAILURE() << text << " does not read back";
            continue;
        }
        if (std::isnan(value)) {
            if (!std::isnan(*back) || std::signbit(*back) != std::signbit(value))
                ++failures, ADD_FAILURE() << text;
        } else if (std::bit_cast<std::uint32_t>(*back) != bits) {
            ++failures;
            ADD_FAILURE() << std::hex << bits << " written " << text << " read "
                          << std::bit_cast<std::uint32_t>(*back);
        }
    }
}

TEST(NotationReader, TextsAndEscapes) {
    struct Case {
        std::string_view text;
        std::string value;
        std::string_view error;
    };
    const Case cases[] = {
        {R"("plain")", "plain", ""},
        {R"("a\"b\'c\\d")", "a\"b'c\\d", ""},
        {R"("\0\n\r\t")", std::string("\0\n\r\t", 4), ""},
        {R"("\x41\xC3\xA9")", "A\xC3\xA9", ""},
        {R"("\u{e9}\u{1F600}")", "\xC3\xA9\xF0\x9F\x98\x80", ""},
        {"\"two\nlines\"", "two\nlines", ""},
        {R"(r"no \n escapes")", "no \\n escapes", ""},
        {R"(r##"a "# b"##)", "a \"# b", ""},
        {"\"caf\xC3\xA9\"", "caf\xC3\xA9", ""},
        {R"("\xC3")", "", "Not a valid byte-escaped Unicode character"},
        {R"("\xC3x")", "", "Not a valid byte-escaped Unicode character"},
        {R"("\x4G")", "", "Non-hex digit found"},
        {R"("\u41")", "", "Missing { in Unicode escape"},
        {R"("\u{}")", "", "Expected 1-6 digits, got 0 digits in Unicode escape"},
        {R"("\u{1234567}")", "", "No } at the end of Unicode escape"},
        {R"("\u{12g}")", "", "Non-hex digit found"},
        {R"("\u{D800}")", "", "Not a valid Unicode-escaped character"},
        {R"("\u{110000}")", "", "Not a valid Unicode-escaped character"},
        {R"("\q")", "", "Unknown escape character"},
        {R"("open)", "", "Expected end of string"},
        {R"(r#"open")", "", "Expected end of string"},
        {"7", "", "Expected string"},
    };
    for (const Case& c : cases) {
        auto small = from_text<Small>("(count: 0, value: 0, label: " + std::string(c.text) + ")");
        if (c.error.empty()) {
            ASSERT_TRUE(small) << c.text << " -> " << small.error().display();
            EXPECT_EQ(small->label, c.value) << c.text;
        } else {
            ASSERT_FALSE(small) << c.text;
            EXPECT_EQ(small.error().message, c.error) << c.text;
        }
    }
}

// The writer escapes quotes, backslashes, single quotes, NUL and the usual controls, so that the
// result reads back.
TEST(NotationWriter, TextsEscapeWhatTheReaderNeeds) {
    EXPECT_EQ(*to_text(std::string("a\nb\"c")), R"("a\nb\"c")");
    EXPECT_EQ(*to_text(std::string("tab\there 'q' back\\slash")), R"("tab\there \'q\' back\\slash")");
    // The NUL byte is part of the string because of the explicit length of 4.
    EXPECT_EQ(*to_text(std::string("nul\0", 4)), R"("nul\0")");
    // Controls and combining marks are written by their code; other characters as themselves.
    EXPECT_EQ(*to_text(std::string("\x07 e\xCC\x81 \xC3\xA9 \xE2\x80\xA8")),
              "\"\\u{7} e\\u{301} \xC3\xA9 \\u{2028}\"");
    // Each name, including control bytes, DEL, U+0085, U+200E, an emoji and a lone combining mark,
    // must come back unchanged through writing and reading.
    for (std::string name : {std::string("Rodedad"), std::string("\"quoted\"\nname\r\t\\"),
                             std::string("\x01\x7F\xC2\x85\xE2\x80\x8E\xF0\x9F\x98\x80 \xCC\x81")}) {
        auto text = to_text(name);
        ASSERT_TRUE(text);
        auto back = from_text<std::string>(*text);
        ASSERT_TRUE(back) << *text << " -> " << back.error().display();
        EXPECT_EQ(*back, name);
    }
}

// Block comments nest: the first text closes both levels. A line comment may end at the end of the
// text without a newline.
TEST(NotationReader, CommentsAndTrailingText) {
    EXPECT_TRUE(from_text<std::uint32_t>("/* a /* b */ c */ 4"));
    EXPECT_TRUE(from_text<std::uint32_t>("4 // note\n"));
    EXPECT_TRUE(from_text<std::uint32_t>("4 // note"));
    // Only the inner comment is closed here, so the outer one runs to the end of the text.
    EXPECT_EQ(message_of<std::uint32_t>("/* a /* b */ 4"), "Unclosed block comment");
    EXPECT_EQ(message_of<std::uint32_t>("/* a"), "Unclosed block comment");
    EXPECT_EQ(message_of<std::uint32_t>("4 /x"), "Unexpected char x");
    EXPECT_EQ(message_of<std::uint32_t>("4 5"), "Non-whitespace trailing characters");
    // U+00A0 is not counted as whitespace, so the text after the value fails, unlike U+2028 and
    // U+0085.
    EXPECT_EQ(message_of<std::uint32_t>("4 \xC2\xA0"), "Non-whitespace trailing characters");
    EXPECT_EQ(message_of<std::uint32_t>("4 \xFF"), "Invalid UTF-8 in the text");
}

TEST(NotationReader, ErrorsCarryLineAndColumnInCharacters) {
    EXPECT_EQ(error_of<Scores>("(\n    time: (secs: 3, nanos: 0),\n    active_nodes 4,\n)"),
              "3:18: Expected colon");
    EXPECT_EQ(error_of<Scores>("(\n  time: (secs: 1, nanos: 0),\n  active_nodes: 4 5\n)"),
              "3:19: Expected comma");
    // Two-byte and three-byte characters before the error count as one column each.
    EXPECT_EQ(error_of<Small>("(label: \"\xC3\xA9\xE2\x82\xAC\", count: 1 value: 2)"),
              "1:24: Expected comma");
    // A value that fails spans from its start to where reading stopped.
    EXPECT_EQ(error_of<Scores>("(time:(secs:0,nanos:0),active_nodes:-12)"),
              "1:37-1:40: Integer is out of bounds");
    // The text is 23 characters long, so the end is reported at column 24.
    EXPECT_EQ(error_of<Scores>("(time:(secs:0,nanos:0),"), "1:24: Unexpected end of document");
}

// `extra` is an unknown field, so its nested lists are only skipped. They still count toward the
// depth limit: 127 brackets pass and 128 fail.
TEST(NotationReader, NestingStopsAtTheLimit) {
    auto nested = [](std::size_t depth) {
        return "(count: 0, value: 0, label: \"\", extra: " + std::string(depth, '[') +
               std::string(depth, ']') + ")";
    };
    EXPECT_TRUE(from_text<Small>(nested(127)));
    EXPECT_EQ(message_of<Small>(nested(128)), "Exceeded the recursion limit of 128 nested values");
    // Far deeper input fails the same way, without exhausting the stack.
    std::string deep = "(count: 0, value: 0, label: \"\", extra: ";
    // Four opening tokens per round, never closed. The read must stop at the limit long before it
    // reaches the end of the text.
    for (int i = 0; i < 200'000; ++i)
        deep += "Some((a: [{";
    EXPECT_EQ(message_of<Small>(deep), "Exceeded the recursion limit of 128 nested values");
    // Ordinary nesting of real values stays well within the limit.
    EXPECT_TRUE(from_text<std::vector<std::vector<std::uint32_t>>>("[[1], []]"));
}

TEST(NotationReader, OptionsListsMapsAndSets) {
    // Spaces are allowed between `Some` and its parenthesis, and the list accepts a trailing
    // comma.
    auto small = from_text<Small>("(count:0,value:0,label:\"\",maybe:Some ( 2.5 ),kinds:[Add,Output,])");
    ASSERT_TRUE(small) << small.error().display();
    EXPECT_EQ(small->maybe, 2.5f);
    EXPECT_EQ(small->kinds, (std::vector{Kind::Add, Kind::Output}));
    // Without `implicit_some` an optional must be spelled `None` or `Some(...)`.
    EXPECT_EQ(message_of<Small>("(count:0,value:0,label:\"\",maybe:2.5)"), "Expected option");
    auto implicit = from_text<Small>("#![enable(implicit_some)] (count:0,value:0,label:\"\",maybe:2.5)");
    ASSERT_TRUE(implicit) << implicit.error().display();
    EXPECT_EQ(implicit->maybe, 2.5f);

    // A repeated map key does not fail; the later value replaces the earlier one, so `a` ends up
    // as 3.
    auto map = from_text<std::map<std::string, std::uint32_t>>(R"({"a": 1, "b": 2, "a": 3,})");
    ASSERT_TRUE(map);
    EXPECT_EQ(*map, (std::map<std::string, std::uint32_t>{{"a", 3}, {"b", 2}}));
    // The repeated `x` collapses into one element.
    auto set = from_text<std::set<std::string>>(R"(["x", "y", "x"])");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->size(), 2u);
    EXPECT_EQ(message_of<std::vector<std::uint32_t>>("[1 2]"), "Expected comma");
    EXPECT_EQ(message_of<std::vector<std::uint32_t>>("(1)"), "Expected opening `[`");
    using TextMap = std::map<std::string, std::uint32_t>;
    EXPECT_EQ(message_of<TextMap>(R"({"a" 1})"), "Expected colon");

    // Exactly 4 items meets the bound; 5 fails after the list has been read.
    EXPECT_TRUE(from_text<Bounded>("(items: [1, 2, 3, 4])"));
    EXPECT_EQ(message_of<Bounded>("(items: [1, 2, 3, 4, 5])"),
              "Expected a list of at most 4 elements but found 5 elements instead");
}

// Too few elements are reported with the count spelled out in words. A third element fails at the
// point where the closing parenthesis is expected.
TEST(NotationReader, TuplesCountTheirElements) {
    EXPECT_EQ(*from_text<Point>("(3.0, -1)"), (Point{3.0f, -1.0f}));
    EXPECT_EQ(*from_text<Point>("Vec2(3.0, -1,)"), (Point{3.0f, -1.0f}));
    EXPECT_EQ(message_of<Point>("(3.0)"),
              "Expected tuple `Vec2` of 2 elements but found one element instead");
    EXPECT_EQ(message_of<Point>("()"), "Expected tuple `Vec2` of 2 elements but found zero elements instead");
    EXPECT_EQ(message_of<Point>("(1, 2, 3)"), "Expected closing `)`");
    EXPECT_EQ(message_of<Point>("Pair(1, 2)"), "Expected struct `Vec2` but found `Pair`");
    using Triple = std::tuple<std::uint32_t, std::uint32_t, Point>;
    auto triple = from_text<Triple>("(1, 2, (0.5, 0.5))");
    ASSERT_TRUE(triple);
    EXPECT_EQ(std::get<1>(*triple), 2u);
    // A std::tuple has no description name, so no prefix is accepted before its parenthesis.
    EXPECT_EQ(message_of<Triple>("T(1, 2, (0.5, 0.5))"), "Expected opening `(`");
    EXPECT_TRUE(from_text<Connection>("()"));
    EXPECT_TRUE(from_text<Connection>("LevelConnection"));
}

// Variant names are matched exactly and by case, and the error lists only the names the reader
// accepts.
TEST(NotationReader, VariantsByName) {
    EXPECT_TRUE(std::holds_alternative<Infinite>(*from_text<Allowance>("Infinite")));
    EXPECT_EQ(std::get<Finite>(*from_text<Allowance>("Finite( 2 )")).count, 2u);
    EXPECT_EQ(std::get<Wait>(*from_text<Allowance>("NodeCreated(function: Multiply)")).function,
              Kind::Multiply);
    EXPECT_EQ(message_of<Allowance>("NodeCreated()"),
              "Unexpected missing field named `function` in `NodeCreated`");
    EXPECT_EQ(
        message_of<Allowance>("Hidden"),
        "No variant named `Hidden` in `Allowance`, expected one of `Infinite`, `Finite`, `NodeCreated`");
    EXPECT_EQ(message_of<Kind>("add"),
              "No variant named `add` in `Kind`, expected one of `Add`, `Multiply`, `Output`");
    // A newtype variant needs its parentheses. At the end of the text the error is end of
    // document, and before another token it is the missing `(`.
    EXPECT_EQ(message_of<Allowance>("Finite"), "Unexpected end of document");
    EXPECT_EQ(message_of<Allowance>("Finite 2"), "Expected opening `(`");

    // The variant's parentheses wrap the tuple's own, so the text has doubled parentheses.
    auto pair = from_text<Action>("AddAllowedNode((Add, Finite(1)))");
    ASSERT_TRUE(pair) << pair.error().display();
    EXPECT_EQ(std::get<0>(std::get<Pairing>(*pair).pair), Kind::Add);
    EXPECT_FALSE(from_text<Action>("AddAllowedNode(Add, Finite(1))"));
    // The extension lets the variant's parentheses serve as the tuple's, so single parentheses
    // read the same value.
    auto unwrapped = from_text<Action>("#![enable(unwrap_variant_newtypes)]\nAddAllowedNode(Add, Finite(1))");
    ASSERT_TRUE(unwrapped) << unwrapped.error().display();
    EXPECT_EQ(std::get<Finite>(std::get<1>(std::get<Pairing>(*unwrapped).pair)).count, 1u);
}

// Several attributes may come before the value, and their lists take a trailing comma.
TEST(NotationReader, EnableAttributes) {
    EXPECT_TRUE(from_text<std::uint32_t>(
        "#![enable(implicit_some, unwrap_newtypes,)] #![enable(explicit_struct_names)] 1"));
    EXPECT_EQ(message_of<std::uint32_t>("#![enable(shiny)] 1"), "No extension named `shiny`");
    EXPECT_EQ(message_of<std::uint32_t>("#[enable(implicit_some)] 1"),
              "Expected an `#![enable(...)]` attribute");
    EXPECT_EQ(message_of<std::uint32_t>("#![enable(implicit_some) 1"),
              "Expected closing `)]` after the enable attribute");
    // With `explicit_struct_names` a record must carry its name, so the unnamed record fails.
    EXPECT_EQ(message_of<Scores>("#![enable(explicit_struct_names)] (time:(secs:0,nanos:0),active_nodes:1)"),
              "Expected the name of struct `LevelScores`");
}

// 2'500'000'000 ns plus 1 s normalizes to 3 s plus 500'000'000 ns.
TEST(NotationReader, Durations) {
    auto scores = from_text<Scores>("(time:(nanos:2500000000,secs:1),active_nodes:1)");
    ASSERT_TRUE(scores);
    EXPECT_EQ(scores->time, (gf::Duration{3, 500'000'000}));
    // The carried second would push the largest u64 secs past its range.
    EXPECT_EQ(message_of<Scores>("(time:(secs:18446744073709551615,nanos:1000000000),active_nodes:1)"),
              "overflow deserializing Duration");
    EXPECT_EQ(message_of<Scores>("(time:(secs:1,nanos:0,millis:3),active_nodes:1)"),
              "No field named `millis` in `Duration`, expected `secs` or `nanos`");
    EXPECT_EQ(message_of<Scores>("(time:(secs:1),active_nodes:1)"),
              "Unexpected missing field named `nanos` in `Duration`");
    // 1600 ms splits into 1 s and 600'000'000 ns.
    EXPECT_EQ(gf::Duration::from_millis(1600), (gf::Duration{1, 600'000'000}));
}

// The compact writer emits no spaces and writes every field in description order, including
// `maybe` as `None` and an empty `kinds` as `[]`.
TEST(NotationWriter, CompactRecords) {
    Small small{.count = 7, .value = 0.5f, .label = "hi", .maybe = std::nullopt, .kinds = {Kind::Multiply}};
    EXPECT_EQ(*to_text(small), R"((count:7,value:0.5,label:"hi",maybe:None,kinds:[Multiply]))");
    small.maybe = 1.0f;
    small.kinds.clear();
    EXPECT_EQ(*to_text(small), R"((count:7,value:0.5,label:"hi",maybe:Some(1.0),kinds:[]))");
    EXPECT_EQ(*to_text(Scores{{3, 500'000'000}, 1}), "(time:(secs:3,nanos:500000000),active_nodes:1)");
    EXPECT_EQ(*to_text(Point{3.0f, 0.0f}), "(3.0,0.0)");
    EXPECT_EQ(*to_text(std::map<std::string, std::uint32_t>{{"a", 1}, {"b", 2}}), R"({"a":1,"b":2})");
    EXPECT_EQ(*to_text(std::map<std::string, std::uint32_t>{}), "{}");
    EXPECT_EQ(*to_text(Allowance{Finite{2}}), "Finite(2)");
    EXPECT_EQ(*to_text(Allowance{Wait{Kind::Add}}), "NodeCreated(function:Add)");
    // The memory-only alternative cannot be written, so to_text fails.
    EXPECT_FALSE(to_text(Allowance{Hidden{}}));
    EXPECT_EQ(*to_text(std::optional<float>()), "None");

    // The second argument limits nesting depth. An outer list holding one empty list needs two
    // levels, so a limit of 1 fails.
    std::vector<std::vector<std::uint32_t>> deep{{}};
    EXPECT_TRUE(to_text(deep, 2));
    EXPECT_FALSE(to_text(deep, 1));
}

}  // namespace
