// Dialogue as data: a store of named dialogues, each a list of lines with a priority, read once at
// start-up from the embedded dialogue document. The same record, with its three run-time queues,
// is the game's running dialogue state; reading leaves the queues empty.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "game/world/io_error.h"
#include "notation/notation.h"

namespace gf::world {

enum class DialogueCharacter { Player, Rodedad };

// One line; `content` may hold the placeholder CHARACTER_NAME, replaced when the line is shown.
struct DialogueMessage {
    std::string content;
    DialogueCharacter author = DialogueCharacter::Player;
    friend bool operator==(const DialogueMessage&, const DialogueMessage&) = default;
};

struct Dialogue {
    std::vector<DialogueMessage> messages;
    // Of the waiting dialogues, the one with the highest priority is shown next.
    std::uint32_t priority = 0;
    friend bool operator==(const Dialogue&, const Dialogue&) = default;
};

struct DialogueStore {
    std::unordered_map<std::string, Dialogue> store;
    // Run-time queues, never stored.
    std::vector<Dialogue> pending;
    std::vector<Dialogue> taken;
    std::unordered_map<std::string, Dialogue> unqueued;

    static Result<DialogueStore, notation::NotationError> from_notation(std::string_view text);
};

// The start-up task: the embedded dialogue document read, with every dialogue also in `unqueued`.
Result<DialogueStore, IoError> load_dialogue_store();

// What the title screen gets: the store, or the reading error's display text.
struct DialogueLoaded {
    Result<DialogueStore, std::string> store;
};
DialogueLoaded dialogue_loaded_message(Result<DialogueStore, IoError> result);

}  // namespace gf::world

namespace gf::notation {

template <>
struct Description<world::DialogueCharacter> {
    static constexpr std::string_view name = "DialogueCharacter";
    static constexpr std::array names{std::string_view("Player"), std::string_view("Rodedad")};
};

template <>
struct Description<world::DialogueMessage> {
    static constexpr std::string_view name = "DialogueMessage";
    static constexpr auto fields = std::tuple{field("content", &world::DialogueMessage::content),
                                              field("author", &world::DialogueMessage::author)};
};

template <>
struct Description<world::Dialogue> {
    static constexpr std::string_view name = "Dialogue";
    static constexpr auto fields = std::tuple{field("messages", &world::Dialogue::messages),
                                              field("priority", &world::Dialogue::priority)};
};

template <>
struct Description<world::DialogueStore> {
    static constexpr std::string_view name = "DialogueStore";
    static constexpr auto fields = std::tuple{field("store", &world::DialogueStore::store)};
};

}  // namespace gf::notation
