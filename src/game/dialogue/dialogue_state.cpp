/*
 * Keeps the dialogue queue and times the typing of shown lines. create copies every stored
 * dialogue into unqueued and queues "start". take_dialogues moves named dialogues into pending in
 * priority order, and advance pops the back of pending into taken as a ShownDialogue whose clock
 * starts at now plus the delay. layout derives from elapsed time alone which line is typing, how
 * many of its bytes show and how far the column scrolls; draw, message_boxes and typing_speaker
 * all read that result.
 */
#include "game/dialogue/dialogue_state.h"

#include "base/utf8.h"

#include <algorithm>

namespace gf::game {

namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

constexpr std::string_view kPlaceholder = "CHARACTER_NAME";
constexpr nanoseconds kPerByte = milliseconds(50);
constexpr nanoseconds kPause = milliseconds(500);

}  // namespace

// Copies the text between placeholders, so "Hi CHARACTER_NAME!" with name "cat" becomes "Hi cat!",
// and text with no placeholder comes back whole.
std::string replace_character_name(std::string_view text, std::string_view name) {
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = text.find(kPlaceholder); at != std::string_view::npos;
         at = text.find(kPlaceholder, from)) {
        out.append(text.substr(from, at - from));
        out.append(name);
        from = at + kPlaceholder.size();
    }
    out.append(text.substr(from));
    return out;
}

DialogueState DialogueState::create(world::DialogueStore store) {
    DialogueState state;
    state.store = std::move(store.store);
    // Removal from unqueued is what marks an id as queued, so a second take of the same id finds
    // nothing.
    state.unqueued = state.store;
    state.take_dialogues("start");
    return state;
}

void DialogueState::take_dialogues(std::span<const std::string> ids) {
    for (const std::string& id : ids) {
        auto found = unqueued.find(id);
        if (found == unqueued.end())
            continue;
        pending.push_back(std::move(found->second));
        unqueued.erase(found);
    }
    // The sort is ascending and stable, so advance, which takes from the back, gets the highest
    // priority and, among equals, the one queued latest.
    std::stable_sort(pending.begin(), pending.end(), [](const world::Dialogue& a, const world::Dialogue& b) {
        return a.priority < b.priority;
    });
}

void DialogueState::take_dialogues(std::string_view id) {
    const std::string one(id);
    take_dialogues(std::span<const std::string>(&one, 1));
}

std::optional<ShownDialogue> DialogueState::advance(ui::TextSystem& text, std::string_view character_name,
                                                    nanoseconds delay, ui::Instant now) {
    if (pending.empty())
        return std::nullopt;
    taken.push_back(std::move(pending.back()));
    pending.pop_back();
    ShownDialogue shown{.shown_since = now + delay};
    for (const world::DialogueMessage& message : taken.back().messages) {
        push_message(shown, message, character_name, text);
    }
    return shown;
}

void DialogueState::push_message(ShownDialogue& shown, const world::DialogueMessage& message,
                                 std::string_view character_name, ui::TextSystem& text) {
    // The stored text decides the height, so a long name never changes the column's rhythm.
    float height = text.measure(message.content, kLineFont, kLineTextSize,
                                ui::LineHeight::relative(kLineHeightFactor), kLineWrapWidth)
                       .height;
    shown.messages.push_back(
        {replace_character_name(message.content, character_name), height, message.author});
}

void DialogueState::add_message(std::optional<ShownDialogue>& place, const world::DialogueMessage& message,
                                std::string_view character_name, ui::TextSystem& text, ui::Instant now) {
    if (!place)
        place = ShownDialogue{.shown_since = now};
    push_message(*place, message, character_name, text);
}

DialogueLayout DialogueState::layout(const ShownDialogue& shown, float height, ui::Instant now) {
    // Before shown_since the time clamps to zero, so the first line is in its slot with nothing
    // typed.
    const nanoseconds t = std::max<nanoseconds>(now - shown.shown_since, nanoseconds(0));
    const float s = height / 1080;
    nanoseconds slot_start(0);
    float before = 0;  // strides of the lines above the typing one
    for (std::size_t i = 0; i < shown.messages.size(); ++i) {
        const ShownMessage& line = shown.messages[i];
        const std::size_t n = line.content.size();
        const nanoseconds typing = kPerByte * static_cast<std::int64_t>(n);
        // Each slot is typing + pause long, and the first line whose slot has not ended is the
        // typing one.
        if (t < slot_start + typing + kPause) {
            const nanoseconds u = t - slot_start;
            // The first 10 ticks (the 500 ms pause) show nothing, so the pause comes before the
            // typing. For a 20-byte line, 800 ms into the slot shows 16 − 10 = 6 bytes, and the
            // full 20 show only at 1500 ms.
            const std::int64_t ticks = u / kPerByte - 10;
            const std::size_t shown_bytes =
                std::min<std::size_t>(static_cast<std::size_t>(std::max<std::int64_t>(ticks, 0)), n);
            // An empty line has nothing to type: it counts as typed from the start of its slot.
            const float progress = n == 0 ? 1.0f
                                          : static_cast<float>(static_cast<double>(u.count()) /
                                                               static_cast<double>(typing.count()));
            // This keeps the sliding-in line's bottom 100 above the viewport's bottom once the
            // column outgrows the screen.
            const float scroll =
                200 * s + before + line_stride(line.height, height) * slide_in(progress) - height + 100;
            return DialogueLayout{.typing_index = i,
                                  .visible_length = utf8_floor(line.content, shown_bytes),
                                  .progress = progress,
                                  .scroll = std::max(scroll, 0.0f),
                                  .typing_author = line.author};
        }
        slot_start += typing + kPause;
        before += line_stride(line.height, height);
    }
    // With every line typed, the last line's stride ends 200 × s above the viewport's bottom.
    return DialogueLayout{.scroll = std::max(2 * 200 * s + before - height, 0.0f)};
}

std::optional<DialogueCharacter> DialogueState::typing_speaker(const ShownDialogue* shown,
                                                               TypingMemory& memory, ui::Instant now) {
    if (shown == nullptr)
        return std::nullopt;
    // The visible length does not depend on height, so a fixed 1080 is enough.
    DialogueLayout at = layout(*shown, 1080, now);
    // Only byte counts are compared. The memory is overwritten before returning, so the next call
    // compares with this frame.
    const bool grew = at.visible_length > memory.visible_length;
    memory = {at.typing_index, at.visible_length};
    if (!grew)
        return std::nullopt;
    return at.typing_author;
}

}  // namespace gf::game
