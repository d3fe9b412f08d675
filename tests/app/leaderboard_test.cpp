// The leaderboard through the application, against a real HTTPS server on 127.0.0.1: the start-up
// registration's line, the form's requests running as tasks whose answers come back as messages, a
// request in flight ended at once by quitting, and server text reaching the console without its
// control characters.
#include "app_harness.h"
#include "scorloom/test_server.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <future>

namespace gf::app::test {
namespace {

// The body of a registration reply as JSON text: a player named `username`, with fixed ids, an
// empty display name and a device whose token is "t-anon".
std::string anonymous_player(const std::string& username) {
    nlohmann::json reply = {{"player",
                             {{"id", "3f2504e0-4f89-41d3-9a0c-0305e82c3301"},
                              {"username", username},
                              {"tag", 12},
                              {"display_name", ""}}},
                            {"device",
                             {{"device_id", "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"},
                              {"device_name", "linux-pc64"},
                              {"token", "t-anon"}}}};
    return reply.dump();
}

// The server's list of replies as JSON text, one {status, body} object per item, kept in the order
// given.
std::string replies(std::initializer_list<std::pair<int, std::string>> items) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [status, body] : items)
        list.push_back({{"status", status}, {"body", body}});
    return list.dump();
}

// Each test starts its own server, aims the harness at it and boots the application. Nothing is
// stubbed between the application and the server.
class AppLeaderboardTest : public gf::test::HttpsServerTest {
  protected:
    // The harness with the real registration and request tasks, aimed at the server.
    void aim_at(const gf::test::TestServer& server,
                std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
        // Connect and total timeouts both take `timeout`, 5 s unless a test wants a request that
        // outlasts it.
        h.services.leaderboard.origin = server.origin();
        h.services.leaderboard.ca_file = certificates().ca;
        h.services.leaderboard.connect_timeout = timeout;
        h.services.leaderboard.total_timeout = timeout;
        // The real account activation and task runner, so every request goes over HTTPS to the
        // server.
        h.services.activate = [](const scorloom::ServiceSettings& settings) {
            return scorloom::ScorloomAccount::activate(settings);
        };
        h.services.run_leaderboard_task = [](const scorloom::ScorloomTask& task) {
            return scorloom::run(task);
        };
    }

    // Runs the boot's registration task here and hands its answer to the application.
    void register_now() {
        // The registration is the fourth action of the boot's first task. `at` throws if there are
        // fewer, and `std::get` throws if it is not a Work.
        auto& work = std::get<ui::Task<Message>::Work>(h.first_task.actions().at(3));
        auto answer = work.run();
        ASSERT_TRUE(answer);
        h.send(std::move(*answer));
    }

    Harness h;
};

TEST_F(AppLeaderboardTest, TheRegistrationAtStartUpHoldsTheAccountAndSaysWhoItIs) {
    auto server = start({.replies = replies({{201, anonymous_player("anon_4711")}})});
    ASSERT_TRUE(server);
    aim_at(*server);
    h.boot();
    register_now();
    ASSERT_TRUE(h.app->leaderboard_account);
    // Exactly one line: nothing else of the registration reaches the console.
    EXPECT_EQ(h.console.lines, std::vector<std::string>{"Activated scorloom! user: anon_4711"});
}

TEST_F(AppLeaderboardTest, ServerTextReachesTheConsoleWithoutControlCharacters) {
    // The name carries an escape sequence, a CR LF that would start a forged line, and a BEL.
    auto server = start({.replies = replies({{201, anonymous_player("anon\x1b[2J\r\nforged line\x07")}})});
    ASSERT_TRUE(server);
    aim_at(*server);
    h.boot();
    register_now();
    ASSERT_EQ(h.console.lines.size(), 1u);
    const std::string& line = h.console.lines[0];
    // Only the control bytes go (ESC, CR, LF, BEL); the printable "[2J" after the escape stays.
    EXPECT_EQ(line, "Activated scorloom! user: anon[2Jforged line");
    // No byte below 0x20 and no DEL remain.
    for (unsigned char c : line)
        EXPECT_TRUE(c >= 0x20 && c != 0x7f) << int(c);
}

TEST_F(AppLeaderboardTest, AFormRequestRunsAsATaskAndItsAnswerComesBackAsAMessage) {
    // The first reply answers the registration, the second (500, "taken") the form's submit.
    auto server = start({.replies = replies({{201, anonymous_player("anon_4711")}, {500, "taken"}})});
    ASSERT_TRUE(server);
    aim_at(*server);
    h.boot();
    register_now();
    ASSERT_TRUE(h.app->leaderboard_account);
    // Opening the form does its work at once, with no task to run.
    EXPECT_TRUE(h.send(message::LeaderboardEvent{scorloom::OpenForm{}}).empty());
    h.send(message::LeaderboardEvent{scorloom::UsernameChanged{"fen"}});
    auto task = h.send(message::LeaderboardEvent{scorloom::Submit{}});
    // Submit hands back its request as a single action, run here rather than by a pool.
    ASSERT_EQ(task.actions().size(), 1u);
    auto& work = std::get<ui::Task<Message>::Work>(task.actions()[0]);
    EXPECT_EQ(work.pool, ui::Pool::Blocking) << "a request waits on the network";
    auto answer = work.run();
    ASSERT_TRUE(answer);
    ASSERT_TRUE(std::holds_alternative<message::LeaderboardEvent>(*answer));
    h.send(std::move(*answer));
    ASSERT_TRUE(h.app->leaderboard_account->form);
    ASSERT_TRUE(h.app->leaderboard_account->form->status);
    // The form shows the server's refusal of the second reply as its status.
    EXPECT_NE(h.app->leaderboard_account->form->status->find("Player already exists!"), std::string::npos);
}

TEST_F(AppLeaderboardTest, QuittingEndsARegistrationInFlightAtOnce) {
    // A server that takes the connection and never answers, with timeouts far beyond the test's
    // patience: only the abort can end the request.
    auto server = start({.silent = true});
    ASSERT_TRUE(server);
    aim_at(*server, std::chrono::milliseconds(60'000));
    h.boot();
    auto& work = std::get<ui::Task<Message>::Work>(h.first_task.actions().at(3));
    // `run` is copied into the lambda, so the request runs on its own thread while the test goes
    // on. It blocks there until something ends it.
    auto in_flight = std::async(std::launch::async, [run = work.run] { return run(); });
    // Half a second unanswered shows the server holds the request.
    EXPECT_EQ(in_flight.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout)
        << "the server should hold it";

    auto asked = std::chrono::steady_clock::now();
    // Quit must abort the request: ready within 3 s at most, and under 2 s since Quit was sent.
    h.send(message::Quit{});
    ASSERT_EQ(in_flight.wait_for(std::chrono::seconds(3)), std::future_status::ready)
        << "still waiting after Quit";
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
    auto answer = in_flight.get();
    ASSERT_TRUE(answer);
    // The aborted request still answers, with an activation that holds no account; `std::get`
    // throws for any other message.
    auto& activated = std::get<message::LeaderboardActivated>(*answer);
    EXPECT_FALSE(activated.account);
}

}  // namespace
}  // namespace gf::app::test
