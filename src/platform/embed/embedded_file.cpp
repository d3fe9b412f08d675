/*
 * Keeps the registered tables of embedded files in a singly linked list and looks files up by
 * exact name. Registering pushes a table onto the front, so lookups search the most recently
 * registered table first and return the first match.
 */
#include "platform/embed/embedded_file.h"

namespace gf::embed {
namespace {
// Zero-initialised before any dynamic initialiser runs, so registration order does not matter.
constinit EmbeddedTable* tables = nullptr;
}  // namespace

void register_table(EmbeddedTable& table) {
    table.next = tables;
    tables = &table;
}

std::optional<std::span<const std::byte>> find(std::string_view name) {
    for (const EmbeddedTable* table = tables; table != nullptr; table = table->next) {
        for (std::size_t i = 0; i < table->count; ++i) {
            const EmbeddedFile& file = table->files[i];
            if (name == file.name)
                return std::as_bytes(std::span(file.data, file.size));
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> find_text(std::string_view name) {
    auto bytes = find(name);
    if (!bytes)
        return std::nullopt;
    // The view has the file's size, so the trailing zero byte is not part of it.
    return std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

}  // namespace gf::embed
