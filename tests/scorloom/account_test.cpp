// The leaderboard account: start-up registration, the form's behaviour on every message, and the
// requests its Submit starts, against a real HTTPS server on 127.0.0.1.
#include <gtest/gtest.h>

#include <climits>
#include <map>

#include <nlohmann/json.hpp>

#include "scorloom/account.h"
#include "scorloom/console.h"
#include "scorloom/random.h"
#include "test_server.h"

namespace gf::scorloom {

// Readable failures for the form table.
void PrintTo(const AccountForm& f, std::ostream* out) {
    // Quotes a present text and writes none for an absent one, so a failure message can tell an
    // empty error string apart from no error at all.
    auto text = [](const std::optional<std::string>& s) {
        return s ? "\"" + *s + "\"" : std::string("none");
    };
    *out << "{username \"" << f.username << "\" (" << text(f.username_error) << "), password \"" << f.password
         << "\", tag " << f.tag << ", status " << text(f.status) << ", display name ";
    // A form with no display-name section is in login mode; with one, it is in new-account mode.
    if (f.display_name_section) {
        *out << "\"" << f.display_name_section->name << "\" (" << text(f.display_name_section->error) << ")}";
    } else {
        *out << "none (login)}";
    }
}

namespace {

using std::chrono::milliseconds;

// A registration reply for an anonymous player with an empty display name and the device token
// t-anon. Later requests from this account must carry that token as their bearer.
constexpr const char* kAnonymous = R"({"player":{"id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301",
    "username":"anon_4711","tag":12,"display_name":""},
    "device":{"device_id":"a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11","device_name":"linux-pc64","token":"t-anon"}})";
// A login reply for the player fen. Its token t-fen must become the new account's token after a
// successful LoginTask.
constexpr const char* kLoggedIn = R"({"player":{"id":"4f2504e0-4f89-41d3-9a0c-0305e82c3301",
    "username":"fen","tag":3,"display_name":"Fen"},
    "device":{"device_id":"b0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11","device_name":"linux-pc64","token":"t-fen"}})";
// A bare player object with no device part, as the PATCH in new-account mode returns it. Its
// username fen_2 must replace the account's current one.
constexpr const char* kNamed = R"({"id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","username":"fen_2","tag":5,
    "display_name":"Fen Two"})";

// Builds the reply script for the test server, one status and body per entry. The tests rely on
// the replies being handed out in order, one per request.
std::string replies(std::initializer_list<std::pair<int, std::string>> items) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [status, body] : items)
        list.push_back({{"status", status}, {"body", body}});
    return list.dump();
}

// The base fixture provides start, which runs a server with a reply script, and certificates,
// whose CA file lets the client verify that server.
class ScorloomAccountTest : public test::HttpsServerTest {
  protected:
    // Points the client at the running server and trusts the fixture's CA. The 3 s connect limit
    // and 5 s total limit bound how long a request can keep a test waiting.
    ServiceSettings settings_for(const test::TestServer& server) const {
        return ServiceSettings{.origin = server.origin(),
                               .ca_file = certificates().ca,
                               .connect_timeout = milliseconds(3000),
                               .total_timeout = milliseconds(5000)};
    }

    // Registers against a server that is then asked nothing more.
    std::optional<ScorloomAccount> activated(const std::string& first_reply = kAnonymous) {
        // Only one reply is scripted, so the returned account must not need the server again.
        auto server = start({.replies = replies({{200, first_reply}})});
        if (!server)
            return std::nullopt;
        auto account = ScorloomAccount::activate(settings_for(*server));
        // Reports the activation error's text here, so the caller's ASSERT_TRUE fails with the
        // reason attached.
        if (!account) {
            ADD_FAILURE() << account.error().to_string();
            return std::nullopt;
        }
        return std::move(*account);
    }

    // Collects every line the account writes through the sink. Tests check that it stays empty, or
    // that it holds only cleaned text.
    std::vector<std::string> console;
    // Captures this, so lines go to this fixture's vector.
    ConsoleSink sink = [this](std::string_view line) { console.emplace_back(line); };
};

