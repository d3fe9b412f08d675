// The HTTPS layer of the leaderboard client: one blocking request at a time over libcurl with OpenSSL,
// meant to run on a worker thread.
//
// Peer and host-name verification are always on (there is no switch to turn them off); `ca_file` only
// chooses which authorities to trust. Only https is spoken and redirects are never followed, so a
// credential is never sent anywhere but the configured origin. Every request is bounded by a connect
// timeout and an overall timeout, and a RequestAbort shared by the settings ends requests in flight (the
// game trips it when it quits). A header holding a control character is refused before anything is
// sent. Nothing here logs. Failures come back as HttpFailure values; a reply of any status is a reply.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace gf::scorloom {

// Ends every request started with the settings that hold it, and refuses new ones, once tripped.
class RequestAbort {
  public:
    void abort() { aborted_.store(true, std::memory_order_relaxed); }
    bool aborted() const { return aborted_.load(std::memory_order_relaxed); }

  private:
    std::atomic<bool> aborted_{false};
};

struct ServiceSettings {
    // Scheme, host and optional port, no trailing slash: "https://host[:port]".
    std::string origin = default_origin();
    // A PEM file of the authorities to trust; empty: the system's authorities.
    std::string ca_file;
    std::chrono::milliseconds connect_timeout{10'000};
    std::chrono::milliseconds total_timeout{30'000};
    std::shared_ptr<RequestAbort> abort = std::make_shared<RequestAbort>();

    // The origin compiled into the game.
    static std::string default_origin();
};

enum class HttpMethod { Post, Patch };

struct HttpHeader {
    std::string name;
    std::string value;
    // Credentials: kept out of anything that describes a request.
    bool sensitive = false;
};

struct HttpRequest {
    HttpMethod method = HttpMethod::Post;
    std::string path;  // below the origin, starting with '/'
    std::vector<HttpHeader> headers;
    std::string body;
};

struct HttpReply {
    long status = 0;
    std::string content_type;
    std::string body;
};

struct HttpFailure {
    enum class Kind {
        Connect,   // no connection: refused, unreachable, TLS handshake or certificate verification failed
        Status,    // a status the client refuses to pass on (a redirect it will not follow)
        Body,      // the reply's status arrived but its body could not be read
        TimedOut,  // connected, but no complete reply within the overall timeout
        Aborted,   // the game is quitting
        Other,
    };
    Kind kind = Kind::Other;
    std::optional<long> status;
    std::string text;  // a fixed description, never holding request data
};

// Shared settings of one registered device's connection; cheap to copy.
class HttpsClient {
  public:
    explicit HttpsClient(ServiceSettings settings)
        : settings_(std::make_shared<const ServiceSettings>(std::move(settings))) {}

    const ServiceSettings& settings() const { return *settings_; }

    // Blocks until the reply is complete, a timeout passes or the abort trips.
    Result<HttpReply, HttpFailure> send(const HttpRequest& request) const;

  private:
    std::shared_ptr<const ServiceSettings> settings_;
};

// "404 Not Found": the status code with its standard reason phrase (the code alone when it has none).
std::string status_text(long status);

}  // namespace gf::scorloom
