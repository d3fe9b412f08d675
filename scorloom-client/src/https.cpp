/*
 * Sends one HttpRequest per call through a libcurl easy handle driven by its own multi handle, so
 * the loop can look at the shared RequestAbort between slices of at most 50 ms. send first checks
 * the abort, the scheme and library start-up, and refuses headers holding control characters. It
 * then sets the transport options, runs the transfer and turns the outcome into an HttpReply or an
 * HttpFailure. receive_body collects the body under a size cap, classify sorts curl errors into
 * failure kinds, and status_text supplies the reason phrases used in error texts.
 */
#include "scorloom/https.h"

#include <memory>
#include <mutex>

#include <curl/curl.h>

#include "header_value.h"

namespace gf::scorloom {

namespace {

// A reply body larger than this is refused (the service's replies are a few hundred bytes).
constexpr std::size_t kMaxBodyBytes = 1 << 20;
// How often a waiting request looks at the abort.
constexpr int kAbortPollMilliseconds = 50;

// Runs curl_global_init once per process, thread-safely through call_once. The result is kept, so
// after a failed start-up every later call returns false without trying again.
bool curl_ready() {
    static std::once_flag once;
    static CURLcode result = CURLE_FAILED_INIT;
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return result == CURLE_OK;
}

struct Received {
    std::string body;
    bool too_large = false;
};

// This is libcurl's write callback. Returning fewer bytes than offered stops the transfer with a
// write error. With the cap of 1,048,576 bytes, 1,048,000 bytes already held plus a 1,000-byte
// chunk is refused, and the flag tells classify why the transfer stopped.
std::size_t receive_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& received = *static_cast<Received*>(user);
    std::size_t bytes = size * count;
    if (received.body.size() + bytes > kMaxBodyBytes) {
        received.too_large = true;
        return 0;  // ends the transfer with a write error
    }
    received.body.append(data, bytes);
    return bytes;
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

HttpFailure failure(HttpFailure::Kind kind, std::string text, std::optional<long> status = std::nullopt) {
    return HttpFailure{.kind = kind, .status = status, .text = std::move(text)};
}

bool is_connect_failure(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CRL_BADFILE:
            return true;
        default:
            return false;
    }
}

// The order of the checks matters. A body that is too large also ends in a write error, so the
// flag is tested first. A timeout counts as a connect failure when the TLS handshake never
// completed (its time stays 0) and as a slow reply otherwise. A nonzero status means the reply's
// head arrived, so anything that failed after that is a body failure.
HttpFailure classify(CURLcode code, CURL* easy, const Received& received) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t secured_at = 0;
    curl_easy_getinfo(easy, CURLINFO_APPCONNECT_TIME_T, &secured_at);

    if (received.too_large)
        return failure(HttpFailure::Kind::Body, "the reply is too large", status);
    if (is_connect_failure(code))
        return failure(HttpFailure::Kind::Connect, curl_easy_strerror(code));
    if (code == CURLE_OPERATION_TIMEDOUT) {
        // A connection that never finished its TLS handshake is a connection failure.
        if (secured_at == 0)
            return failure(HttpFailure::Kind::Connect, "connecting timed out");
        return failure(HttpFailure::Kind::TimedOut, "the server did not answer in time");
    }
    if (status != 0)
        return failure(HttpFailure::Kind::Body, "the reply could not be read", status);
    if (code == CURLE_GOT_NOTHING) {
        return failure(HttpFailure::Kind::Other, "the server closed the connection without replying");
    }
    return failure(HttpFailure::Kind::Other, curl_easy_strerror(code));
}

}  // namespace

