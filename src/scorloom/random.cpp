#include "scorloom/random.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include <sys/random.h>

namespace gf::scorloom {

namespace {

bool fill_random(void* buffer, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        ssize_t got = getrandom(bytes, size, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

std::optional<std::uint32_t> random_below(std::uint32_t bound) {
    if (bound == 0)
        return std::nullopt;
    // Values at or above the largest multiple of `bound` would favour the small results; draw again.
    const std::uint64_t range = std::uint64_t{1} << 32;
    const std::uint64_t limit = range - range % bound;
    for (;;) {
        std::uint32_t value = 0;
        if (!fill_random(&value, sizeof value))
            return std::nullopt;
        if (value < limit)
            return value % bound;
    }
}

std::optional<std::string> generate_password() {
    static constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static_assert(kAlphabet.size() == 62);
    // 248 = 4 * 62: a byte below it maps onto the alphabet evenly, the rest are drawn again.
    constexpr unsigned kLimit = 4 * kAlphabet.size();
    std::string password;
    std::array<unsigned char, 64> pool{};
    while (password.size() < 32) {
        if (!fill_random(pool.data(), pool.size()))
            return std::nullopt;
        for (unsigned char byte : pool) {
            if (byte < kLimit && password.size() < 32)
                password.push_back(kAlphabet[byte % kAlphabet.size()]);
        }
    }
    // The pool held the secret's raw material; leave none of it on the stack.
    std::memset(pool.data(), 0, pool.size());
    return password;
}

}  // namespace gf::scorloom
