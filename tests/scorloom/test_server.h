// A real HTTPS server on 127.0.0.1 for the leaderboard tests: tests/scorloom/server.py run as a child
// process with certificates made at test time by the openssl command, answering from a scripted queue
// and recording every request. Stopped by its pid when the object goes.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/xvfb.h"

namespace gf::test {

// A throwaway authority with a leaf for 127.0.0.1, a second authority with its own leaf for 127.0.0.1,
// and a leaf from the first authority for another host name.
struct TestCertificates {
    std::filesystem::path ca;
    std::filesystem::path leaf_cert, leaf_key;
    std::filesystem::path foreign_leaf_cert, foreign_leaf_key;
    std::filesystem::path wrong_host_cert, wrong_host_key;

    static std::optional<TestCertificates> make(const std::filesystem::path& folder, std::string* error);
};

enum class ServerCertificate { Good, ForeignAuthority, WrongHost };

struct RecordedRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The value of the header (names compared without case), or nullopt.
    std::optional<std::string> header(std::string_view name) const;
};

struct ServerOptions {
    // A JSON array of replies (see server.py).
    std::string replies = "[]";
    ServerCertificate certificate = ServerCertificate::Good;
    // Accept connections and never speak TLS.
    bool silent = false;
};

class TestServer {
  public:
    static std::optional<TestServer> start(const TestCertificates& certificates, const ServerOptions& options,
                                           std::string* error);

    std::string origin() const { return "https://127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }
    // Every request the server has read so far.
    std::vector<RecordedRequest> requests();

  private:
    TestServer(ChildProcess process, int port, std::filesystem::path script)
        : process_(std::move(process)), port_(port), script_(std::move(script)) {}
    ChildProcess process_;
    int port_;
    std::filesystem::path script_;
};

// A port on 127.0.0.1 that refuses connections while the object lives (bound, never listening).
class RefusingPort {
  public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// Makes the certificates once per suite; `start` runs a server for one test.
class HttpsServerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // Fails the test (and returns nullopt) when the server cannot start.
    std::optional<TestServer> start(const ServerOptions& options);
    static const TestCertificates& certificates() { return *certificates_; }

  private:
    static TempDir* folder_;
    static TestCertificates* certificates_;
    static std::string* setup_error_;
};

}  // namespace gf::test
