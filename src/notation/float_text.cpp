#include "notation/float_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace gf::notation {

void append_float32(std::string& out, float value) {
    if (std::isnan(value)) {
        out += std::signbit(value) ? "-NaN" : "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return;
    }
    // Scientific form gives the shortest round-trip digits; they are then laid out positionally.
    // (Fixed form would print every digit of the exact binary value for large numbers.)
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    if (text.front() == '-') {
        out.push_back('-');
        text.remove_prefix(1);
    }
    std::size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e)) {
        if (c != '.')
            digits.push_back(c);
    }
    int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    // The value is digits[0].digits[1..] x 10^exponent.
    int point = exponent + 1;  // digits before the decimal point
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        out += digits;
        out.append(static_cast<std::size_t>(point) - digits.size(), '0');
        out += ".0";
    } else {
        out += digits.substr(0, static_cast<std::size_t>(point));
        out.push_back('.');
        out += digits.substr(static_cast<std::size_t>(point));
    }
}

}  // namespace gf::notation
