// Server text that would go into a request header: the device token. A reply whose token holds a
// line break (or any control character) must be refused, not stored and later sent as extra header
// lines with every update. Checked against the local HTTPS server and on the decoder alone.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "scorloom/client.h"
#include "test_server.h"

namespace gf::scorloom {
namespace {

using std::chrono::milliseconds;

// A register or login reply whose device token is `token` (any bytes, escaped as JSON).
std::string player_device_with_token(const std::string& token) {
    nlohmann::json body = {{"player",
                            {{"id", "3f2504e0-4f89-41d3-9a0c-0305e82c3301"},
                             {"username", "anon_4711"},
                             {"tag", 12},
                             {"display_name", ""},
                             {"email", nullptr}}},
                           {"device",
                            {{"device_id", "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"},
                             {"device_name", "linux-pc64"},
                             {"token", token}}}};
    return body.dump();
}

std::string scripted(const std::string& body) {
    return nlohmann::json::array({{{"status", 200}, {"body", body}}}).dump();
}

class HeaderInjection : public test::HttpsServerTest {
  protected:
    ServiceSettings settings_for(const std::string& origin) const {
        return ServiceSettings{.origin = origin,
                               .ca_file = certificates().ca,
                               .connect_timeout = milliseconds(3000),
                               .total_timeout = milliseconds(5000)};
    }
};

TEST_F(HeaderInjection, ATokenWithALineBreakIsRefusedOnRegisterAndLogin) {
    const std::string injecting = player_device_with_token("s3cr3t\r\nX-Injected: yes");
    for (bool login : {false, true}) {
        SCOPED_TRACE(login ? "login" : "register");
        auto server = start({.replies = scripted(injecting)});
        ASSERT_TRUE(server);
        auto client =
            login ? ScorloomClient::login(settings_for(server->origin()), "marrowtide", "glimmerfen-dev",
                                          PlayerLogin{.username = "fen", .password = "pw", .tag = 1})
                  : ScorloomClient::register_player(settings_for(server->origin()), "marrowtide",
                                                    "glimmerfen-dev", NewPlayer{.password = "pw"});
        ASSERT_FALSE(client.has_value()) << "the client kept the token " << client->token();
        EXPECT_EQ(client.error().kind(), ClientError::Kind::DecodeFailed);
        EXPECT_EQ(client.error().to_string(), "Error: Could not decode response from server!");
        EXPECT_EQ(server->requests().size(), 1u);
    }
}

// The same reply with a clean token is accepted, so the refusal above is about the token alone; and the
// update it makes carries exactly one Authorization line and nothing injected.
TEST_F(HeaderInjection, ACleanTokenGoesIntoOneHeader) {
    auto server =
        start({.replies = nlohmann::json::array(
                              {{{"status", 200}, {"body", player_device_with_token("s3cr3t t0ken")}},
                               {{"status", 500}, {"body", "later"}}})
                              .dump()});
    ASSERT_TRUE(server);
    auto client = ScorloomClient::register_player(settings_for(server->origin()), "marrowtide",
                                                  "glimmerfen-dev", NewPlayer{.password = "pw"});
    ASSERT_TRUE(client.has_value()) << client.error().to_string();
    EXPECT_FALSE(client->update_player_request(PlayerUpdate{.password = "pw"}).send().has_value());
    auto requests = server->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer s3cr3t t0ken");
    EXPECT_FALSE(requests[1].header("X-Injected").has_value());
}

// Whatever builds a request, the HTTPS layer itself never puts a control character on the wire.
TEST_F(HeaderInjection, TheHttpsLayerSendsNoHeaderWithALineBreak) {
    auto server = start({.replies = scripted("{}")});
    ASSERT_TRUE(server);
    HttpsClient client(settings_for(server->origin()));
    auto sent =
        client.send(HttpRequest{.method = HttpMethod::Patch,
                                .path = "/api/marrowtide/games/glimmerfen-dev/players",
                                .headers = {{.name = "Authorization", .value = "Bearer a\nX-Injected: yes"}},
                                .body = "{}"});
    ASSERT_FALSE(sent.has_value());
    EXPECT_EQ(sent.error().kind, HttpFailure::Kind::Other);
    EXPECT_EQ(ClientError::from_http_error(sent.error()).to_string(),
              "Unknown error: a request header holds a control character");
    EXPECT_TRUE(server->requests().empty());
}

TEST(TokenDecoding, ControlCharactersInTheTokenAreRefused) {
    struct Case {
        const char* name;
        std::string token;
        bool accepted;
    };
    const Case cases[] = {
        {"plain", "s3cr3t-t0ken", true},
        {"with a space", "a b", true},
        {"with letters beyond ASCII", "t\xC3\xB6k\xC3\xA9n", true},
        {"with a no-break space (U+00A0, not a control)",
         "a\xC2\xA0"
         "b",
         true},
        {"line feed", "a\nb", false},
        {"carriage return", "a\rb", false},
        {"tab", "a\tb", false},
        {"NUL", std::string("a\0b", 3), false},
        {"DEL",
         "a\x7F"
         "b",
         false},
        {"C1 next-line control (U+0085)",
         "a\xC2\x85"
         "b",
         false},
        {"at the very end", "abc\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = decode_player_device_id(player_device_with_token(c.token));
        ASSERT_EQ(decoded.has_value(), c.accepted) << (decoded ? std::string() : decoded.error().detail);
        if (c.accepted) {
            EXPECT_EQ(decoded->device.token, c.token);
        } else {
            EXPECT_EQ(decoded.error().detail,
                      "`token`: holds a control character, which no request header can carry");
        }
    }
}

}  // namespace
}  // namespace gf::scorloom
