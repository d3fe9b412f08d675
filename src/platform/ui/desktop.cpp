#include "platform/ui/desktop.h"

#include <SDL2/SDL.h>

namespace gf::ui {

Result<Ok, std::string> open_url(std::string_view address) {
    std::string text(address);
    if (text.empty())
        return Err(std::string("no address to open"));
    if (SDL_OpenURL(text.c_str()) != 0)
        return Err(std::string(SDL_GetError()));
    return Ok{};
}

std::optional<std::string> Clipboard::read() const {
    char* text = SDL_GetClipboardText();
    if (text == nullptr)
        return std::nullopt;
    std::string copy(text);
    SDL_free(text);
    return copy;
}

Result<Ok, std::string> Clipboard::write(std::string_view text) {
    std::string copy(text);
    if (SDL_SetClipboardText(copy.c_str()) != 0)
        return Err(std::string(SDL_GetError()));
    return Ok{};
}

}  // namespace gf::ui
