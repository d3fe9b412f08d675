/*
 * Turns the client's request records into JSON request bodies and reads reply bodies back into
 * PlayerID, DeviceID and PlayerDeviceID. Encoding builds an nlohmann object in which each unset
 * optional becomes null, then dumps it. dump turns the library's exception for text that is not
 * UTF-8 into an EncodeError. Decoding first parses strictly through parse_json_strict. Then one
 * read_ function per record uses RecordReader to check the shape and fetch each field by name or
 * by position, and checks each field's type with read_text, read_i32 or read_uuid.
 */
#include "scorloom/records.h"

#include <exception>
#include <limits>

#include "header_value.h"
#include "json_reader.h"

namespace gf::scorloom {

namespace {

using nlohmann::json;

// Every optional field is still sent, with null when unset: an empty display_name becomes
// "display_name":null rather than a missing key.
template <typename T>
json or_null(const std::optional<T>& value) {
    return value ? json(*value) : json(nullptr);
}

// nlohmann's object keeps its keys sorted, so a plain dump is already the wire form.
Result<std::string, EncodeError> dump(const json& body) {
    // Under its default error handler, nlohmann's dump throws when a string holds bytes that are
    // not valid UTF-8.
    try {
        return body.dump();
    } catch (const std::exception&) {
        return Err(EncodeError{"a text to send is not valid UTF-8"});
    }
}

// A record arrives as an object (keys in any order, unknown keys skipped) or as an array holding its
// fields in declaration order.
class RecordReader {
  public:
    // field_count is both the number of fields read and the exact length an array form must have.
    RecordReader(const json& value, std::string_view record, std::size_t field_count)
        : value_(value), record_(record), field_count_(field_count) {}

    // An object passes whatever keys it holds; missing ones are caught later by required. An array
    // must carry every slot, so a PlayerID array of 4 elements is refused even though its fifth
    // field, email, is optional.
    Result<Ok, DecodeError> check_shape() const {
        if (value_.is_object())
            return Ok{};
        if (value_.is_array()) {
            if (value_.size() == field_count_)
                return Ok{};
            return Err(DecodeError{std::string(record_) + " as an array needs exactly " +
                                   std::to_string(field_count_) + " elements"});
        }
        return Err(DecodeError{"expected " + std::string(record_) + " as an object or array"});
    }

    // The field's value, or null when the object does not name it.
    const json* find(std::string_view name, std::size_t index) const {
        // Precondition: check_shape has passed and index is below field_count, so the index is in
        // range.
        if (value_.is_array())
            return &value_[index];
        // Only named keys are ever looked up, which is how unknown keys are skipped.
        auto it = value_.find(name);
        return it == value_.end() ? nullptr : &*it;
    }

    // A field present as null is returned, not treated as missing, and then fails its type check:
    // "username": null gives "`username`: expected a string".
    Result<const json*, DecodeError> required(std::string_view name, std::size_t index) const {
        const json* field = find(name, index);
        if (field == nullptr)
            return Err(DecodeError{"missing field `" + std::string(name) + "`"});
        return field;
    }

