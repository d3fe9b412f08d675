// The leaderboard client against a real HTTPS server on 127.0.0.1: the requests it sends and the error
// each kind of reply or connection failure becomes.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include <nlohmann/json.hpp>

#include "scorloom/client.h"
#include "test_server.h"

namespace gf::scorloom {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr const char* kPlayerDevice = R"({"player":{"id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301",
    "username":"anon_4711","tag":12,"display_name":"","email":null},
    "device":{"device_id":"a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11","device_name":"linux-pc64","token":"s3cr3t-t0ken"}})";

// Builds one scripted reply as a JSON object with a status, a body and, when extra_headers is
// non-empty, a headers object parsed from that text, so malformed header text throws while the
// test is still being set up. The default nlohmann object keeps its keys sorted, so reply(404, "")
// dumps as {"body":"","status":404}.
std::string reply(int status, const std::string& body, const std::string& extra_headers = "") {
    nlohmann::json r{{"status", status}, {"body", body}};
    if (!extra_headers.empty())
        r["headers"] = nlohmann::json::parse(extra_headers);
    return r.dump();
}

// Joins already-dumped replies into a JSON array that the server plays back in order. A comma goes
// in only once the text holds more than the opening bracket, so replies({a, b}) gives "[a,b]" and
// an empty list gives "[]".
std::string replies(std::initializer_list<std::string> items) {
    std::string text = "[";
    for (const auto& item : items)
        text += (text.size() > 1 ? "," : "") + item;
    return text + "]";
}

class ScorloomClientTest : public test::HttpsServerTest {
  protected:
    // The base start has already reported the failure through ADD_FAILURE, so aborting here only
    // stops tests that would otherwise dereference an empty optional.
    test::TestServer start(const test::ServerOptions& options) {
        auto server = HttpsServerTest::start(options);
        if (!server)
            std::abort();
        return std::move(*server);
    }

    // The client trusts only the suite's test authority. The 3 s connect and 5 s total limits are
    // generous; the timing tests lower one of them to measure it.
    ServiceSettings settings_for(const std::string& origin) const {
        return ServiceSettings{.origin = origin,
                               .ca_file = certificates().ca,
                               .connect_timeout = milliseconds(3000),
                               .total_timeout = milliseconds(5000)};
    }

    // Registers with nothing but a password. The first test shows that every other field then goes
    // out as null.
    Result<ScorloomClient, ClientError> register_anonymous(const ServiceSettings& settings) {
        return ScorloomClient::register_player(settings, "marrowtide", "glimmerfen-dev",
                                               NewPlayer{.password = "pw"});
    }
};

// A single 201 reply is enough. Registering is the one request made without a token, so it must
// carry no Authorization header, and its body must be compact and key-sorted with device_name
// filled in.
TEST_F(ScorloomClientTest, RegisterSendsItsBodyAndKeepsTheDevice) {
    auto server = start({.replies = replies({reply(201, kPlayerDevice)})});
    auto client = ScorloomClient::register_player(settings_for(server.origin()), "marrowtide",
                                                  "glimmerfen-dev", NewPlayer{.password = "Abc123"});
    ASSERT_TRUE(client.has_value()) << client.error().to_string();
    EXPECT_EQ(client->token(), "s3cr3t-t0ken");
    EXPECT_EQ(client->device_id().to_string(), "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11");
    EXPECT_EQ(client->current_player()->username(), "anon_4711");
    EXPECT_EQ(client->studio(), "marrowtide");

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/api/marrowtide/games/glimmerfen-dev/players");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_FALSE(requests[0].header("Authorization").has_value());
    EXPECT_EQ(
        requests[0].body,
        R"({"device_name":"linux-pc64","display_name":null,"email":null,"password":"Abc123","tag":null,"username":null})");
}

