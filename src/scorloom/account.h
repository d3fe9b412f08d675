// The game's leaderboard account: the anonymous registration made at every launch, the account held
// once it succeeds, and the account form through which a player names that account or logs in to
// another one.
//
// Everything here follows the game's message loop. `ScorloomAccount::update` takes one ScorloomMessage on
// the main thread and returns a ScorloomTask: a description of the request to start, which the
// application runs on a worker (`run`) and whose LeaderboardReply comes back to it as a message. The
// request bodies (`activate`, `login`, the tasks' `run`) block and return values; failures are
// ClientError values shown as the form's status or a console line. Nothing is stored on disk, and no
// password, token or request body is ever printed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "base/console.h"
#include "base/result.h"
#include "scorloom/client.h"
#include "scorloom/console.h"

namespace gf::scorloom {

inline constexpr const char* kStudio = "marrowtide";
inline constexpr const char* kGame = "glimmerfen-dev";

// The account form's messages, in this order.
struct OpenForm {};
struct CloseForm {};
struct ChooseLogin {};
struct ChooseNewAccount {};
struct UsernameChanged {
    std::string text;
};
struct PasswordChanged {
    std::string text;
};
struct TagChanged {
    std::string text;
};
struct DisplayNameChanged {
    std::string text;
};
struct Submit {};
struct Response {
    Result<Ok, ClientError> outcome;
};

using ScorloomMessage = std::variant<OpenForm, CloseForm, ChooseLogin, ChooseNewAccount, UsernameChanged,
                                     PasswordChanged, TagChanged, DisplayNameChanged, Submit, Response>;

struct DisplayNameSection {
    std::string name;
    std::optional<std::string> error;
    friend bool operator==(const DisplayNameSection&, const DisplayNameSection&) = default;
};

struct AccountForm {
    std::string username;
    std::string password;
    std::optional<std::string> username_error;
    // Present: new-account mode (Submit names the current player); absent: login mode.
    std::optional<DisplayNameSection> display_name_section;
    // The text of the last failed response.
    std::optional<std::string> status;
    std::int32_t tag = 0;
    friend bool operator==(const AccountForm&, const AccountForm&) = default;
};

class ScorloomAccount;

// What a leaderboard task hands back to the application, as its LeaderboardActivated or
// LeaderboardEvent message.
struct LeaderboardActivated;
struct LeaderboardEvent {
    ScorloomMessage message;
};

// The request an update asks the application to start.
struct NoTask {};
struct PlayerUpdateTask {
    UpdatePlayerRequest request;
};
struct LoginTask {
    ServiceSettings service;
    PlayerLogin login;
};
using ScorloomTask = std::variant<NoTask, PlayerUpdateTask, LoginTask>;

class ScorloomAccount {
  public:
    explicit ScorloomAccount(ScorloomClient client,
                             std::optional<std::string> generated_password = std::nullopt)
        : client(std::move(client)), generated_password(std::move(generated_password)) {}

    // The start-up task: registers a new anonymous player with a generated password.
    static Result<ScorloomAccount, ClientError> activate(const ServiceSettings& service = {});
    // The login task's body.
    static Result<ScorloomClient, ClientError> login(const ServiceSettings& service,
                                                     const PlayerLogin& login);

    // Applies one form message; `console` receives the lines the account prints.
    ScorloomTask update(ScorloomMessage message, const ConsoleSink& console = print_line);

    // A copy of the current player's user name.
    std::string username() const { return client.current_player()->username(); }

    ScorloomClient client;
    std::optional<std::string> generated_password;
    std::optional<AccountForm> form;
};

struct LeaderboardActivated {
    Result<ScorloomAccount, ClientError> account;
};

using LeaderboardReply = std::variant<LeaderboardActivated, LeaderboardEvent>;

// A login's outcome as the application's message: a new account (no generated password, no form), or
// the error as the form's Response.
LeaderboardReply map_login_result(Result<ScorloomClient, ClientError> result);

// Runs a task's request on the calling (worker) thread; nullopt for NoTask.
std::optional<LeaderboardReply> run(const ScorloomTask& task);

// "Activated scorloom! user: {}" or "Could not activate scorloom! Reason: {}", for the console.
std::string activation_line(const Result<ScorloomAccount, ClientError>& activated);

}  // namespace gf::scorloom
