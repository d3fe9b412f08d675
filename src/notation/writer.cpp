/*
 * Completes `Writer` with the parts that decide how things are spelled. Identifiers get a `r#`
 * prefix when they are not plain or could be taken for a keyword or float word. Texts are quoted,
 * and control, non-printable, combining and malformed characters are escaped, so reading them back
 * gives the same characters. Numbers are written as decimal text, with floats going through the
 * shared float formatter. `descend` enforces the nesting limit.
 */
#include <charconv>

#include "base/utf8.h"
#include "notation/float_text.h"
#include "notation/unicode_tables.h"
#include "notation/write.h"

namespace gf::notation {

namespace {

// A plain identifier starts with `_` or an XID_Start character and continues with XID_Continue
// characters: `_a1` is plain, while `1a` and an empty name are not.
bool is_plain_identifier(std::string_view name) {
    if (name.empty())
        return false;
    std::size_t at = 0;
    std::size_t length = 1;
    char32_t first = decode_utf8(name, 0, &length);
    if (!(first == '_' || is_xid_start(first)))
        return false;
    at += length;
    while (at < name.size()) {
        if (!is_xid_continue(decode_utf8(name, at, &length)))
            return false;
        at += length;
    }
    return true;
}

}  // namespace

WriteStatus Writer::descend() {
    // The pre-increment counts the level being opened. With a limit of 2, the third nested
    // `descend` makes the depth 3 and fails.
    if (++depth_ > recursion_limit_) {
        return Err(WriteError{"Exceeded the recursion limit of " + std::to_string(recursion_limit_) +
                              " nested values"});
    }
    return Ok{};
}

void Writer::identifier(std::string_view name) {
    static constexpr std::string_view kReserved[] = {"true", "false",  "Some",   "None",   "inf",
                                                     "NaN",  "inff32", "inff64", "NaNf32", "NaNf64"};
    // Reserved words would read back as booleans, options or floats, so a name like `None` is
    // written `r#None`.
    bool needs_raw = !is_plain_identifier(name);
    for (std::string_view word : kReserved)
        needs_raw = needs_raw || name == word;
    if (needs_raw)
        out_ += "r#";
    out_ += name;
}

void Writer::text(std::string_view s) {
    out_.push_back('"');
    std::size_t at = 0;
    while (at < s.size()) {
        std::size_t length = 1;
        char32_t c = decode_utf8(s, at, &length);
        switch (c) {
            case '\0':
                out_ += "\\0";
                break;
            case '\t':
                out_ += "\\t";
                break;
            case '\n':
                out_ += "\\n";
                break;
            case '\r':
                out_ += "\\r";
                break;
            case '"':
                out_ += "\\\"";
                break;
            case '\'':
                out_ += "\\'";
                break;
            case '\\':
                out_ += "\\\\";
                break;
            default:
                // A malformed byte cannot be kept as it is without making the whole file unreadable.
                if (!is_printable(c) || is_grapheme_extend(c) || (c == 0xFFFD && length == 1)) {
                    char hex[16];
                    auto [end, ec] = std::to_chars(hex, hex + sizeof hex, static_cast<std::uint32_t>(c), 16);
                    out_ += "\\u{";
                    out_.append(hex, end);
                    out_.push_back('}');
                } else {
                    out_.append(s.substr(at, length));
                }
        }
        at += length;
    }
    out_.push_back('"');
}

void Writer::float32(float value) {
    append_float32(out_, value);
}

void Writer::unsigned_integer(std::uint64_t value) {
    out_ += std::to_string(value);
}

}  // namespace gf::notation