// The negative tag is sent unchanged, and device_id is null because no device was given to the
// login.
TEST_F(ScorloomClientTest, LoginSendsItsBodyToTheLoginPath) {
    auto server = start({.replies = replies({reply(200, kPlayerDevice)})});
    auto client = ScorloomClient::login(settings_for(server.origin()), "marrowtide", "glimmerfen-dev",
                                        PlayerLogin{.username = "fen_1", .password = "hunter2", .tag = -5});
    ASSERT_TRUE(client.has_value()) << client.error().to_string();
    EXPECT_EQ(client->token(), "s3cr3t-t0ken");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/api/marrowtide/games/glimmerfen-dev/players/login");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(
        requests[0].body,
        R"({"device_id":null,"device_name":"linux-pc64","password":"hunter2","tag":-5,"username":"fen_1"})");
}

// The four replies are used up in order: the registration, a good update, a 500, and a record that
// holds only an id and so cannot be decoded.
TEST_F(ScorloomClientTest, UpdateCarriesTheBearerTokenAndReplacesThePlayerOnlyOnSuccess) {
    const std::string updated = R"({"id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","username":"fen","tag":77,
        "display_name":"Fen","email":"fen@x.test"})";
    auto server =
        start({.replies = replies({reply(200, kPlayerDevice), reply(200, updated), reply(500, "boom"),
                                   reply(200, R"({"id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301"})")})});
    auto client = register_anonymous(settings_for(server.origin()));
    ASSERT_TRUE(client.has_value()) << client.error().to_string();

    // The request can be sent again and again, and nothing goes out until send is called, as the
    // next line checks against the single registration request.
    auto request = client->update_player_request(
        PlayerUpdate{.tag = 77, .password = "pw2", .username = "fen", .display_name = "Fen"});
    EXPECT_EQ(server.requests().size(), 1u) << "preparing the request sends nothing";
    auto sent = request.send();
    ASSERT_TRUE(sent.has_value()) << sent.error().to_string();
    // A successful update replaces the client's current player with the decoded reply. This
    // snapshot is compared again after the two failures.
    PlayerID player = client->current_player()->get();
    EXPECT_EQ(player.username, "fen");
    EXPECT_EQ(player.tag, 77);
    EXPECT_EQ(player.email, "fen@x.test");

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].method, "PATCH");
    EXPECT_EQ(requests[1].path, "/api/marrowtide/games/glimmerfen-dev/players");
    // The token is the one taken from the registration reply.
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer s3cr3t-t0ken");
    EXPECT_EQ(requests[1].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[1].body,
              R"({"display_name":"Fen","email":null,"password":"pw2","tag":77,"username":"fen"})");

    // A server error and an undecodable reply both leave the player as it was.
    auto failed = request.send();
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().to_string(), "Server error: boom");
    auto undecodable = request.send();
    ASSERT_FALSE(undecodable.has_value());
    EXPECT_EQ(undecodable.error().to_string(), "Error: Could not decode response from server!");
    EXPECT_EQ(client->current_player()->get(), player);
}

