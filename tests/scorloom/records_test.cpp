// The wire form of the leaderboard records: exact request bodies and the strict reading of replies.
#include <gtest/gtest.h>

#include "scorloom/records.h"
#include "scorloom/uuid.h"

namespace gf::scorloom {
namespace {

// The canonical spelling, which parse_uuid(...)->to_string() produces for every accepted input
// form.
constexpr const char* kUuidText = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";

// Dereferences without a check; kUuidText is a well-formed hyphenated UUID, so parsing succeeds.
Uuid sample_uuid() {
    return *parse_uuid(kUuidText);
}

TEST(ScorloomBodies, AreCompactSortedAndWriteNullForAbsentValues) {
    struct Case {
        const char* name;
        Result<std::string, EncodeError> body;
        const char* expected;
    };
    Case cases[] = {
        {"register at start-up", encode_body(NewPlayer{.password = "pw"}),
         R"({"device_name":"linux-pc64","display_name":null,"email":null,"password":"pw","tag":null,"username":null})"},
        {"register in full",
         encode_body(NewPlayer{
             .display_name = "Fen", .email = "f@x.test", .username = "fen", .tag = -3, .password = "p"}),
         R"({"device_name":"linux-pc64","display_name":"Fen","email":"f@x.test","password":"p","tag":-3,"username":"fen"})"},
        {"login without device", encode_body(PlayerLogin{.username = "fen", .password = "p\"q", .tag = 42}),
         R"({"device_id":null,"device_name":"linux-pc64","password":"p\"q","tag":42,"username":"fen"})"},
        {"login with device",
         encode_body(PlayerLogin{.username = "fen", .password = "p", .tag = 0, .device_id = sample_uuid()}),
         R"({"device_id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","device_name":"linux-pc64","password":"p","tag":0,"username":"fen"})"},
        {"update",
         encode_body(
             PlayerUpdate{.tag = 2147483647, .password = "p", .username = "fen", .display_name = "Fén"}),
         R"({"display_name":"Fén","email":null,"password":"p","tag":2147483647,"username":"fen"})"},
        {"update with nothing set", encode_body(PlayerUpdate{.password = ""}),
         R"({"display_name":null,"email":null,"password":"","tag":null,"username":null})"},
    };
    // The ASSERT stops at the first case whose encoding failed, before it is dereferenced.
    for (auto& c : cases) {
        ASSERT_TRUE(c.body.has_value()) << c.name;
        EXPECT_EQ(*c.body, c.expected) << c.name;
    }
    // Ten characters, the length of the "linux-pc64" that every expected body holds.
    EXPECT_EQ(kDeviceName.size(), 10u);
}

// 0xff never occurs in UTF-8, and a lone 0xc3 is a lead byte with no continuation byte, so
// encoding refuses both.
TEST(ScorloomBodies, RefuseTextThatIsNotUtf8) {
    EXPECT_FALSE(encode_body(NewPlayer{.password = "bad\xff"}).has_value());
    EXPECT_FALSE(encode_body(PlayerUpdate{.password = "p", .display_name = "\xc3"}).has_value());
}

// A player may come as an object, with keys in any order and unknown keys skipped, or as a
// five-element array in field order. It is refused for a missing or null required field, any
// repeated key (even one spelt with an escape, or an unknown one), a tag that is a fraction, a
// string or 2147483648 (one past the 32-bit maximum), extra text after the value, or invalid
// UTF-8.
TEST(ScorloomReplies, PlayerIdDecodesOrIsRefused) {
    // email is left unset, which is why both an absent email and "email":null must decode to this
    // value.
    const PlayerID expected{.id = sample_uuid(), .username = "fen", .tag = -7, .display_name = "Fen"};
    struct Case {
        const char* name;
        const char* json;
        bool accepted;
    };
    Case cases[] = {
        {"object",
         R"({"id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","username":"fen","tag":-7,"display_name":"Fen"})",
         true},
        {"keys in another order, white space around",
         " \t\r\n{\"display_name\":\"Fen\",\"tag\":-7,\"username\":\"fen\",\"id\":\"3f2504e0-4f89-41d3-9a0c-"
         "0305e82c3301\"}\n ",
         true},
        {"email null",
         R"({"id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","username":"fen","tag":-7,"display_name":"Fen","email":null})",
         true},
        {"unknown key skipped",
         R"({"id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","username":"fen","tag":-7,"display_name":"Fen","rank":{"a":[1,2]}})",
         true},
        {"array in declaration order", R"(["3f2504e0-4f89-41d3-9a0c-0305e82c3301","fen",-7,"Fen",null])",
         true},
        {"upper-case UUID",
         R"({"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","username":"fen","tag":-7,"display_name":"Fen"})",
         true},
        {"simple UUID",
         R"({"id":"3f2504e04f8941d39a0c0305e82c3301","username":"fen","tag":-7,"display_name":"Fen"})", true},
        {"braced UUID",
         R"({"id":"{3f2504e0-4f89-41d3-9a0c-0305e82c3301}","username":"fen","tag":-7,"display_name":"Fen"})",
         true},
        {"urn UUID",
         R"({"id":"urn:uuid:3f2504e0-4f89-41d3-9a0c-0305e82c3301","username":"fen","tag":-7,"display_name":"Fen"})",
         true},
        {"missing display_name", R"({"id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","username":"fen","tag":-7})",
         false},
        {"repeated key",
         R"({"id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","username":"fen","username":"eve","tag":-7,"display_name":"Fen"})",
         false},
        {"repeated key spelt with an escape",
         R"({"id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","username":"fen","user\u006eame":"eve","tag":-7,"display_name":"Fen"})",
         false},
        {"repeated unknown key",
         R"({"id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","username":"fen","tag":-7,"display_name":"Fen","x":1,"x":2})",
         false},
        {"tag out of range",
         R"({"id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","username":"fen","tag":2147483648,"display_name":"Fen"})",
         false},
        {"tag as a fraction",
         R"({"id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","username":"fen","tag":1.0,"display_name":"Fen"})",
         false},
        {"tag as a string",
         R"({"id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","username":"fen","tag":"1","display_name":"Fen"})",
         false},
        {"null display_name",
         R"({"id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","username":"fen","tag":-7,"display_name":null})",
         false},
        {"email a number",
         R"({"id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","username":"fen","tag":-7,"display_name":"Fen","email":5})",
         false},
        {"short array", R"(["3f2504e0-4f89-41d3-9a0c-0305e82c3301","fen",-7,"Fen"])", false},
        {"long array", R"(["3f2504e0-4f89-41d3-9a0c-0305e82c3301","fen",-7,"Fen",null,1])", false},
        {"trailing text",
         R"({"id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","username":"fen","tag":-7,"display_name":"Fen"} x)",
         false},
        {"two values",
         R"({"id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","username":"fen","tag":-7,"display_name":"Fen"}{})",
         false},
        {"not JSON", "Service unavailable", false},
        {"empty", "", false},
        {"a string", R"("fen")", false},
        {"bytes that are not UTF-8",
         "{\"id\":\"3f2504e0-4f89-41d3-9a0c-0305e82c3301\",\"username\":\"f\xff\",\"tag\":-7,\"display_"
         "name\":\"Fen\"}",
         false},
    };
    // Only accepted cases are compared with the expected value; refused ones are checked just for
    // refusal.
    for (const auto& c : cases) {
        auto decoded = decode_player_id(c.json);
        ASSERT_EQ(decoded.has_value(), c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_EQ(*decoded, expected) << c.name;
        }
    }
}

TEST(ScorloomReplies, EmailPresentIsKept) {
    auto decoded = decode_player_id(
        R"({"id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","username":"fen","tag":1,"display_name":"Fen","email":"f@x.test"})");
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->email, "f@x.test");
}

