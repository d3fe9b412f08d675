/*
 * Parses JSON text into an nlohmann document by driving the library's event (SAX) parser with
 * StrictBuilder instead of letting the library build the document itself. Each scalar event goes
 * through add. Each container start goes through open, which places the new container where the
 * next value belongs and pushes a pointer to it, and the matching end event pops that pointer. A
 * key event is checked against the keys the innermost object already holds and is kept until the
 * next value lands under it. parse_json_strict returns the finished root, or the text of the first
 * refusal.
 */
#include "json_reader.h"

#include <exception>
#include <vector>

namespace gf::scorloom::detail {

namespace {

using nlohmann::json;

// Builds the document as the events arrive, keeping a stack of the open arrays and objects.
class StrictBuilder final : public nlohmann::json_sax<json> {
  public:
    // The finished document, meaningful only when sax_parse reports completion.
    json root;
    // Set by the handler that stopped the parse; stays empty when parsing stopped without one of
    // these handlers setting it.
    std::string error;

    bool null() override { return add(json(nullptr)); }
    bool boolean(bool value) override { return add(json(value)); }
    bool number_integer(number_integer_t value) override { return add(json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return add(json(value)); }
    bool number_float(number_float_t value, const string_t&) override { return add(json(value)); }
    bool string(string_t& value) override { return add(json(std::move(value))); }
    bool binary(binary_t&) override {
        error = "binary values are not JSON";
        return false;
    }

    bool start_object(std::size_t) override { return open(json::object()); }
    // A key can only arrive inside an object, so the top of the stack is that object and the check
    // covers only its own keys: {"a":1,"a":2} fails on the second "a", while {"a":{"a":1}} is
    // accepted.
    bool key(string_t& key) override {
        json& object = *stack_.back();
        if (object.contains(key)) {
            error = "the key \"" + key + "\" appears twice";
            return false;
        }
        pending_key_ = std::move(key);
        return true;
    }
    bool end_object() override {
        // Pops the pointer that open pushed; once the root container closes, the stack is empty
        // again.
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return open(json::array()); }
    bool end_array() override {
        stack_.pop_back();
        return true;
    }

    // The position is the byte offset the parser hands over, so the message points into the text
    // as received.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        error = "malformed JSON at byte " + std::to_string(position);
        return false;
    }

  private:
    // Places a value into the innermost container (or as the root) and returns where it landed.
    json* place(json value) {
        // An empty stack means no container is open, so the value is the whole document.
        if (stack_.empty()) {
            root = std::move(value);
            return &root;
        }
        // Only the innermost container ever gains elements, so reallocation inside it cannot move
        // the outer containers whose pointers sit lower on the stack.
        json& container = *stack_.back();
        if (container.is_array()) {
            container.push_back(std::move(value));
            return &container.back();
        }
        // key() has already refused a repeated name, so operator[] always creates a fresh slot
        // here.
        json& slot = container[pending_key_];
        slot = std::move(value);
        return &slot;
    }
    bool add(json value) {
        place(std::move(value));
        return true;
    }
    bool open(json container) {
        // The pointer refers to the container's new home inside its parent or root, not to the
        // moved-from argument, so later values land there.
        stack_.push_back(place(std::move(container)));
        return true;
    }

    std::vector<json*> stack_;
    std::string pending_key_;
};

}  // namespace

Result<json, std::string> parse_json_strict(std::string_view text) {
    StrictBuilder builder;
    bool complete = false;
    try {
        // With strict set, the parser also refuses anything but white space after the value, and
        // it returns false as soon as a handler returns false.
        complete = json::sax_parse(text, &builder, json::input_format_t::json, /*strict=*/true);
    } catch (const std::exception&) {
        // The parser reports through parse_error; this only guards against allocation failure.
        return Err(std::string("the reply could not be read"));
    }
    if (!complete)
        return Err(builder.error.empty() ? std::string("malformed JSON") : builder.error);
    // The root is moved out because the builder is discarded on return.
    return std::move(builder.root);
}

}  // namespace gf::scorloom::detail
