/*
 * Builds the English fragments of reader error messages: element counts with zero and one spelt
 * out, names in backticks, and the unknown-variant message listing the accepted names in their
 * given order.
 */
#include "notation/read.h"

namespace gf::notation::detail {

std::string count_text(std::size_t count) {
    if (count == 0)
        return "zero elements";
    if (count == 1)
        return "one element";
    return std::to_string(count) + " elements";
}

std::string quoted(std::string_view name) {
    return "`" + std::string(name) + "`";
}

std::string unknown_variant(std::string_view variant, std::string_view enumeration,
                            const std::string_view* names, std::size_t count) {
    std::string message =
        "No variant named " + quoted(variant) + " in " + quoted(enumeration) + ", expected one of ";
    for (std::size_t i = 0; i < count; ++i) {
        // Separators go only between names.
        if (i > 0)
            message += ", ";
        message += quoted(names[i]);
    }
    return message;
}

}  // namespace gf::notation::detail