// Each case gets a fresh server, so its scripted list starts over and it makes exactly one
// registration attempt. The certificate field chooses which leaf the server presents.
TEST_F(ScorloomClientTest, EachReplyBecomesItsError) {
    struct Case {
        const char* name;
        std::string replies;
        test::ServerCertificate certificate;
        const char* expected;  // nullptr: success
    };
    using test::ServerCertificate;
    const std::string good = replies({reply(200, kPlayerDevice)});
    auto one = [](const std::string& r) { return replies({r}); };
    // Reading the cases: a 4xx becomes "Error: " plus its body and a 5xx becomes "Server error: "
    // plus its body. A redirect becomes its status line and is never followed. Any 2xx that fails
    // strict decoding becomes the decode error, including an empty 204. A refused certificate
    // becomes the connect failure.
    Case cases[] = {
        {"200 with the record", good, ServerCertificate::Good, nullptr},
        {"204 without a body", one(reply(204, "")), ServerCertificate::Good,
         "Error: Could not decode response from server!"},
        {"200 with text", one(reply(200, "hello")), ServerCertificate::Good,
         "Error: Could not decode response from server!"},
        {"200 missing a field",
         one(reply(200, R"({"player":{"id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301"}})")),
         ServerCertificate::Good, "Error: Could not decode response from server!"},
        {"200 with a repeated key",
         one(reply(
             200,
             std::string(R"({"device":{"device_id":"a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11",)") +
                 R"("device_name":"x","token":"a","token":"b"},"player":{"id":)" +
                 R"("3f2504e0-4f89-41d3-9a0c-0305e82c3301","username":"u","tag":1,"display_name":""}})")),
         ServerCertificate::Good, "Error: Could not decode response from server!"},
        {"302 to elsewhere, even with a record",
         one(reply(302, kPlayerDevice, R"({"Location":"https://127.0.0.2/steal"})")), ServerCertificate::Good,
         "Error: 302 Found"},
        {"307", one(reply(307, "", R"({"Location":"/api/x"})")), ServerCertificate::Good,
         "Error: 307 Temporary Redirect"},
        {"409 with a body", one(reply(409, "username taken")), ServerCertificate::Good,
         "Error: username taken"},
        {"404 without a body", one(reply(404, "")), ServerCertificate::Good, "Error: "},
        {"400 in Latin-1",
         R"([{"status":400,"headers":{"Content-Type":"text/plain; charset=ISO-8859-1"},"body_hex":"4e61ef7665"}])",
         ServerCertificate::Good, "Error: Na\xc3\xafve"},
        {"400 with bytes that are not UTF-8", R"([{"status":400,"body_hex":"6f6bff"}])",
         ServerCertificate::Good, "Error: ok\xef\xbf\xbd"},
        {"503 with a body", one(reply(503, "down for maintenance")), ServerCertificate::Good,
         "Server error: down for maintenance"},
        {"500 with JSON", one(reply(500, R"({"error":"db"})")), ServerCertificate::Good,
         R"(Server error: {"error":"db"})"},
        {"another authority's certificate", good, ServerCertificate::ForeignAuthority,
         "Error: Could not connect to server."},
        {"a certificate for another host", good, ServerCertificate::WrongHost,
         "Error: Could not connect to server."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = start({.replies = c.replies, .certificate = c.certificate});
        auto result = register_anonymous(settings_for(server.origin()));
        if (c.expected == nullptr) {
            EXPECT_TRUE(result.has_value()) << result.error().to_string();
        } else {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error().to_string(), c.expected);
        }
        // A refused certificate means no request was ever read; a redirect is never followed.
        std::size_t expected_requests = c.certificate == ServerCertificate::Good ? 1 : 0;
        EXPECT_EQ(server.requests().size(), expected_requests);
    }
}

// RefusingPort holds a loopback port that is bound but never listening, so the connection is
// refused straight away.
TEST_F(ScorloomClientTest, RefusedConnectionIsAConnectFailure) {
    test::RefusingPort port;
    ASSERT_NE(port.port(), 0);
    auto result = register_anonymous(settings_for("https://127.0.0.1:" + std::to_string(port.port())));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().to_string(), "Error: Could not connect to server.");
}

// With ca_file emptied, the test authority is no longer trusted, so the handshake fails and is
// reported the same way as a refused connection.
TEST_F(ScorloomClientTest, SystemAuthoritiesDoNotTrustTheTestAuthority) {
    auto server = start({.replies = replies({reply(200, kPlayerDevice)})});
    ServiceSettings settings = settings_for(server.origin());
    settings.ca_file.clear();
    auto result = register_anonymous(settings);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().to_string(), "Error: Could not connect to server.");
}

// The port refuses connections, so getting UnknownError here instead of the connect failure from
// the refused-connection test shows that the http origin was turned down before any connection was
// tried.
TEST_F(ScorloomClientTest, PlainHttpOriginIsRefusedWithoutSending) {
    test::RefusingPort port;
    auto result = register_anonymous(settings_for("http://127.0.0.1:" + std::to_string(port.port())));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind(), ClientError::Kind::UnknownError);
}

