// The whole window's view, chosen in this order: the intro while it runs, the title screen while the
// start-up data loads, the failure screen, and in play the level select with, inside a level, the
// node editor's layers stacked over it.
#include "app/title_screen.h"
#include "intro/intro_view.h"

#include "platform/ui/widgets/stack.h"
#include "platform/ui/widgets/text.h"

namespace gf::app {

namespace {

using namespace ui::widget;
using M = Message;
using ui::Length;

// The intro in its 16:9 area between black bars; Enter at the prompt sends the typed name.
AppElement intro_view(const IntroState& intro, ui::Instant now) {
    return intro::intro_view<M>(intro, now, black_background(),
                                [](std::string name) { return M{message::NameEntered{std::move(name)}}; });
}

AppElement level_screen(const GameSession& game) {
    bool completed = game.run_completed();
    std::vector<AppElement> editor;
    editor.push_back(game.editor_shader_widget());
    editor.push_back(game.editor_overlay());
    editor.push_back(game.has_tutorial() && !completed ? game.tutorial_overlay() : AppElement(Space<M>()));
    editor.push_back(completed ? AppElement(Space<M>())
                               : AppElement(Text<M>(game.level_name())
                                                .font(kTitleFont)
                                                .size(48)
                                                .line_height(ui::LineHeight::relative(1.3f))));
    return Stack<M>()
        .width(Length::fill())
        .height(Length::fill())
        .push(game.level_select_view())
        .push(Stack<M>(std::move(editor)).width(Length::fill()).height(Length::fill()));
}

}  // namespace

ui::Element<Message> Glimmerfen::view() const {
    if (intro)
        return intro_view(*intro, now());
    if (const auto* loading = std::get_if<state::Loading>(&state))
        return title_screen(*loading);
    const auto* playing = std::get_if<state::Playing>(&state);
    if (playing == nullptr)
        return failure_screen();
    if (!playing->game->in_editor())
        return playing->game->level_select_view();
    return level_screen(*playing->game);
}

}  // namespace gf::app
