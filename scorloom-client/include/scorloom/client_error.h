// ClientError: every way a leaderboard request can fail, as one value with a fixed display text.
//
// The library never logs or retries; the text from `to_string` is all the game shows of a failure.
#pragma once

#include <string>

namespace gf::scorloom {

struct HttpFailure;

class ClientError {
  public:
    // In this order; the numbers are the codes of the variants.
    enum class Kind {
        ConnectFailed = 0,
        DecodeFailed = 1,
        ServerError = 2,
        RequestError = 3,
        UnknownError = 4
    };

    static ClientError connect_failed() { return ClientError(Kind::ConnectFailed, {}); }
    static ClientError decode_failed() { return ClientError(Kind::DecodeFailed, {}); }
    static ClientError server_error(std::string text) {
        return ClientError(Kind::ServerError, std::move(text));
    }
    static ClientError request_error(std::string text) {
        return ClientError(Kind::RequestError, std::move(text));
    }
    static ClientError unknown_error(std::string text) {
        return ClientError(Kind::UnknownError, std::move(text));
    }

    // Maps a failure of the HTTPS layer (no usable reply) to the error the game reports.
    static ClientError from_http_error(const HttpFailure& failure);

    Kind kind() const { return kind_; }
    // The carried text of ServerError, RequestError and UnknownError; empty for the others.
    const std::string& text() const { return text_; }

    // "Error: Could not connect to server.", "Server error: {}" and so on.
    std::string to_string() const;

    friend bool operator==(const ClientError&, const ClientError&) = default;

  private:
    ClientError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
    Kind kind_;
    std::string text_;
};

}  // namespace gf::scorloom
