/*
 * Maps failures of the HTTPS layer to ClientError values and gives each kind of error its display
 * text.
 */
#include "scorloom/client_error.h"

#include "scorloom/https.h"

namespace gf::scorloom {

// Connect and Body failures map directly. The rest fall through to the status check: a refused 301
// gives RequestError "301 Moved Permanently", a 5xx gives ServerError, and a failure with no
// status, such as a timeout or an abort, gives UnknownError with the failure's text.
ClientError ClientError::from_http_error(const HttpFailure& failure) {
    switch (failure.kind) {
        case HttpFailure::Kind::Connect:
            return connect_failed();
        case HttpFailure::Kind::Body:
            return decode_failed();
        case HttpFailure::Kind::Status:
        case HttpFailure::Kind::TimedOut:
        case HttpFailure::Kind::Aborted:
        case HttpFailure::Kind::Other:
            break;
    }
    if (failure.status) {
        long status = *failure.status;
        if (status >= 500 && status <= 599)
            return server_error(status_text(status));
        return request_error(status_text(status));
    }
    return unknown_error(failure.text);
}

std::string ClientError::to_string() const {
    switch (kind_) {
        case Kind::ConnectFailed:
            return "Error: Could not connect to server.";
        case Kind::DecodeFailed:
            return "Error: Could not decode response from server!";
        case Kind::ServerError:
            return "Server error: " + text_;
        case Kind::RequestError:
            return "Error: " + text_;
        case Kind::UnknownError:
            return "Unknown error: " + text_;
    }
    // Reached only when kind_ holds a value outside the listed enumerators.
    return "Unknown error: " + text_;
}

}  // namespace gf::scorloom