// Blocks the calling thread. Nothing is sent when the abort has tripped, the origin is not https,
// or libcurl cannot start.
Result<HttpReply, HttpFailure> HttpsClient::send(const HttpRequest& request) const {
    const ServiceSettings& settings = *settings_;
    // Settings whose abort pointer is null never abort.
    auto aborted = [&] { return settings.abort && settings.abort->aborted(); };
    if (aborted())
        return Err(failure(HttpFailure::Kind::Aborted, "request cancelled"));
    if (settings.origin.rfind("https://", 0) != 0) {
        return Err(failure(HttpFailure::Kind::Other, "the leaderboard address is not an https address"));
    }
    if (!curl_ready())
        return Err(failure(HttpFailure::Kind::Other, "the HTTPS library could not start"));

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi)
        return Err(failure(HttpFailure::Kind::Other, "the HTTPS library could not start"));

    // The last guard against header injection: a line break in a name or value would become a header
    // line of its own.
    for (const HttpHeader& header : request.headers) {
        if (detail::holds_control_character(header.name) || detail::holds_control_character(header.value))
            return Err(failure(HttpFailure::Kind::Other, "a request header holds a control character"));
    }

    curl_slist* raw_headers = nullptr;
    for (const HttpHeader& header : request.headers) {
        // Each header becomes one "Name: value" line. curl_slist_append copies the text, so the
        // temporary string may go.
        raw_headers = curl_slist_append(raw_headers, (header.name + ": " + header.value).c_str());
    }
    // Bodies go in one piece; no waiting for a "100 Continue".
    raw_headers = curl_slist_append(raw_headers, "Expect:");
    // The list is owned from here on, so every return frees it. It outlives the transfer, which
    // ends before send returns.
    std::unique_ptr<curl_slist, ListDeleter> headers(raw_headers);

    Received received;
    std::string url = settings.origin + request.path;
    CURL* handle = easy.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    // libcurl itself refuses every scheme but https, in addition to the prefix check above.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    // Never follow a redirect: it could carry the password or the token to another host.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    // No proxy from the environment: requests go straight to the origin.
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    // Both the peer's certificate and the host name are checked, and TLS 1.2 is the lowest version
    // accepted.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!settings.ca_file.empty()) {
        // Exactly these authorities, none of the system's.
        curl_easy_setopt(handle, CURLOPT_CAINFO, settings.ca_file.c_str());
        curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
    }
    // Keeps libcurl from using signals for its timeouts, which a program with several threads
    // requires.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // A name lookup that never answers (no name server reachable) is left to itself when the request
    // ends, rather than waited for: an aborted request must not hold the game's quit.
    curl_easy_setopt(handle, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connect_timeout.count()));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.total_timeout.count()));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    // libcurl does not copy this body, so the request must stay alive during the transfer, which
    // it does while send blocks. POSTFIELDS makes the method POST; CUSTOMREQUEST below only swaps
    // the verb for PATCH and keeps the body.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    if (request.method == HttpMethod::Patch)
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "PATCH");
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, receive_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &received);

    if (curl_multi_add_handle(multi.get(), handle) != CURLM_OK) {
        return Err(failure(HttpFailure::Kind::Other, "the HTTPS library could not start"));
    }
    // The transfer runs in short slices so that an abort is seen within one slice.
    std::optional<CURLcode> result;
    // Each round lets libcurl make progress, picks up a finished message for this handle, checks
    // the abort and then waits up to 50 ms for socket activity, so an abort is noticed within
    // about one wait.
    while (!result) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == handle)
                result = message->data.result;
        }
        if (result)
            break;
        if (aborted()) {
            // Detaching the handle ends the transfer, and anything already received is dropped.
            curl_multi_remove_handle(multi.get(), handle);
            return Err(failure(HttpFailure::Kind::Aborted, "request cancelled"));
        }
        curl_multi_poll(multi.get(), nullptr, 0, kAbortPollMilliseconds, nullptr);
    }
    curl_multi_remove_handle(multi.get(), handle);

    // curl errors go to classify. From here on, a finished exchange is a reply whatever its
    // status, except for redirects.
    if (*result != CURLE_OK)
        return Err(classify(*result, handle, received));

    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // A redirect that was not followed becomes a Status failure carrying its code, which
    // ClientError turns into text such as "302 Found".
    if (status >= 300 && status <= 399) {
        return Err(failure(HttpFailure::Kind::Status, "redirects are not followed", status));
    }
    HttpReply reply{.status = status, .body = std::move(received.body)};
    // The content type stays empty when the reply had no Content-Type header.
    const char* content_type = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &content_type) == CURLE_OK &&
        content_type != nullptr) {
        reply.content_type = content_type;
    }
    return reply;
}

// Known codes get their reason phrase and others come back as the number alone, so 404 gives "404
// Not Found" and 418 gives "418".
std::string status_text(long status) {
    const char* reason = nullptr;
    switch (status) {
        case 100:
            reason = "Continue";
            break;
        case 101:
            reason = "Switching Protocols";
            break;
        case 200:
            reason = "OK";
            break;
        case 201:
            reason = "Created";
            break;
        case 202:
            reason = "Accepted";
            break;
        case 204:
            reason = "No Content";
            break;
        case 300:
            reason = "Multiple Choices";
            break;
        case 301:
            reason = "Moved Permanently";
            break;
        case 302:
            reason = "Found";
            break;
        case 303:
            reason = "See Other";
            break;
        case 304:
            reason = "Not Modified";
            break;
        case 307:
            reason = "Temporary Redirect";
            break;
        case 308:
            reason = "Permanent Redirect";
            break;
        case 400:
            reason = "Bad Request";
            break;
        case 401:
            reason = "Unauthorized";
            break;
        case 403:
            reason = "Forbidden";
            break;
        case 404:
            reason = "Not Found";
            break;
        case 405:
            reason = "Method Not Allowed";
            break;
        case 408:
            reason = "Request Timeout";
            break;
        case 409:
            reason = "Conflict";
            break;
        case 410:
            reason = "Gone";
            break;
        case 413:
            reason = "Payload Too Large";
            break;
        case 415:
            reason = "Unsupported Media Type";
            break;
        case 422:
            reason = "Unprocessable Entity";
            break;
        case 429:
            reason = "Too Many Requests";
            break;
        case 500:
            reason = "Internal Server Error";
            break;
        case 501:
            reason = "Not Implemented";
            break;
        case 502:
            reason = "Bad Gateway";
            break;
        case 503:
            reason = "Service Unavailable";
            break;
        case 504:
            reason = "Gateway Timeout";
            break;
        default:
            break;
    }
    std::string text = std::to_string(status);
    if (reason != nullptr)
        text += std::string(" ") + reason;
    return text;
}

}  // namespace gf::scorloom
