/*
 * Starts `xdg-open` with the address through `posix_spawnp` and reports failures as text; the
 * clipboard calls wrap SDL's. `open_url` reports a start failure on the caller's thread and any
 * later failure on a detached thread that waits for the child, so `on_failure` runs at most once.
 */
#include "platform/ui/desktop.h"

#include <SDL2/SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

// The spawned child receives the game's own environment, which includes PATH for the opener
// lookup.
extern char** environ;

namespace gf::ui {

namespace {

constexpr const char* kOpener = "xdg-open";

// Turns a `waitpid` status into the error text for a child that did not exit with 0.
std::string exit_text(int status) {
    if (WIFEXITED(status))
        return std::string(kOpener) + " exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return std::string(kOpener) + " was ended by signal " + std::to_string(WTERMSIG(status));
    return std::string(kOpener) + " ended abnormally";
}

}  // namespace

void open_url(std::string_view address, UrlFailure on_failure) {
    std::string text(address);
    // An empty address is refused before anything is spawned.
    if (text.empty()) {
        on_failure("no address to open");
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The browser has no business with the game's window connection, GPU or save files.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The argument vector must end with a null entry; the cast only satisfies the spawn signature.
    std::vector<char*> arguments{const_cast<char*>(kOpener), text.data(), nullptr};
    pid_t child = -1;
    const int started = posix_spawnp(&child, kOpener, &actions, nullptr, arguments.data(), environ);
    // The file actions are destroyed whether or not the spawn succeeded.
    posix_spawn_file_actions_destroy(&actions);
    // `posix_spawnp` returns an error number rather than setting errno, so `strerror` takes
    // `started`.
    if (started != 0) {
        on_failure(std::string("could not start ") + kOpener + ": " + std::strerror(started));
        return;
    }
    // Detached: a browser that stays in the foreground must not hold up the game's exit.
    std::thread([child, report = std::move(on_failure)] {
        int status = 0;
        pid_t ended = -1;
        do {
            // Retries only when a signal interrupts the wait; any other error ends the thread
            // silently.
            ended = waitpid(child, &status, 0);
        } while (ended < 0 && errno == EINTR);
        if (ended < 0)
            return;  // reaped elsewhere: nothing is known of how it ended
        // A signal or a nonzero exit status is a failure; exit status 0 reports nothing.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            report(exit_text(status));
    }).detach();
}

std::optional<std::string> Clipboard::read() const {
    char* text = SDL_GetClipboardText();
    if (text == nullptr)
        return std::nullopt;
    // SDL's buffer is copied before `SDL_free`, so the returned string owns its text.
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
