/*
 * Reads the dialogue store from the embedded document and wraps the outcome for the title screen;
 * parse errors become I/O errors of kind Other carrying their display text.
 */
#include "game/world/dialogue.h"

#include "game/world/documents.h"

namespace gf::world {

Result<DialogueStore, notation::NotationError> DialogueStore::from_notation(std::string_view text) {
    return notation::from_text<DialogueStore>(text);
}

Result<DialogueStore, IoError> load_dialogue_store() {
    auto store = DialogueStore::from_notation(dialogue_document());
    if (!store)
        return Err(IoError{IoErrorKind::Other, store.error().display()});
    // Every dialogue starts out unqueued, as a copy of the store.
    store->unqueued = store->store;
    return std::move(store).value();
}

DialogueLoaded dialogue_loaded_message(Result<DialogueStore, IoError> result) {
    if (!result)
        return DialogueLoaded{Err(result.error().display())};
    return DialogueLoaded{std::move(result).value()};
}

}  // namespace gf::world
