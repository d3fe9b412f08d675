/*
 * Builds the title screen, the failure screen and their shared pieces as element trees.
 * `title_items` turns the loading state into a plain list of rows, and `title_screen` maps each
 * row to a text, a space or a button with its message. The credits are stacked over the
 * full-screen panel. Each link's press sends `OpenUrl` with its address.
 */
#include "app/title_screen.h"

#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/flex.h"
#include "platform/ui/widgets/stack.h"
#include "platform/ui/widgets/text.h"

namespace gf::app {

namespace {

using namespace ui::widget;
using M = Message;
using ui::Alignment;
using ui::Length;

AppElement text(std::string content) {
    return Text<M>(std::move(content));
}

AppElement button(std::string label, M message, ui::ButtonStyle style) {
    return Button<M>(Text<M>(std::move(label))).style(style).on_press(std::move(message));
}

// Pressing a credit sends `message::OpenUrl`, which update hands to the browser service.
AppElement link(const CreditLink& credit) {
    return Button<M>(Text<M>(std::string(credit.label)))
        .style(ui::ButtonStyle::Text)
        .on_press(M{message::OpenUrl{credit.address}});
}

// The column is right-aligned and the full-size container pins it to the bottom-right corner; the
// font links sit in one row after their "fonts:" label.
AppElement credits() {
    Row<M> fonts;
    fonts.add(Text<M>("fonts:"));
    for (const CreditLink& font : kFontLinks)
        fonts.add(link(font));
    Column<M> column;
    column.add(link(kAuthorLink));
    column.add(link(kComposerLink));
    // Items in the fonts row are centred across the row, so the label and the links line up.
    column.add(std::move(fonts).align_items(Alignment::Centre));
    return Container<M>(std::move(column).align_items(Alignment::End))
        .width(Length::fill())
        .height(Length::fill())
        .align_x(Alignment::End)
        .align_y(Alignment::End);
}

}  // namespace

ui::widget::ContainerStyle panel_style() {
    // A dark grey panel: 17 of 255 in each channel, fully opaque.
    constexpr float kPanel = 17.0f / 255.0f;
    return {.text_colour = ui::Colour{1, 1, 1, 1},
            .background = ui::Colour{kPanel, kPanel, kPanel, 1},
            .radius = 2.0f};
}

ui::widget::ContainerStyle black_background() {
    return {.text_colour = std::nullopt, .background = ui::Colour{0, 0, 0, 1}, .radius = 0};
}

// Both lines use a line height of 1.3 times their size: 72 for the title in its own font, 24 for
// the version line.
std::array<AppElement, 2> title_block() {
    return {
        Text<M>(std::string(kTitle)).font(kTitleFont).size(72).line_height(ui::LineHeight::relative(1.3f)),
        Text<M>(std::string(kVersionLine)).size(24).line_height(ui::LineHeight::relative(1.3f))};
}

// No buttons appear until both the world and the dialogue are loaded; only then is the save's
// state consulted.
std::vector<TitleItem> title_items(const state::Loading& loading) {
    if (!loading.world.loaded() || !loading.dialogue.loaded()) {
        return {{TitleItemKind::Status, "World: " + loading.world.display()},
                {TitleItemKind::Status, "Dialogue: " + loading.dialogue.display()}};
    }
    std::vector<TitleItem> items;
    if (loading.progress.pending()) {
        items.push_back({TitleItemKind::Status, "Checking for existing save..."});
    } else if (loading.progress.loaded()) {
        items.push_back({TitleItemKind::ContinueButton, "Continue"});
    } else {
        // With no save and no pending check, the Continue row becomes a blank space rather than
        // disappearing.
        items.push_back({TitleItemKind::Empty, ""});
    }
    items.push_back({TitleItemKind::NewGameButton, "New game"});
    items.push_back({TitleItemKind::QuitButton, "Quit"});
    return items;
}

AppElement title_screen(const state::Loading& loading) {
    Column<M> column;
    for (AppElement& line : title_block())
        column.add(std::move(line));
    for (const TitleItem& item : title_items(loading)) {
        switch (item.kind) {
            case TitleItemKind::Status:
                column.add(text(item.text));
                break;
            case TitleItemKind::Empty:
                column.add(Space<M>());
                break;
            case TitleItemKind::ContinueButton:
                column.add(button(item.text, M{message::ContinueGame{}}, ui::ButtonStyle::Primary));
                break;
            case TitleItemKind::NewGameButton:
                column.add(button(item.text, M{message::NewGame{}}, ui::ButtonStyle::Secondary));
                break;
            case TitleItemKind::QuitButton:
                column.add(button(item.text, M{message::Quit{}}, ui::ButtonStyle::Danger));
                break;
        }
    }
    // Rows are 10 pixels apart and centred; the panel fills the widget and carries the panel
    // style's white text.
    AppElement panel = Container<M>(std::move(column).spacing(10).align_items(Alignment::Centre))
                           .width(Length::fill())
                           .height(Length::fill())
                           .centre()
                           .style(panel_style());
    // The panel is pushed first and the credits second, both filling the same area.
    return Stack<M>().width(Length::fill()).height(Length::fill()).push(std::move(panel)).push(credits());
}

// Same title block, then a fixed error line, aligned to the start and with no buttons.
AppElement failure_screen() {
    Column<M> column;
    for (AppElement& line : title_block())
        column.add(std::move(line));
    column.add(text("Error: unable to start game!"));
    return Container<M>(std::move(column).align_items(Alignment::Start))
        .width(Length::fill())
        .height(Length::fill());
}

}  // namespace gf::app
