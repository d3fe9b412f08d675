// The title screen and the pieces of the application view it shares: the title block, the panel and
// intro styles, the load-slot status lines, the buttons and the credit links.
#pragma once

#include "app/glimmerfen.h"
#include "platform/ui/widgets/container.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gf::app {

using AppElement = ui::Element<Message>;

inline constexpr text::Font kTitleFont{"Major Mono Display", text::Weight::Normal};
inline constexpr std::string_view kTitle = "glimmerfen";
inline constexpr std::string_view kVersionLine = "demo version 0.0.9";

ui::widget::ContainerStyle panel_style();
ui::widget::ContainerStyle black_background();

// "glimmerfen" over "demo version 0.0.9".
std::array<AppElement, 2> title_block();

// What the title screen's column holds under the title, top to bottom: the two status lines while the
// world or the dialogue is not loaded, else the save's line (or its button, or nothing) and the two
// buttons.
enum class TitleItemKind : std::uint8_t { Status, Empty, ContinueButton, NewGameButton, QuitButton };
struct TitleItem {
    TitleItemKind kind = TitleItemKind::Status;
    std::string text;
    friend bool operator==(const TitleItem&, const TitleItem&) = default;
};
std::vector<TitleItem> title_items(const state::Loading& loading);

// The title screen over the state of the start-up loads.
AppElement title_screen(const state::Loading& loading);
// The title and "Error: unable to start game!" at the top-left corner.
AppElement failure_screen();

// A credit link: its label and where it leads.
struct CreditLink {
    std::string_view label;
    std::string_view address;
};
inline constexpr CreditLink kAuthorLink{"a game by marrowtide", "https://marrowtide.games/"};
inline constexpr CreditLink kComposerLink{"music by the marrowtide synth", "https://marrowtide.games/music/"};
inline constexpr std::array<CreditLink, 3> kFontLinks{{
    {"major mono,", "https://fonts.google.com/specimen/Major+Mono+Display"},
    {"inconsolata,", "https://fonts.google.com/specimen/Inconsolata"},
    {"baumans", "https://fonts.google.com/specimen/Baumans"},
}};

}  // namespace gf::app