// The hang reply makes the server read the request and then never answer. Ending between 700 ms
// and 3000 ms, with connect_timeout still at 3000 ms, shows that total_timeout set the deadline.
TEST_F(ScorloomClientTest, ServerThatNeverAnswersEndsWithinTheTimeout) {
    auto server = start({.replies = R"([{"hang":true}])"});
    ServiceSettings settings = settings_for(server.origin());
    settings.total_timeout = milliseconds(800);
    auto began = Clock::now();
    auto result = register_anonymous(settings);
    auto took = Clock::now() - began;
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().to_string(), "Unknown error: the server did not answer in time");
    EXPECT_GE(took, milliseconds(700));
    EXPECT_LT(took, milliseconds(3000));
    EXPECT_EQ(server.requests().size(), 1u);
}

// A silent server never completes the handshake, so the 600 ms connect_timeout applies, and the
// result counts as a connect failure, not a timeout.
TEST_F(ScorloomClientTest, ServerThatNeverShakesHandsIsAConnectFailureWithinTheTimeout) {
    auto server = start({.silent = true});
    ServiceSettings settings = settings_for(server.origin());
    settings.connect_timeout = milliseconds(600);
    auto began = Clock::now();
    auto result = register_anonymous(settings);
    auto took = Clock::now() - began;
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().to_string(), "Error: Could not connect to server.");
    EXPECT_LT(took, milliseconds(3000));
}

// The request runs on another thread while this thread polls, for up to 5 s, until the server has
// recorded it. Aborting must then end the call within 1 s even though total_timeout is 20 s. The
// later call with the same settings fails as cancelled and sends nothing, so the abort stays in
// force.
TEST_F(ScorloomClientTest, AbortEndsARequestInFlightAndRefusesNewOnes) {
    auto server = start({.replies = R"([{"hang":true}])"});
    ServiceSettings settings = settings_for(server.origin());
    settings.total_timeout = milliseconds(20000);
    // The handle is used through ->, and aborting it stops the call running with settings, so this
    // copy reaches the same cancellation state.
    auto abort = settings.abort;
    auto pending = std::async(std::launch::async, [&] { return register_anonymous(settings); });
    // Wait until the server holds the request, then quit.
    auto deadline = Clock::now() + std::chrono::seconds(5);
    while (server.requests().empty() && Clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(10));
    ASSERT_EQ(server.requests().size(), 1u);
    auto began = Clock::now();
    abort->abort();
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_LT(Clock::now() - began, milliseconds(1000));
    auto result = pending.get();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().to_string(), "Unknown error: request cancelled");

    auto again = register_anonymous(settings);
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().to_string(), "Unknown error: request cancelled");
    EXPECT_EQ(server.requests().size(), 1u);
}

// Status failures map by class: 3xx gives "Error: " plus the status line and 5xx gives "Server
// error: " plus it. A code without a known reason phrase, such as 399, gives only the number.
// Connect, Body and Other failures each have a fixed wording, and Other appends its text.
TEST(ScorloomClientError, FromHttpErrorFollowsTheFailure) {
    using Kind = HttpFailure::Kind;
    struct Case {
        HttpFailure failure;
        const char* expected;
    };
    Case cases[] = {
        {{.kind = Kind::Connect, .text = "refused"}, "Error: Could not connect to server."},
        {{.kind = Kind::Body, .status = 200, .text = "cut"}, "Error: Could not decode response from server!"},
        {{.kind = Kind::Status, .status = 301}, "Error: 301 Moved Permanently"},
        {{.kind = Kind::Status, .status = 502}, "Server error: 502 Bad Gateway"},
        {{.kind = Kind::Status, .status = 399}, "Error: 399"},
        {{.kind = Kind::Other, .text = "strange"}, "Unknown error: strange"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClientError::from_http_error(c.failure).to_string(), c.expected);
}

}  // namespace
}  // namespace gf::scorloom
