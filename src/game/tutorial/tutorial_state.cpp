/*
 * Runs a tutorial script: create reverses the events so the next is popped from the back, step
 * runs at most one due event and turns it into a game message or a change of timer, texts or
 * arrow, and check releases a player wait by setting the timer back to an instant.
 */
#include "game/tutorial/tutorial_state.h"

#include "game/dialogue/dialogue_state.h"

#include <algorithm>

namespace gf::game {

namespace {

using std::chrono::nanoseconds;
using namespace std::chrono_literals;

constexpr nanoseconds kLeadIn = 1500ms;
// How long a text takes to fade; clear_texts drops a text only once its fade-out plus this has
// passed.
constexpr nanoseconds kFade = 800ms;

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

TutorialState TutorialState::create(std::span<const world::TutorialEvent> script, ui::Instant now) {
    TutorialState state;
    state.events.assign(script.rbegin(), script.rend());
    state.start = now + kLeadIn;
    // The first event's delay counts from the start, so nothing runs during the lead-in.
    state.timer = state.start;
    return state;
}

nanoseconds TutorialState::since_start(ui::Instant now) const {
    return std::max<nanoseconds>(now - start, 0ns);
}

std::optional<world::GameMessage> TutorialState::step(ui::Instant now, std::string_view character_name) {
    const ui::Instant* since = std::get_if<ui::Instant>(&timer);
    // While waiting for the player nothing runs, not even the end of the script.
    if (since == nullptr)
        return std::nullopt;
    // Returned on every call until the game drops the runner.
    if (events.empty())
        return world::game_message::EndTutorial{};
    const nanoseconds elapsed = std::max<nanoseconds>(now - *since, 0ns);
    // Elapsed is clamped at zero and must exceed the delay, so an event with delay 0 runs on the
    // first call after its previous event's instant, never on the same instant.
    if (!(elapsed > events.back().delay_since_previous.to_chrono()))
        return std::nullopt;

    // The next delay counts from when this event ran, not from when it was due, so a late frame
    // delays every later event.
    timer = now;
    world::TutorialAction action = std::move(events.back().action);
    events.pop_back();
    namespace act = world::tutorial_action;
    namespace msg = world::game_message;
    return std::visit(
        Overloaded{
            [](act::Send& send) -> std::optional<world::GameMessage> { return std::move(send.message); },
            [&](act::WaitFor& wait) -> std::optional<world::GameMessage> {
                timer = wait.check;
                return std::nullopt;
            },
            [&](act::WaitWithArrow& wait) -> std::optional<world::GameMessage> {
                // The arrow wait becomes a wait for ContinueTutorial; check clears the arrow when
                // that arrives.
                timer = world::TutorialCheck{world::tutorial_check::ContinueTutorial{}};
                arrow = wait.anchor;
                return std::nullopt;
            },
            [&](act::AddText& add) -> std::optional<world::GameMessage> {
                // shown_at is on the since-start clock the overlay draws with.
                texts.push_back(TextElement{.content = replace_character_name(add.content, character_name),
                                            .shown_at = since_start(now),
                                            .position = add.position,
                                            .colour = TextElement::colour_of(add.colour),
                                            .background = add.background,
                                            .baseline = add.baseline});
                return std::nullopt;
            },
            [&](act::ClearText&) -> std::optional<world::GameMessage> {
                clear_texts(texts, since_start(now));
                // The game also hears of the clear, after the texts here have started fading.
                return msg::ClearText{};
            },
            [](act::SetConnectorPulse& pulse) -> std::optional<world::GameMessage> {
                return msg::NodeAction{nodes::node_editor_action::SetConnectorPulse{pulse.on}};
            },
            [](act::AddDialogueMessage& add) -> std::optional<world::GameMessage> {
                return msg::AddDialogueMessage{std::move(add.message)};
            },
        },
        action);
}

bool check_matches(const world::TutorialCheck& awaited, const world::TutorialCheck& happened) {
    // Different kinds never match.
    if (awaited.index() != happened.index())
        return false;
    const auto* want = std::get_if<world::tutorial_check::NodeCreated>(&awaited);
    const auto* got = std::get_if<world::tutorial_check::NodeCreated>(&happened);
    // The indexes are equal, so when want is a NodeCreated, got is one too and not null; other
    // kinds match on kind alone.
    return want == nullptr || want->function == got->function;
}

void TutorialState::check(const world::TutorialCheck& happened, ui::Instant now) {
    const auto* awaited = std::get_if<world::TutorialCheck>(&timer);
    if (awaited == nullptr || !check_matches(*awaited, happened))
        return;
    // The next event's delay counts from the release, and the arrow disappears.
    timer = now;
    arrow.reset();
}

void TutorialState::clear_texts(std::vector<TextElement>& texts, nanoseconds t) {
    // With fade_out at 1 s and fade 800 ms, a clear at 2 s removes the text (1.8 s < 2 s), while
    // one at 1.5 s keeps it; texts already fading keep their first fade_out.
    std::erase_if(texts, [t](const TextElement& e) { return e.fade_out && *e.fade_out + kFade < t; });
    for (TextElement& e : texts) {
        if (!e.fade_out)
            e.fade_out = t;
    }
}

}  // namespace gf::game
