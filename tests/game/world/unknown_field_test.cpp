// A save written by a later version of the game may carry fields this one does not know; they are
// skipped, but only when their value is well formed. A number in such a field must be a number that
// some field type would read.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "game/progress/progress.h"

namespace {

std::string save_with_extra(std::string_view value) {
    return "(level_progress:{},solutions:{},unlocked:[],character_name:\"R\",unlocked_dialogues:[],"
           "seen_dialogues:[],extra: " +
           std::string(value) + ")";
}

TEST(UnknownField, WellFormedNumbersOfAnyTypeAreSkipped) {
    for (std::string_view value : {
             "7",
             "-7",
             "+4",
             "1_000",
             "0x1F",
             "0o17",
             "0b101",
             "0x1Fu8",
             "255u8",
             "-5i32",
             "1.5",
             "1.",
             ".5",
             "-2e3",
             "1e+5",
             "1E-2_0",
             "1.5f64",
             "3f32",
             "-inf",
             "+NaN",
             "-inff32",
             // Far beyond 64 bits: too big for the game's fields, but a well-formed integer.
             "18446744073709551616",
             // Numbers inside other values, and the characters that may end one.
             "[1,0x10,-2.5e-3]",
             "{1:2.5,0b1:-0}",
             "(a:1,b:(2,3))",
             "Some(4) /* note */",
             "1// note\n",
         }) {
        auto progress = gf::PlayerProgress::from_notation(save_with_extra(value));
        EXPECT_TRUE(progress) << value << " -> " << progress.error().display();
    }
}

TEST(UnknownField, MalformedNumbersAreRefused) {
    struct Case {
        std::string_view value;
        std::string_view message;
    };
    const Case cases[] = {
        {"12abc", "Invalid digit `a` for base 10"},
        {"1.2.3", "Expected float"},
        {"0xZZ", "Invalid digit `Z` for base 16"},
        {"0b102", "Invalid digit `2` for base 2"},
        {"0o8", "Invalid digit `8` for base 8"},
        {"0x", "Expected integer"},
        {"0x1.5", "Expected integer"},
        {"1e", "Expected float"},
        {"1.5u8", "Expected float"},
        {"1._5", "Unexpected underscore in float"},
        {"-_1", "Unexpected leading underscore in a number"},
        {"0x_1", "Unexpected leading underscore in a number"},
        {"-infinity", "Expected float"},
        {"[1,2x]", "Invalid digit `x` for base 10"},
        {"{1:1-2}", "Expected float"},
    };
    for (const Case& c : cases) {
        auto progress = gf::PlayerProgress::from_notation(save_with_extra(c.value));
        ASSERT_FALSE(progress) << c.value;
        EXPECT_EQ(progress.error().message, c.message) << c.value;
    }
}

// The error points at the number that failed, from its first character to where reading stopped.
TEST(UnknownField, TheErrorSpansTheBadNumber) {
    auto progress = gf::PlayerProgress::from_notation("(extra: 12abc)");
    ASSERT_FALSE(progress);
    EXPECT_EQ(progress.error().display(), "1:9-1:12: Invalid digit `a` for base 10");
}

}  // namespace
