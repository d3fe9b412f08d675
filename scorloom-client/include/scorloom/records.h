// The records of the leaderboard web API: what the service replies (PlayerID, DeviceID, PlayerDeviceID)
// and what the game sends (NewPlayer, PlayerLogin, PlayerUpdate).
//
// Request bodies are compact JSON objects with their keys in alphabetical order and `null` for every
// absent value. Replies are read strictly: keys in any order, unknown keys skipped, a repeated or missing
// key refused, and only white space after the value. A device token holding a control character is
// refused too, since it goes into a request header where a line break would start a header of its own.
// Decoding reports failure as a DecodeError whose detail is for tests and debugging; the game turns any of
// them into ClientError's DecodeFailed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "scorloom/uuid.h"

namespace gf::scorloom {

struct PlayerID {
    Uuid id;
    std::string username;
    std::int32_t tag = 0;
    std::string display_name;
    std::optional<std::string> email;
    friend bool operator==(const PlayerID&, const PlayerID&) = default;
};

struct DeviceID {
    Uuid device_id;
    std::string device_name;
    std::string token;
    friend bool operator==(const DeviceID&, const DeviceID&) = default;
};

struct PlayerDeviceID {
    PlayerID player;
    DeviceID device;
    friend bool operator==(const PlayerDeviceID&, const PlayerDeviceID&) = default;
};

// Register.
struct NewPlayer {
    std::optional<std::string> display_name;
    std::optional<std::string> email;
    std::optional<std::string> username;
    std::optional<std::int32_t> tag;
    std::string password;
};

// Log in.
struct PlayerLogin {
    std::string username;
    std::string password;
    std::int32_t tag = 0;
    std::optional<Uuid> device_id;
};

// Update the player.
struct PlayerUpdate {
    std::optional<std::int32_t> tag;
    std::string password;
    std::optional<std::string> username;
    std::optional<std::string> display_name;
    std::optional<std::string> email;
};

// The ten-character platform label sent as `device_name` on register and login.
inline constexpr std::string_view kDeviceName = "linux-pc64";

struct DecodeError {
    std::string detail;
    friend bool operator==(const DecodeError&, const DecodeError&) = default;
};

struct EncodeError {
    std::string detail;
};

// Bodies; the only failure is a text that is not valid UTF-8, which JSON cannot carry.
Result<std::string, EncodeError> encode_body(const NewPlayer& player);
Result<std::string, EncodeError> encode_body(const PlayerLogin& login);
Result<std::string, EncodeError> encode_body(const PlayerUpdate& update);

Result<PlayerID, DecodeError> decode_player_id(std::string_view json);
Result<PlayerDeviceID, DecodeError> decode_player_device_id(std::string_view json);

}  // namespace gf::scorloom