// Two activations against one server must each send a registration and each keep their own random
// password.
TEST_F(ScorloomAccountTest, ActivationRegistersAnAnonymousPlayerWithAGeneratedPassword) {
    auto server = start({.replies = replies({{201, kAnonymous}, {201, kAnonymous}})});
    ASSERT_TRUE(server);
    auto first = ScorloomAccount::activate(settings_for(*server));
    auto second = ScorloomAccount::activate(settings_for(*server));
    ASSERT_TRUE(first.has_value()) << first.error().to_string();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(first->username(), "anon_4711");
    EXPECT_FALSE(first->form.has_value());
    EXPECT_EQ(activation_line(first), "Activated scorloom! user: anon_4711");

    auto requests = server->requests();
    ASSERT_EQ(requests.size(), 2u);
    std::string sent_passwords[2];
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(requests[i].path, "/api/marrowtide/games/glimmerfen-dev/players");
        auto body = nlohmann::json::parse(requests[i].body);
        sent_passwords[i] = body["password"].get<std::string>();
        // The password is random, so the expected body is rebuilt around the password read back
        // from the same request. Every other field except device_name is sent as null.
        EXPECT_EQ(requests[i].body,
                  R"({"device_name":"linux-pc64","display_name":null,"email":null,"password":")" +
                      sent_passwords[i] + R"(","tag":null,"username":null})");
        ASSERT_EQ(sent_passwords[i].size(), 32u);
        for (char c : sent_passwords[i])
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << c;
    }
    EXPECT_EQ(first->generated_password, sent_passwords[0]);
    EXPECT_EQ(second->generated_password, sent_passwords[1]);
    // Each activation draws a new password rather than reusing one.
    EXPECT_NE(sent_passwords[0], sent_passwords[1]);
}

// With nothing accepting connections, activation fails and activation_line turns the error into
// its console text.
TEST_F(ScorloomAccountTest, FailedActivationGivesItsReason) {
    test::RefusingPort port;
    ServiceSettings settings{.origin = "https://127.0.0.1:" + std::to_string(port.port()),
                             .ca_file = certificates().ca};
    auto account = ScorloomAccount::activate(settings);
    ASSERT_FALSE(account.has_value());
    EXPECT_EQ(activation_line(account),
              "Could not activate scorloom! Reason: Error: Could not connect to server.");
}

// The username smuggles in an escape sequence, CR/LF, BEL and a C1 character. With these removed,
// the fake second line stays on the same line as the real one.
TEST_F(ScorloomAccountTest, ServerTextReachesTheConsoleWithoutControlCharacters) {
    auto account = activated(R"({"player":{"id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301",
        "username":"evil\u001b[2J\r\nActivated scorloom! user: admin\u0007\u009b","tag":12,"display_name":""},
        "device":{"device_id":"a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11","device_name":"x","token":"t"}})");
    ASSERT_TRUE(account);
    EXPECT_EQ(activation_line(*account), "Activated scorloom! user: evil[2JActivated scorloom! user: admin");

    // With no form open, a request error goes to the console with an Error: prefix, cleaned the
    // same way as the username.
    account->update(Response{Err(ClientError::request_error("nope\n\x1b]0;title\x07"))}, sink);
    EXPECT_EQ(console, std::vector<std::string>{"Error: nope]0;title"});
}