  private:
    const json& value_;
    std::string_view record_;
    std::size_t field_count_;
};

// value must not be null; callers pass only what required or a checked find returned.
Result<std::string, DecodeError> read_text(const json* value, std::string_view name) {
    if (!value->is_string())
        return Err(DecodeError{"`" + std::string(name) + "`: expected a string"});
    return value->get<std::string>();
}

// nlohmann stores a non-negative integer as unsigned and a negative one as signed, so both are
// checked. A float fails even when it is whole, so 5.0 is refused.
Result<std::int32_t, DecodeError> read_i32(const json* value, std::string_view name) {
    constexpr auto low = std::numeric_limits<std::int32_t>::min();
    constexpr auto high = std::numeric_limits<std::int32_t>::max();
    if (value->is_number_unsigned()) {
        auto number = value->get<std::uint64_t>();
        // For example, 2147483647 passes and 2147483648 falls through to the error.
        if (number <= static_cast<std::uint64_t>(high))
            return static_cast<std::int32_t>(number);
    } else if (value->is_number_integer()) {
        auto number = value->get<std::int64_t>();
        // For example, -2147483648 passes and -2147483649 fails.
        if (number >= low && number <= high)
            return static_cast<std::int32_t>(number);
    }
    return Err(DecodeError{"`" + std::string(name) + "`: expected a 32-bit integer"});
}

// Accepts any text form that parse_uuid accepts, in either letter case.
Result<Uuid, DecodeError> read_uuid(const json* value, std::string_view name) {
    if (value->is_string()) {
        if (auto uuid = parse_uuid(value->get_ref<const std::string&>()))
            return *uuid;
    }
    return Err(DecodeError{"`" + std::string(name) + "`: expected a formatted UUID string"});
}

Result<PlayerID, DecodeError> read_player_id(const json& value) {
    // Five fields: id, username, tag, display_name and email, at array indices 0 to 4.
    RecordReader record(value, "PlayerID", 5);
    GF_CHECK(record.check_shape());
    PlayerID player;
    GF_TRY(id, record.required("id", 0));
    GF_TRY(uuid, read_uuid(id, "id"));
    player.id = uuid;
    GF_TRY(username, record.required("username", 1));
    GF_TRY(username_text, read_text(username, "username"));
    player.username = std::move(username_text);
    GF_TRY(tag, record.required("tag", 2));
    GF_TRY(tag_value, read_i32(tag, "tag"));
    player.tag = tag_value;
    GF_TRY(display_name, record.required("display_name", 3));
    GF_TRY(display_name_text, read_text(display_name, "display_name"));
    player.display_name = std::move(display_name_text);
    // Absent and null both mean no e-mail address.
    if (const json* email = record.find("email", 4); email != nullptr && !email->is_null()) {
        GF_TRY(email_text, read_text(email, "email"));
        player.email = std::move(email_text);
    }
    return player;
}

Result<DeviceID, DecodeError> read_device_id(const json& value) {
    RecordReader record(value, "DeviceID", 3);
    GF_CHECK(record.check_shape());
    DeviceID device;
    GF_TRY(id, record.required("device_id", 0));
    GF_TRY(uuid, read_uuid(id, "device_id"));
    device.device_id = uuid;
    GF_TRY(name, record.required("device_name", 1));
    GF_TRY(name_text, read_text(name, "device_name"));
    device.device_name = std::move(name_text);
    GF_TRY(token, record.required("token", 2));
    GF_TRY(token_text, read_text(token, "token"));
    // The token goes into the Authorization header of every update.
    if (detail::holds_control_character(token_text))
        return Err(DecodeError{"`token`: holds a control character, which no request header can carry"});
    device.token = std::move(token_text);
    return device;
}

// The inner player and device may each be an object or an array, independently of the outer form.
Result<PlayerDeviceID, DecodeError> read_player_device_id(const json& value) {
    RecordReader record(value, "PlayerDeviceID", 2);
    GF_CHECK(record.check_shape());
    GF_TRY(player_value, record.required("player", 0));
    GF_TRY(player, read_player_id(*player_value));
    GF_TRY(device_value, record.required("device", 1));
    GF_TRY(device, read_device_id(*device_value));
    return PlayerDeviceID{.player = std::move(player), .device = std::move(device)};
}

// Keeps parse_json_strict's description as the DecodeError's text.
Result<json, DecodeError> parse(std::string_view text) {
    return detail::parse_json_strict(text).map_error(
        [](std::string detail) { return DecodeError{std::move(detail)}; });
}

}  // namespace

// The password is always sent; the other player fields go out as null when unset, and device_name
// is always kDeviceName.
Result<std::string, EncodeError> encode_body(const NewPlayer& player) {
    return dump(json{{"device_name", kDeviceName},
                     {"display_name", or_null(player.display_name)},
                     {"email", or_null(player.email)},
                     {"password", player.password},
                     {"tag", or_null(player.tag)},
                     {"username", or_null(player.username)}});
}

// An unset device_id is sent as null; a set one is sent as Uuid::to_string's lowercase hyphenated
// text.
Result<std::string, EncodeError> encode_body(const PlayerLogin& login) {
    std::optional<std::string> device_id;
    if (login.device_id)
        device_id = login.device_id->to_string();
    return dump(json{{"device_id", or_null(device_id)},
                     {"device_name", kDeviceName},
                     {"password", login.password},
                     {"tag", login.tag},
                     {"username", login.username}});
}

Result<std::string, EncodeError> encode_body(const PlayerUpdate& update) {
    return dump(json{{"display_name", or_null(update.display_name)},
                     {"email", or_null(update.email)},
                     {"password", update.password},
                     {"tag", or_null(update.tag)},
                     {"username", or_null(update.username)}});
}

// The whole reply body must be one PlayerID; nothing but white space may follow it.
Result<PlayerID, DecodeError> decode_player_id(std::string_view text) {
    GF_TRY(document, parse(text));
    return read_player_id(document);
}

Result<PlayerDeviceID, DecodeError> decode_player_device_id(std::string_view text) {
    GF_TRY(document, parse(text));
    return read_player_device_id(document);
}

}  // namespace gf::scorloom
