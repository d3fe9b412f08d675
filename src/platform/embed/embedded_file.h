// Files compiled into the program (see cmake/Embed.cmake).
//
//   auto font = gf::embed::find("fonts/Inconsolata-Light.ttf");   // std::optional<std::span<const
//   std::byte>>
//
// Every embedded table registers itself before main runs; a lookup from another static initialiser
// may not see it yet. Lookups are read-only and safe from any thread once main has started. A file's
// bytes are followed by one zero byte that is not part of its size, so embedded text can be handed to
// C interfaces as it is.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace gf::embed {

struct EmbeddedFile {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};

struct EmbeddedTable {
    const EmbeddedFile* files;
    std::size_t count;
    EmbeddedTable* next;
};

// Called by the generated sources only.
void register_table(EmbeddedTable& table);

std::optional<std::span<const std::byte>> find(std::string_view name);

// The file as text (its bytes unchanged), or nothing when no file has that name.
std::optional<std::string_view> find_text(std::string_view name);

}  // namespace gf::embed