TEST(ScorloomConsole, RemovesControlCharacters) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Printable characters, including non-ASCII ones, are kept. Tab, LF, CR, DEL, ESC and C1
    // controls are removed, but the printable rest of an escape sequence stays. Each invalid or
    // cut-off byte becomes one U+FFFD replacement character, so the two-byte fragment gives two of
    // them.
    Case cases[] = {
        {"plain text, ünïcode ✓", "plain text, ünïcode ✓"},
        {"a\tb\nc\rd\x7f"
         "e",
         "abcde"},
        {"\x1b[31mred\x1b[0m", "[31mred[0m"},
        {"c1 \xc2\x9b"
         "csi \xc2\x85nel",
         "c1 csi nel"},
        {"lone \x9b byte", "lone \xef\xbf\xbd byte"},
        {"cut \xe2\x9c", "cut \xef\xbf\xbd\xef\xbf\xbd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(without_control_characters(c.text), c.expected) << c.text;
}

// Each case opens a form, fixes its random tag at 5, then applies its messages.
TEST_F(ScorloomAccountTest, FormFollowsItsMessages) {
    // Activated once; each case works on its own copy, so cases never share form state.
    auto base = activated();
    ASSERT_TRUE(base);
    // The form as every case starts: empty username and password, new-account mode with an empty
    // display-name section, and tag 5 in place of the random draw.
    const AccountForm opened{.display_name_section = DisplayNameSection{}, .tag = 5};
    // Copies the opened form and applies one change, so each expected value lists only how it
    // differs.
    auto with = [&](auto change) {
        AccountForm form = opened;
        change(form);
        return std::optional<AccountForm>(form);
    };
    // One byte over the 32-byte username limit.
    const std::string long_name(33, 'a');
    // 14 + 18 = 32 bytes, exactly at the limit, mixing letters, digits and underscore.
    std::string longest_name = "abc_0123456789" + std::string(18, 'z');
    // é takes two bytes in UTF-8, so 16 of them make 32 bytes and 17 make 34. The display-name
    // limit counts bytes, not letters.
    std::string accents_16, accents_17;
    for (int i = 0; i < 16; ++i)
        accents_16 += "é";
    accents_17 = accents_16 + "é";

    struct Case {
        const char* name;
        std::vector<ScorloomMessage> messages;
        std::optional<AccountForm> expected;
    };
    // Tags parse as signed 32-bit integers with an optional single + or - and leading zeros. Any
    // text that fails to parse or overflows leaves the previous tag, 5, untouched and shows no
    // error.
    Case cases[] = {
        {"opened", {}, opened},
        {"upper-case letter", {UsernameChanged{"Fen"}}, with([](AccountForm& f) {
             // An upper-case letter fails the same pattern check as a space, an empty name or a
             // non-ASCII letter. The typed text is still kept in the form.
             f.username = "Fen", f.username_error = "letters, numbers or underscore only";
         })},
        {"space", {UsernameChanged{"fe n"}}, with([](AccountForm& f) {
             f.username = "fe n", f.username_error = "letters, numbers or underscore only";
         })},
        {"empty", {UsernameChanged{"x"}, UsernameChanged{""}}, with([](AccountForm& f) {
             // The username returns to empty, so only the error differs from the opened form.
             f.username_error = "letters, numbers or underscore only";
         })},
        {"non-ASCII letter", {UsernameChanged{"fé"}}, with([](AccountForm& f) {
             f.username = "fé", f.username_error = "letters, numbers or underscore only";
         })},
        {"33 letters", {UsernameChanged{long_name}}, with([&](AccountForm& f) {
             // 33 lower-case letters pass the pattern check and fail only on length.
             f.username = long_name, f.username_error = "username too long";
         })},
        {"33 bytes with a capital: the pattern comes first",
         {UsernameChanged{"A" + std::string(32, 'a')}},
         with([](AccountForm& f) {
             // A name that breaks both rules reports the pattern error, because the pattern is
             // checked first.
             f.username = "A" + std::string(32, 'a'),
             f.username_error = "letters, numbers or underscore only";
         })},
        {"32 bytes of letters, digits and underscore",
         {UsernameChanged{"bad name"}, UsernameChanged{longest_name}},
         with([&](AccountForm& f) { f.username = longest_name; })},
        {"password unchecked", {PasswordChanged{"\x01 anything"}}, with([](AccountForm& f) {
             // The password is stored as typed with no check, even with a control byte.
             f.password = "\x01 anything";
         })},
        {"tag +42", {TagChanged{"+42"}}, with([](AccountForm& f) { f.tag = 42; })},
        {"tag -7", {TagChanged{"-7"}}, with([](AccountForm& f) { f.tag = -7; })},
        {"tag with leading zeros", {TagChanged{"007"}}, with([](AccountForm& f) { f.tag = 7; })},
        {"tag at the top", {TagChanged{"2147483647"}}, with([](AccountForm& f) { f.tag = INT32_MAX; })},
        {"tag at the bottom", {TagChanged{"-2147483648"}}, with([](AccountForm& f) { f.tag = INT32_MIN; })},
        {"tag overflow", {TagChanged{"2147483648"}}, opened},
        {"tag underflow", {TagChanged{"-2147483649"}}, opened},
        {"tag with a letter", {TagChanged{"4x"}}, opened},
        {"tag empty", {TagChanged{""}}, opened},
        {"tag lone plus", {TagChanged{"+"}}, opened},
        {"tag lone minus", {TagChanged{"-"}}, opened},
        {"tag two signs", {TagChanged{"+-7"}}, opened},
        {"tag with a space", {TagChanged{" 7"}}, opened},
        {"display name of 32 bytes", {DisplayNameChanged{accents_16}}, with([&](AccountForm& f) {
             // 32 bytes is accepted.
             f.display_name_section = DisplayNameSection{.name = accents_16};
         })},
        {"display name of 17 letters but 34 bytes",
         {DisplayNameChanged{accents_17}},
         with([&](AccountForm& f) {
             // The too-long name is kept in the section beside its error.
             f.display_name_section =
                 DisplayNameSection{.name = accents_17, .error = "display name too long"};
         })},
        {"login mode", {ChooseLogin{}}, with([](AccountForm& f) { f.display_name_section.reset(); })},
        {"display name dropped in login mode",
         {ChooseLogin{}, DisplayNameChanged{"Fen"}},
         with([](AccountForm& f) { f.display_name_section.reset(); })},
        {"new account pre-fills the display name",
         {DisplayNameChanged{accents_17}, ChooseLogin{}, UsernameChanged{"fen"}, ChooseNewAccount{}},
         with([](AccountForm& f) {
             // ChooseLogin drops the section along with its error. ChooseNewAccount then builds a
             // fresh section whose name copies the current username.
             f.username = "fen", f.display_name_section = DisplayNameSection{.name = "fen"};
         })},
        {"new account replaces a section with an error",
         {DisplayNameChanged{accents_17}, ChooseNewAccount{}},
         opened},
        {"closed", {UsernameChanged{"fen"}, CloseForm{}}, std::nullopt},
        {"messages to a closed form are dropped",
         {CloseForm{}, UsernameChanged{"fen"}, ChooseNewAccount{}, TagChanged{"3"}, Submit{}},
         std::nullopt},
        {"a 5xx reply asks to log in instead",
         {Response{Err(ClientError::server_error("500 Internal Server Error"))}},
         with([](AccountForm& f) {
             // Any 5xx reply becomes this fixed advice; the server's own text is not shown.
             f.status = "Error: Player already exists! (You may want to log in instead.)";
         })},
        {"a 4xx reply shows its body",
         {Response{Err(ClientError::request_error("name is rude"))}},
         with([](AccountForm& f) { f.status = "Error: name is rude"; })},
        {"no connection", {Response{Err(ClientError::connect_failed())}}, with([](AccountForm& f) {
             // A failed connection and an undecodable reply each map to a fixed status text.
             f.status = "Error: Could not connect to server.";
         })},
        {"a bad reply", {Response{Err(ClientError::decode_failed())}}, with([](AccountForm& f) {
             f.status = "Error: Could not decode response from server!";
         })},
        {"success closes the form", {UsernameChanged{"fen"}, Response{Ok{}}}, std::nullopt},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Copies the activated account so that each case starts from the same state.
        ScorloomAccount account = *base;
        console.clear();
        // OpenForm draws a random tag, and the TagChanged that follows pins it to 5 so the
        // expected forms can name it.
        EXPECT_TRUE(std::holds_alternative<NoTask>(account.update(OpenForm{}, sink)));
        EXPECT_TRUE(std::holds_alternative<NoTask>(account.update(TagChanged{"5"}, sink)));
        for (auto& message : c.messages) {
            auto task = account.update(message, sink);
            // Submit is left out because on an open form it returns a request task. In this table
            // it only reaches a closed form.
            if (!std::holds_alternative<Submit>(message)) {
                EXPECT_TRUE(std::holds_alternative<NoTask>(task));
            }
        }
        EXPECT_EQ(account.form, c.expected);
        // While a form is open, errors go to its status line and never to the console.
        EXPECT_TRUE(console.empty());
    }
}

TEST_F(ScorloomAccountTest, OpeningDrawsATagAndReplacesAnOpenForm) {
    auto account = activated();
    ASSERT_TRUE(account);
    account->update(OpenForm{}, sink);
    account->update(UsernameChanged{"fen"}, sink);
    // A second OpenForm throws away the typed username and starts a fresh form.
    account->update(OpenForm{}, sink);
    ASSERT_TRUE(account->form);
    EXPECT_EQ(account->form->username, "");
    EXPECT_GE(account->form->tag, 0);
    // The drawn tag lies in 0..9998.
    EXPECT_LT(account->form->tag, 9999);
    EXPECT_EQ(account->form->display_name_section, DisplayNameSection{});
}

TEST_F(ScorloomAccountTest, ResponseWithNoFormOpen) {
    auto account = activated();
    ASSERT_TRUE(account);
    ASSERT_TRUE(account->generated_password);
    // With no form open, a 5xx reply is printed to the console as a server error instead of
    // becoming the duplicate-player advice.
    account->update(Response{Err(ClientError::server_error("503 Service Unavailable"))}, sink);
    EXPECT_EQ(console, std::vector<std::string>{"Server error: 503 Service Unavailable"});
    EXPECT_FALSE(account->form);
    EXPECT_TRUE(account->generated_password);

    // A success with no form open drops the generated password and prints nothing.
    account->update(Response{Ok{}}, sink);
    EXPECT_FALSE(account->generated_password);
    EXPECT_FALSE(account->form);
    EXPECT_EQ(console.size(), 1u);
}

TEST_F(ScorloomAccountTest, SubmitInNewAccountModeNamesThePlayer) {
    // Replies in order: registration, the renamed player, then a 500 for the second submit.
    auto server = start({.replies = replies({{200, kAnonymous}, {200, kNamed}, {500, "duplicate key"}})});
    ASSERT_TRUE(server);
    auto activated = ScorloomAccount::activate(settings_for(*server));
    ASSERT_TRUE(activated.has_value());
    ScorloomAccount& account = *activated;

    account.update(OpenForm{}, sink);
    // The username's error does not stop the submit; the name is sent exactly as typed.
    account.update(UsernameChanged{"Fen 2"}, sink);  // an error the submit does not heed
    account.update(PasswordChanged{"hunter2"}, sink);
    account.update(TagChanged{"5"}, sink);
    account.update(DisplayNameChanged{"Fen Two"}, sink);
    ScorloomTask task = account.update(Submit{}, sink);
    ASSERT_TRUE(std::holds_alternative<PlayerUpdateTask>(task));
    // Only the registration has reached the server, because update returns the task without
    // sending it.
    EXPECT_EQ(server->requests().size(), 1u) << "the request runs only when the task does";

    // Running the task sends the PATCH. The outcome comes back as a LeaderboardEvent whose message
    // must be fed into update.
    auto reply = run(task);
    ASSERT_TRUE(reply);
    auto* event = std::get_if<LeaderboardEvent>(&*reply);
    ASSERT_NE(event, nullptr);
    auto requests = server->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].method, "PATCH");
    EXPECT_EQ(requests[1].path, "/api/marrowtide/games/glimmerfen-dev/players");
    // The PATCH is authorised with the token from the registration reply.
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer t-anon");
    EXPECT_EQ(requests[1].body,
              R"({"display_name":"Fen Two","email":null,"password":"hunter2","tag":5,"username":"Fen 2"})");
    // The username changes as soon as the task runs, before its outcome message reaches update.
    EXPECT_EQ(account.username(), "fen_2") << "the reply replaced the current player";

    // A second attempt meets a server error: the form stays open with the advice.
    auto failed = run(account.update(Submit{}, sink));
    ASSERT_TRUE(failed);
    // The 500 sets the form's status, and the generated password is kept because no submit has
    // succeeded yet.
    account.update(std::get<LeaderboardEvent>(*failed).message, sink);
    ASSERT_TRUE(account.form);
    EXPECT_EQ(account.form->status, "Error: Player already exists! (You may want to log in instead.)");
    EXPECT_TRUE(account.generated_password);

    // The first outcome, delivered now, closes the form and forgets the generated password.
    account.update(std::move(event->message), sink);
    EXPECT_FALSE(account.form);
    EXPECT_FALSE(account.generated_password);
    EXPECT_TRUE(console.empty());
}

