// ScorloomClient: the connection of one registered device to the leaderboard service, and its three
// requests (register, log in, update the player).
//
// Every call blocks until its reply is in and returns a value: run them on a worker thread. A failure is
// one ClientError; nothing is logged and nothing is retried. The current player is the one piece of
// state shared between threads: an update request replaces it under its lock, readers copy it under the
// same lock.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "base/result.h"
#include "scorloom/client_error.h"
#include "scorloom/https.h"
#include "scorloom/records.h"

namespace gf::scorloom {

class CurrentPlayer {
  public:
    explicit CurrentPlayer(PlayerID player) : player_(std::move(player)) {}
    PlayerID get() const {
        std::lock_guard lock(mutex_);
        return player_;
    }
    std::string username() const {
        std::lock_guard lock(mutex_);
        return player_.username;
    }
    void replace(PlayerID player) {
        std::lock_guard lock(mutex_);
        player_ = std::move(player);
    }

  private:
    mutable std::mutex mutex_;
    PlayerID player_;
};

// A prepared player update: built on the main thread, sent on a worker.
class UpdatePlayerRequest {
  public:
    UpdatePlayerRequest(HttpsClient client, Result<HttpRequest, ClientError> request,
                        std::shared_ptr<CurrentPlayer> current_player)
        : client_(std::move(client)),
          request_(std::move(request)),
          current_player_(std::move(current_player)) {}

    // On success the reply's player replaces the current player; on failure it stays as it was.
    Result<Ok, ClientError> send() const;

    // What would go on the wire (for inspection; holds the token).
    const Result<HttpRequest, ClientError>& request() const { return request_; }

  private:
    HttpsClient client_;
    Result<HttpRequest, ClientError> request_;
    std::shared_ptr<CurrentPlayer> current_player_;
};

class ScorloomClient {
  public:
    // POST {origin}/api/{studio}/games/{game}/players
    static Result<ScorloomClient, ClientError> register_player(const ServiceSettings& service,
                                                               std::string studio, std::string game,
                                                               const NewPlayer& player);
    // POST {origin}/api/{studio}/games/{game}/players/login
    static Result<ScorloomClient, ClientError> login(const ServiceSettings& service, std::string studio,
                                                     std::string game, const PlayerLogin& login);

    // PATCH {origin}/api/{studio}/games/{game}/players with the device's bearer token; nothing is sent yet.
    UpdatePlayerRequest update_player_request(const PlayerUpdate& update) const;

    // The outcome of sending a request: the reply to decode, or the error it amounts to.
    static Result<HttpReply, ClientError> check_response(Result<HttpReply, HttpFailure> sent);

    const std::string& studio() const { return studio_; }
    const std::string& game() const { return game_; }
    const std::string& token() const { return token_; }
    const HttpsClient& web_client() const { return web_client_; }
    const std::shared_ptr<CurrentPlayer>& current_player() const { return current_player_; }
    const Uuid& device_id() const { return device_id_; }

  private:
    ScorloomClient(std::string studio, std::string game, HttpsClient web_client, PlayerDeviceID reply);

    std::string studio_;
    std::string game_;
    std::string token_;
    HttpsClient web_client_;
    std::shared_ptr<CurrentPlayer> current_player_;
    Uuid device_id_;
};

}  // namespace gf::scorloom
