/*
 * Gives the HTTPS tests a disposable authority and server. Once per suite, HttpsServerTest runs
 * the openssl command line in a temporary folder to make two authorities and three leaf
 * certificates. Each TestServer::start then writes the scripted replies to a file and runs the
 * Python server as a child process with one leaf pair. The port is read from the child's standard
 * output, and so are the requests it recorded, one JSON object per line. SetUpTestSuite must have
 * run before start, which dereferences the certificates it made.
 */
#include "test_server.h"

#include <fstream>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace gf::test {

namespace {

using Clock = std::chrono::steady_clock;

// Prepends "openssl" and allows 30 s. On a non-zero status, error gets a message naming the
// subcommand, which is the first argument, so error must not be null.
bool run_openssl(const std::vector<std::string>& arguments, std::string* error) {
    std::vector<std::string> command{"openssl"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    int status = run_command(command, {}, nullptr, std::chrono::seconds(30));
    if (status == 0)
        return true;
    *error = "openssl " + arguments.front() + " failed with status " + std::to_string(status);
    return false;
}

// A self-signed P-256 authority with an unencrypted key (-nodes), valid for two days.
bool make_authority(const std::filesystem::path& key, const std::filesystem::path& cert,
                    const std::string& name, std::string* error) {
    return run_openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                        "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=" + name},
                       error);
}

// Makes a key and a signing request, then signs the request with the given authority. The
// extension file sets the subject alternative names that decide which hosts the certificate is
// good for, and marks it as a server certificate that is not an authority.
bool make_leaf(const std::filesystem::path& folder, const std::string& stem,
               const std::filesystem::path& ca_key, const std::filesystem::path& ca_cert,
               const std::string& alt_name, std::string* error) {
    auto key = folder / (stem + ".key");
    auto request = folder / (stem + ".csr");
    auto cert = folder / (stem + ".pem");
    auto extensions = folder / (stem + ".ext");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before openssl reads it.
    std::ofstream(extensions) << "subjectAltName=" << alt_name << "\nbasicConstraints=CA:FALSE\n"
                              << "keyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n";
    return run_openssl({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                        "-keyout", key, "-out", request, "-subj", "/CN=" + stem},
                       error) &&
           run_openssl({"x509", "-req", "-in", request, "-CA", ca_cert, "-CAkey", ca_key, "-CAcreateserial",
                        "-out", cert, "-days", "2", "-extfile", extensions},
                       error);
}

}  // namespace

std::optional<TestCertificates> TestCertificates::make(const std::filesystem::path& folder,
                                                       std::string* error) {
    TestCertificates made{
        .ca = folder / "ca.pem",
        .leaf_cert = folder / "leaf.pem",
        .leaf_key = folder / "leaf.key",
        .foreign_leaf_cert = folder / "foreign_leaf.pem",
        .foreign_leaf_key = folder / "foreign_leaf.key",
        .wrong_host_cert = folder / "wrong_host.pem",
        .wrong_host_key = folder / "wrong_host.key",
    };
    auto ca_key = folder / "ca.key";
    auto foreign_ca = folder / "foreign_ca.pem";
    auto foreign_ca_key = folder / "foreign_ca.key";
    if (!make_authority(ca_key, made.ca, "Glimmerfen Test Authority", error) ||
        !make_authority(foreign_ca_key, foreign_ca, "Somebody Else", error) ||
        !make_leaf(folder, "leaf", ca_key, made.ca, "IP:127.0.0.1", error) ||
        !make_leaf(folder, "foreign_leaf", foreign_ca_key, foreign_ca, "IP:127.0.0.1", error) ||
        !make_leaf(folder, "wrong_host", ca_key, made.ca, "DNS:elsewhere.invalid,IP:127.0.0.2", error)) {
        return std::nullopt;
    }
    return made;
}

// Names are compared ignoring ASCII case, and the first matching header wins when a name is
// repeated.
std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    auto lower = [](std::string_view text) {
        std::string result(text);
        for (char& c : result)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return result;
    };
    for (const auto& [key, value] : headers) {
        if (lower(key) == lower(name))
            return value;
    }
    return std::nullopt;
}

