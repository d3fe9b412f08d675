/*
 * Builds the leaderboard's JSON requests, sends them through HttpsClient and turns each outcome
 * into a ClientError or a decoded record. Register and login each make a fresh HttpsClient from
 * the settings, POST a body and decode a PlayerDeviceID into a new ScorloomClient.
 * update_player_request only prepares a PATCH carrying the token. UpdatePlayerRequest::send sends
 * it later and replaces the CurrentPlayer that it shares with the client.
 */
#include "scorloom/client.h"

#include "text.h"

namespace gf::scorloom {

namespace {

// Studio and game are inserted as given: studio "s" and game "g" give "/api/s/games/g/players".
std::string players_path(const std::string& studio, const std::string& game) {
    return "/api/" + studio + "/games/" + game + "/players";
}

Result<HttpRequest, ClientError> json_request(HttpMethod method, std::string path,
                                              Result<std::string, EncodeError> body) {
    // An encoding failure becomes UnknownError with the encoder's detail, and no request is built,
    // so nothing can be sent.
    if (!body)
        return Err(ClientError::unknown_error(body.error().detail));
    return HttpRequest{.method = method,
                       .path = std::move(path),
                       .headers = {{.name = "Content-Type", .value = "application/json"}},
                       .body = std::move(*body)};
}

// Sends a register or login request and reads the new device's connection from the reply.
Result<PlayerDeviceID, ClientError> send_for_device(const HttpsClient& client,
                                                    Result<HttpRequest, ClientError> request) {
    // A request that could not be built comes back as its error before anything goes on the wire.
    GF_TRY(ready, std::move(request));
    GF_TRY(reply, ScorloomClient::check_response(client.send(ready)));
    // Any reply that check_response lets through, whatever its status, must decode as a
    // PlayerDeviceID, or the call fails with DecodeFailed.
    auto decoded = decode_player_device_id(reply.body);
    if (!decoded)
        return Err(ClientError::decode_failed());
    return std::move(*decoded);
}

}  // namespace

// Takes the token and the player out of the reply. The player goes into a new CurrentPlayer whose
// pointer every later UpdatePlayerRequest shares.
ScorloomClient::ScorloomClient(std::string studio, std::string game, HttpsClient web_client,
                               PlayerDeviceID reply)
    : studio_(std::move(studio)),
      game_(std::move(game)),
      token_(std::move(reply.device.token)),
      web_client_(std::move(web_client)),
      current_player_(std::make_shared<CurrentPlayer>(std::move(reply.player))),
      device_id_(reply.device.device_id) {}

Result<ScorloomClient, ClientError> ScorloomClient::register_player(const ServiceSettings& service,
                                                                    std::string studio, std::string game,
                                                                    const NewPlayer& player) {
    HttpsClient client(service);
    GF_TRY(reply, send_for_device(client, json_request(HttpMethod::Post, players_path(studio, game),
                                                       encode_body(player))));
    return ScorloomClient(std::move(studio), std::move(game), std::move(client), std::move(reply));
}

Result<ScorloomClient, ClientError> ScorloomClient::login(const ServiceSettings& service, std::string studio,
                                                          std::string game, const PlayerLogin& login) {
    HttpsClient client(service);
    GF_TRY(reply,
           send_for_device(client, json_request(HttpMethod::Post, players_path(studio, game) + "/login",
                                                encode_body(login))));
    return ScorloomClient(std::move(studio), std::move(game), std::move(client), std::move(reply));
}

UpdatePlayerRequest ScorloomClient::update_player_request(const PlayerUpdate& update) const {
    auto request = json_request(HttpMethod::Patch, players_path(studio_, game_), encode_body(update));
    // Only a request that was built gets the bearer token, marked sensitive so that it stays out
    // of request descriptions. A failed build keeps its error for send to report.
    if (request) {
        request->headers.push_back({.name = "Authorization", .value = "Bearer " + token_, .sensitive = true});
    }
    return UpdatePlayerRequest(web_client_, std::move(request), current_player_);
}

// Status 400 to 499 becomes RequestError and 500 to 599 becomes ServerError, each with text taken
// from the reply's content type and body, so a 404 gives RequestError. Every other status passes
// through as a reply; HttpsClient::send has already turned redirects into failures.
Result<HttpReply, ClientError> ScorloomClient::check_response(Result<HttpReply, HttpFailure> sent) {
    if (!sent)
        return Err(ClientError::from_http_error(sent.error()));
    HttpReply& reply = *sent;
    if (reply.status >= 400 && reply.status <= 499) {
        return Err(ClientError::request_error(detail::body_text(reply.content_type, reply.body)));
    }
    if (reply.status >= 500 && reply.status <= 599) {
        return Err(ClientError::server_error(detail::body_text(reply.content_type, reply.body)));
    }
    return std::move(reply);
}

Result<Ok, ClientError> UpdatePlayerRequest::send() const {
    if (!request_)
        return Err(request_.error());
    GF_TRY(reply, ScorloomClient::check_response(client_.send(*request_)));
    auto player = decode_player_id(reply.body);
    if (!player)
        return Err(ClientError::decode_failed());
    // The player is replaced only after the reply decodes, so a failed update leaves the current
    // player as it was.
    current_player_->replace(std::move(*player));
    return Ok{};
}

}  // namespace gf::scorloom