TEST_F(ScorloomAccountTest, SubmitInLoginModeReplacesTheAccountOrReportsToTheForm) {
    // Replies in order: registration, a refused login, then an accepted one.
    auto server = start({.replies = replies({{200, kAnonymous}, {401, "wrong password"}, {200, kLoggedIn}})});
    ASSERT_TRUE(server);
    auto activated = ScorloomAccount::activate(settings_for(*server));
    ASSERT_TRUE(activated.has_value());
    ScorloomAccount& account = *activated;

    account.update(OpenForm{}, sink);
    account.update(ChooseLogin{}, sink);
    account.update(UsernameChanged{"fen"}, sink);
    account.update(PasswordChanged{"pw"}, sink);
    account.update(TagChanged{"-3"}, sink);
    ScorloomTask task = account.update(Submit{}, sink);
    ASSERT_TRUE(std::holds_alternative<LoginTask>(task));

    // The same task is run twice, and each run sends its own login request.
    auto refused = run(task);
    ASSERT_TRUE(refused);
    auto* event = std::get_if<LeaderboardEvent>(&*refused);
    ASSERT_NE(event, nullptr);
    account.update(std::move(event->message), sink);
    ASSERT_TRUE(account.form);
    // A 4xx body is shown in the form's status after the Error: prefix.
    EXPECT_EQ(account.form->status, "Error: wrong password");

    auto accepted = run(task);
    ASSERT_TRUE(accepted);
    // A successful login yields a whole new account to replace the current one, rather than a
    // message for update.
    auto* login = std::get_if<LeaderboardActivated>(&*accepted);
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(login->account.has_value());
    EXPECT_EQ(login->account->username(), "fen");
    EXPECT_EQ(login->account->client.token(), "t-fen");
    // The logged-in account starts with no generated password and no form.
    EXPECT_FALSE(login->account->generated_password);
    EXPECT_FALSE(login->account->form);
    EXPECT_EQ(activation_line(login->account), "Activated scorloom! user: fen");

    auto requests = server->requests();
    ASSERT_EQ(requests.size(), 3u);
    for (int i : {1, 2}) {
        EXPECT_EQ(requests[i].method, "POST");
        EXPECT_EQ(requests[i].path, "/api/marrowtide/games/glimmerfen-dev/players/login");
        // Login requests carry no bearer token, send device_id as null, and send the tag as the
        // signed number parsed from the form.
        EXPECT_FALSE(requests[i].header("Authorization").has_value());
        EXPECT_EQ(
            requests[i].body,
            R"({"device_id":null,"device_name":"linux-pc64","password":"pw","tag":-3,"username":"fen"})");
    }
}