std::optional<TestServer> TestServer::start(const TestCertificates& certificates,
                                            const ServerOptions& options, std::string* error) {
    // The process id and an increasing counter give each call its own script file, so one server's
    // replies never overwrite another's.
    static int counter = 0;
    auto script = std::filesystem::path(certificates.ca).parent_path() /
                  ("replies_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + ".json");
    std::ofstream(script) << options.replies;

    std::filesystem::path cert = certificates.leaf_cert;
    std::filesystem::path key = certificates.leaf_key;
    if (options.certificate == ServerCertificate::ForeignAuthority) {
        cert = certificates.foreign_leaf_cert;
        key = certificates.foreign_leaf_key;
    } else if (options.certificate == ServerCertificate::WrongHost) {
        cert = certificates.wrong_host_cert;
        key = certificates.wrong_host_key;
    }
    ChildOptions child{.arguments = {"python3", SCORLOOM_TEST_SERVER, "--cert", cert, "--key", key,
                                     "--script", script, "--lifetime", "60"}};
    if (options.silent)
        child.arguments.push_back("--silent");
    auto process = ChildProcess::start(child, error);
    if (!process)
        return std::nullopt;

    // The port line is used only once its newline has arrived, so stoi never reads a number that
    // is still being written. For "PORT 40123\n", at + 5 skips "PORT " and yields 40123.
    auto deadline = Clock::now() + std::chrono::seconds(15);
    while (Clock::now() < deadline) {
        std::string out = process->standard_output();
        if (auto at = out.find("PORT "); at != std::string::npos && out.find('\n', at) != std::string::npos) {
            int port = std::stoi(out.substr(at + 5));
            return TestServer(std::move(*process), port, script);
        }
        // If the child ends before printing its port, its standard error is the most useful
        // failure text.
        if (!process->running()) {
            *error = "the test server ended: " + process->standard_error();
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    *error = "the test server did not start in time";
    return std::nullopt;
}

// Re-reads the whole output on every call, so the result is every request recorded so far. Lines
// not starting with '{', such as the port line, are skipped, and so is any line that does not
// parse. Missing fields become empty strings, and headers arrive as [name, value] pairs kept in
// order.
std::vector<RecordedRequest> TestServer::requests() {
    std::vector<RecordedRequest> recorded;
    std::istringstream lines(process_.standard_output());
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line.front() != '{')
            continue;
        auto record = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
        if (record.is_discarded())
            continue;
        RecordedRequest request{.method = record.value("method", ""),
                                .path = record.value("path", ""),
                                .body = record.value("body", "")};
        for (const auto& pair : record["headers"]) {
            request.headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
        }
        recorded.push_back(std::move(request));
    }
    return recorded;
}

// Binding to port 0 lets the kernel choose a free loopback port. The socket never listens, so
// connections to it are refused, and holding it keeps other processes from taking the port. port_
// is set only when the socket and the bind both succeed.
RefusingPort::RefusingPort() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
}

// Closing the socket releases the port.
RefusingPort::~RefusingPort() {
    if (fd_ >= 0)
        close(fd_);
}

TempDir* HttpsServerTest::folder_ = nullptr;
TestCertificates* HttpsServerTest::certificates_ = nullptr;
std::string* HttpsServerTest::setup_error_ = nullptr;

// Runs once per suite. A failure to make certificates is kept as text instead of failing here, so
// that each test reports it in SetUp.
void HttpsServerTest::SetUpTestSuite() {
    folder_ = new TempDir();
    std::string error;
    if (auto made = TestCertificates::make(folder_->path(), &error)) {
        certificates_ = new TestCertificates(*made);
    } else {
        setup_error_ = new std::string(error);
    }
}

// Resetting the pointers lets a later suite start from nothing.
void HttpsServerTest::TearDownTestSuite() {
    delete certificates_;
    delete setup_error_;
    delete folder_;
    certificates_ = nullptr;
    setup_error_ = nullptr;
    folder_ = nullptr;
}

// SetUpTestSuite sets setup_error_ whenever it leaves certificates_ null, so the message is there
// to print. The failed ASSERT skips the test body.
void HttpsServerTest::SetUp() {
    ASSERT_NE(certificates_, nullptr) << *setup_error_;
}

// Returns an empty optional after recording the failure, and leaves each caller to decide whether
// to stop.
std::optional<TestServer> HttpsServerTest::start(const ServerOptions& options) {
    std::string error;
    auto server = TestServer::start(*certificates_, options, &error);
    if (!server)
        ADD_FAILURE() << error;
    return server;
}

}  // namespace gf::test