// Each id is refused with a detail naming the expected form: wrong characters, 31 hex digits
// instead of 32, '+' in place of a hyphen, braces around the unhyphenated form, or a number
// instead of a string.
TEST(ScorloomReplies, BadUuidNamesTheExpectation) {
    const char* bad[] = {
        R"({"id":"not-a-uuid","username":"fen","tag":1,"display_name":"Fen"})",
        R"({"id":"3f2504e0-4f89-41d3-9a0c-0305e82c330","username":"fen","tag":1,"display_name":"Fen"})",
        R"({"id":"3f2504e0-4f89-41d3-9a0c+0305e82c3301","username":"fen","tag":1,"display_name":"Fen"})",
        R"({"id":"{3f2504e04f8941d39a0c0305e82c3301}","username":"fen","tag":1,"display_name":"Fen"})",
        R"({"id":12,"username":"fen","tag":1,"display_name":"Fen"})",
    };
    for (const char* json : bad) {
        auto decoded = decode_player_id(json);
        ASSERT_FALSE(decoded.has_value()) << json;
        EXPECT_NE(decoded.error().detail.find("a formatted UUID string"), std::string::npos) << json;
    }
}

// The player record may use the array form inside a device reply. A reply without a device record
// is refused, and so is a device record with a repeated token.
TEST(ScorloomReplies, PlayerDeviceIdReadsBothRecords) {
    auto decoded = decode_player_device_id(R"({"device":{"token":"t0k","device_name":"linux-pc64",
        "device_id":"a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"},
        "player":["3f2504e0-4f89-41d3-9a0c-0305e82c3301","anon_1",0,"",null]})");
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->device.token, "t0k");
    EXPECT_EQ(decoded->device.device_id.to_string(), "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11");
    EXPECT_EQ(decoded->player.username, "anon_1");

    EXPECT_FALSE(
        decode_player_device_id(R"({"player":{"id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","username":"a",
        "tag":0,"display_name":""}})")
            .has_value());
    EXPECT_FALSE(decode_player_device_id(R"({"device":{"token":"t","token":"u","device_name":"d",
        "device_id":"a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"},"player":{"id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301",
        "username":"a","tag":0,"display_name":""}})")
                     .has_value());
}

// Braces, upper case and an upper-case URN prefix are all accepted and written back hyphenated in
// lower case. 33 hex digits, a misplaced hyphen, and a URN prefix before the unhyphenated form are
// all refused.
TEST(ScorloomUuid, WritesHyphenatedLowerCase) {
    EXPECT_EQ(parse_uuid("{3F2504E0-4F89-41D3-9A0C-0305E82C3301}")->to_string(), kUuidText);
    EXPECT_EQ(parse_uuid("URN:UUID:3f2504e0-4f89-41d3-9a0c-0305e82c3301")->to_string(), kUuidText);
    EXPECT_FALSE(parse_uuid("3f2504e0-4f89-41d3-9a0c-0305e82c33011").has_value());
    EXPECT_FALSE(parse_uuid("3f2504e04-f89-41d3-9a0c-0305e82c3301").has_value());
    EXPECT_FALSE(parse_uuid("urn:uuid:3f2504e04f8941d39a0c0305e82c3301").has_value());
}

}  // namespace
}  // namespace gf::scorloom
