/*
 * Drives the leaderboard account's form and the requests behind it. `update` turns one message
 * into form changes plus at most one task, `run` performs that task's blocking request, and
 * `map_login_result` turns a login into the reply that goes back to the application. A Response
 * message is handled before anything else, because it arrives whether or not a form is open. Every
 * other message except OpenForm is ignored while there is no form. The local name and tag checks
 * only fill in advice fields, and Submit sends whatever the form holds.
 */
#include "scorloom/account.h"

#include <charconv>

#include "scorloom/random.h"

namespace gf::scorloom {

namespace {

// Counted in bytes, so a display name made of multi-byte characters reaches the limit in fewer
// characters.
constexpr std::size_t kMaxNameBytes = 32;
// random_below excludes its bound, so a fresh tag lies between 0 and 9998.
constexpr std::uint32_t kTagBound = 9999;

// Merges lambdas into one visitor so std::visit can call the right one for each alternative, and
// the deduction guide lets braces build it without naming the lambda types.
template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

// The character check runs first and an empty name fails it, so empty or upper-case names get the
// character message. Only a 33-byte name made of valid characters gets the length message.
std::optional<std::string> username_error(const std::string& name) {
    bool allowed = !name.empty();
    for (char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            allowed = false;
    }
    if (!allowed)
        return "letters, numbers or underscore only";
    if (name.size() > kMaxNameBytes)
        return "username too long";
    return std::nullopt;
}

// A signed 32-bit decimal: an optional sign, then digits only, within range.
std::optional<std::int32_t> parse_tag(std::string_view text) {
    // Only one leading '+' is stripped, because from_chars accepts '-' but not '+'. "+7" gives 7
    // and "-7" gives -7, while "+-7", "", "-", "7a" and the out-of-range "3000000000" all give
    // nullopt.
    bool plus = !text.empty() && text.front() == '+';
    if (plus)
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    bool digit_first = text.front() >= '0' && text.front() <= '9';
    if (!digit_first && (plus || text.front() != '-'))
        return std::nullopt;
    std::int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

AccountForm fresh_form() {
    // Without the system's randomness the tag starts at 0; the player can still type one.
    return AccountForm{.display_name_section = DisplayNameSection{},
                       .tag = static_cast<std::int32_t>(random_below(kTagBound).value_or(0))};
}

}  // namespace

Result<ScorloomAccount, ClientError> ScorloomAccount::activate(const ServiceSettings& service) {
    // The password is made before any request, so a failed random source never contacts the
    // service. It is kept as `generated_password` until a successful Response clears it.
    auto password = generate_password();
    if (!password)
        return Err(ClientError::unknown_error("the system's random source failed"));
    GF_TRY(client,
           ScorloomClient::register_player(service, kStudio, kGame, NewPlayer{.password = *password}));
    return ScorloomAccount(std::move(client), std::move(password));
}

Result<ScorloomClient, ClientError> ScorloomAccount::login(const ServiceSettings& service,
                                                           const PlayerLogin& login) {
    return ScorloomClient::login(service, kStudio, kGame, login);
}

ScorloomTask ScorloomAccount::update(ScorloomMessage message, const ConsoleSink& console) {
    // A successful request closes the form and forgets the generated password. A failure with no
    // form open only reaches the console, with control characters removed, because the error text
    // may carry the service's reply.
    if (auto* response = std::get_if<Response>(&message)) {
        if (response->outcome) {
            generated_password.reset();
            form.reset();
            return NoTask{};
        }
        ClientError error = response->outcome.error();
        if (!form) {
            console(without_control_characters(error.to_string()));
            return NoTask{};
        }
        // The service answers a taken name with a server error.
        if (error.kind() == ClientError::Kind::ServerError) {
            error = ClientError::request_error("Player already exists! (You may want to log in instead.)");
        }
        form->status = error.to_string();
        return NoTask{};
    }
    if (std::holds_alternative<OpenForm>(message)) {
        // Opening replaces any form already open, throwing away what was typed and drawing a new
        // random tag.
        form = fresh_form();
        return NoTask{};
    }
    if (!form)
        return NoTask{};

    AccountForm& f = *form;
    // std::visit needs a handler for every alternative, so OpenForm and Response, both handled
    // above, get empty ones here.
    return std::visit(
        Overloaded{
            [](const OpenForm&) -> ScorloomTask { return NoTask{}; },
            [](const Response&) -> ScorloomTask { return NoTask{}; },
            [&](const CloseForm&) -> ScorloomTask {
                // After this reset `f` refers to nothing, so this branch must not use it.
                form.reset();
                return NoTask{};
            },
            [&](const ChooseLogin&) -> ScorloomTask {
                f.display_name_section.reset();
                return NoTask{};
            },
            [&](const ChooseNewAccount&) -> ScorloomTask {
                // Switching to a new account seeds the display name with the typed username, and
                // switching to login drops it.
                f.display_name_section = DisplayNameSection{.name = f.username};
                return NoTask{};
            },
            [&](UsernameChanged& changed) -> ScorloomTask {
                f.username = std::move(changed.text);
                f.username_error = username_error(f.username);
                return NoTask{};
            },
            [&](PasswordChanged& changed) -> ScorloomTask {
                f.password = std::move(changed.text);
                return NoTask{};
            },
            [&](const TagChanged& changed) -> ScorloomTask {
                // Text that does not parse, such as a half-typed "-", leaves the previous tag in
                // place.
                if (auto tag = parse_tag(changed.text))
                    f.tag = *tag;
                return NoTask{};
            },
            [&](DisplayNameChanged& changed) -> ScorloomTask {
                // Login mode has no display name to edit, so the change is ignored.
                if (!f.display_name_section)
                    return NoTask{};
                auto& section = *f.display_name_section;
                section.name = std::move(changed.text);
                section.error = section.name.size() > kMaxNameBytes
                                    ? std::optional<std::string>("display name too long")
                                    : std::nullopt;
                return NoTask{};
            },
            [&](const Submit&) -> ScorloomTask {
                // The checks above only advise; the service decides.
                if (f.display_name_section) {
                    // New-account mode changes the already registered player through the current
                    // client rather than registering another one.
                    return PlayerUpdateTask{client.update_player_request(PlayerUpdate{
                        .tag = f.tag,
                        .password = f.password,
                        .username = f.username,
                        .display_name = f.display_name_section->name,
                    })};
                }
                // Login mode logs in to another player on the same service the current client
                // uses, and its result comes back through map_login_result.
                return LoginTask{
                    .service = client.web_client().settings(),
                    .login = PlayerLogin{.username = f.username, .password = f.password, .tag = f.tag}};
            },
        },
        message);
}

LeaderboardReply map_login_result(Result<ScorloomClient, ClientError> result) {
    // A failed login comes back as a Response, so update shows it in the form's status and the
    // current account stays.
    if (!result)
        return LeaderboardEvent{Response{Err(std::move(result).error())}};
    // The new account carries no generated password and no form, so nothing from the old form
    // carries over.
    return LeaderboardActivated{ScorloomAccount(std::move(result).value())};
}

std::optional<LeaderboardReply> run(const ScorloomTask& task) {
    return std::visit(Overloaded{
                          [](const NoTask&) -> std::optional<LeaderboardReply> { return std::nullopt; },
                          [](const PlayerUpdateTask& update) -> std::optional<LeaderboardReply> {
                              // send() blocks this worker thread, and its outcome reaches update
                              // as a Response.
                              return LeaderboardEvent{Response{update.request.send()}};
                          },
                          [](const LoginTask& login) -> std::optional<LeaderboardReply> {
                              return map_login_result(ScorloomAccount::login(login.service, login.login));
                          },
                      },
                      task);
}

std::string activation_line(const Result<ScorloomAccount, ClientError>& activated) {
    // The whole line is cleaned because the username comes from the service.
    if (activated)
        return without_control_characters("Activated scorloom! user: " + activated->username());
    return without_control_characters("Could not activate scorloom! Reason: " +
                                      activated.error().to_string());
}

}  // namespace gf::scorloom
