// The error of the load and save tasks: a kind, as the file system reports it, and its display text.
#pragma once

#include <string>

namespace gf::world {

enum class IoErrorKind { NotFound, PermissionDenied, InvalidData, Other };

struct IoError {
    IoErrorKind kind = IoErrorKind::Other;
    std::string text;

    const std::string& display() const { return text; }
    friend bool operator==(const IoError&, const IoError&) = default;
};

}  // namespace gf::world