TEST(ScorloomRandom, PasswordsUseEveryCharacterEvenly) {
    std::map<char, int> counts;
    constexpr int kPasswords = 2000;
    for (int i = 0; i < kPasswords; ++i) {
        auto password = generate_password();
        ASSERT_TRUE(password);
        ASSERT_EQ(password->size(), 32u);
        for (char c : *password)
            ++counts[c];
    }
    // Over 64000 draws, every one of the 62 letters and digits must appear.
    ASSERT_EQ(counts.size(), 62u);
    // 64000 draws over 62 characters: about 1032 each. A modulo over bytes would give the first 8
    // characters about 1.2 times as many; the bound here is far outside chance but well inside that.
    for (auto [c, count] : counts) {
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)));
        // These bounds are about 150 either side of the expected 1032.
        EXPECT_GT(count, 880) << c;
        EXPECT_LT(count, 1190) << c;
    }
}

TEST(ScorloomRandom, BelowStaysInRange) {
    // An empty range yields no value, and a range of one always yields 0.
    EXPECT_EQ(random_below(0), std::nullopt);
    EXPECT_EQ(random_below(1), 0u);
    bool seen_high = false;
    for (int i = 0; i < 2000; ++i) {
        auto value = random_below(3);
        ASSERT_TRUE(value);
        ASSERT_LT(*value, 3u);
        // Checks that the top value 2 is reachable, so the results are not only below 3 because
        // they never reach it.
        seen_high = seen_high || *value == 2;
    }
    EXPECT_TRUE(seen_high);
}

}  // namespace
}  // namespace gf::scorloom
