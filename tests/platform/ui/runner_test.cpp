// The message-driven frame without a window: messages in order, tasks answering as messages (one, a
// batch, in any order), frames and uncaptured keys through the subscriptions, window tasks and exit,
// which frames are wanted, and how soon the loop draws again a frame the display could not show.
#include "platform/ui/runner.h"
#include "platform/ui/application.h"
#include "platform/ui/widgets/canvas.h"
#include "platform/ui/widgets/container.h"
#include "platform/ui/widgets/flex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace gf::ui {
namespace {

using namespace std::chrono_literals;

struct Tick {
    Instant now;
};
struct Say {
    std::string word;
};
struct Load {
    int task_count = 1;
    Pool pool = Pool::Workers;
};
struct Loaded {
    int value = 0;
};
struct Chain {};
struct Quit {};
struct ToggleFullscreen {};
struct Typed {
    std::string text;
};
using Message = std::variant<Tick, Say, Load, Loaded, Chain, Quit, ToggleFullscreen, Typed>;

// Captures Enter, the way a naming prompt keeps it from the global keys.
struct Prompt : CanvasProgram<Message, std::string> {
    ProgramAction<Message> update(std::string& buffer, const Event& event, const Rect&,
                                  Cursor) const override {
        const auto* key = std::get_if<KeyboardEvent>(&event);
        const auto* pressed = key != nullptr ? std::get_if<keyboard::KeyPressed>(key) : nullptr;
        if (pressed == nullptr)
            return {};
        if (pressed->key == NamedKey::Enter)
            return ProgramAction<Message>::capture(Message{Typed{buffer}});
        buffer += pressed->text;
        return {};
    }
    void draw(const std::string&, Frame&, const Rect&, Cursor) const override {}
};

struct Log {
    std::vector<std::string> entries;
    std::vector<Instant> ticks;
};

struct TestApp {
    using Message = ui::Message;
    std::shared_ptr<Log> log = std::make_shared<Log>();
    bool prompt = false;
    bool fullscreen = true;

    Task<Message> update(Message message) {
        return std::visit(
            [this](auto& m) -> Task<Message> {
                using T = std::decay_t<decltype(m)>;
                if constexpr (std::is_same_v<T, Tick>) {
                    log->ticks.push_back(m.now);
                    log->entries.push_back("tick");
                } else if constexpr (std::is_same_v<T, Say>) {
                    log->entries.push_back(m.word);
                } else if constexpr (std::is_same_v<T, Load>) {
                    std::vector<Task<Message>> tasks;
                    for (int i = 0; i < m.task_count; ++i) {
                        auto work = [i] { return Message{Loaded{i}}; };
                        tasks.push_back(m.pool == Pool::Workers ? Task<Message>::perform(work)
                                                                : Task<Message>::blocking(work));
                    }
                    return Task<Message>::batch(std::move(tasks));
                } else if constexpr (std::is_same_v<T, Loaded>) {
                    log->entries.push_back("loaded " + std::to_string(m.value));
                } else if constexpr (std::is_same_v<T, Chain>) {
                    log->entries.push_back("chain");
                    return Task<Message>::done(Say{"after chain"});
                } else if constexpr (std::is_same_v<T, Quit>) {
                    return Task<Message>::exit();
                } else if constexpr (std::is_same_v<T, ToggleFullscreen>) {
                    fullscreen = !fullscreen;
                    bool now_fullscreen = fullscreen;
                    return Task<Message>::latest_window([now_fullscreen](std::optional<WindowId> id) {
                        if (!id)
                            return Task<Message>::none();
                        return Task<Message>::set_window_mode(
                            *id, now_fullscreen ? window::WindowMode::BorderlessFullscreen
                                                : window::WindowMode::Windowed);
                    });
                } else if constexpr (std::is_same_v<T, Typed>) {
                    log->entries.push_back("typed " + m.text);
                }
                return Task<Message>::none();
            },
            message);
    }

    Element<Message> view() const {
        if (prompt)
            return widget::Canvas<Message, Prompt>(Prompt{});
        return widget::Space<Message>(Length::fill(), Length::fill());
    }

    static std::optional<Message> key_to_message(NamedKey key, Modifiers) {
        switch (key) {
            case NamedKey::Escape:
                return Message{Quit{}};
            case NamedKey::F11:
                return Message{ToggleFullscreen{}};
            case NamedKey::Enter:
                return Message{Say{"enter reached the keys"}};
            default:
                return std::nullopt;
        }
    }

    Subscription<Message> subscription() const {
        return Subscription<Message>::batch(
            Subscription<Message>::frames([](Instant now) { return Message{Tick{now}}; }),
            Subscription<Message>::key_presses(key_to_message));
    }
};

Event key(NamedKey k, std::string text = {}) {
    return KeyboardEvent{keyboard::KeyPressed{k, {}, std::move(text)}};
}

class RunnerTest : public ::testing::Test {
  protected:
    ManualRuntime runtime;
    ManualClock clock{Instant{} + 100s};
    TextSystem text;
    Runner<TestApp> runner{TestApp{}, runtime, clock, text};
    DrawList list;
    std::vector<std::string>& log() { return runner.app().log->entries; }
};

TEST_F(RunnerTest, AppliesMessagesInOrderWithHandedBackMessagesFirst) {
    runner.dispatch(Say{"one"});
    runner.dispatch(Chain{});
    runner.dispatch(Say{"two"});
    EXPECT_EQ(log(), (std::vector<std::string>{"one", "chain", "after chain", "two"}));
}

TEST_F(RunnerTest, TaskAnswersArriveAsMessagesOnlyWhenDrained) {
    runner.dispatch(Load{1, Pool::Blocking});
    ASSERT_EQ(runtime.pending(), 1u);
    EXPECT_EQ(runtime.pool_of(0), Pool::Blocking);
    runner.drain();
    EXPECT_TRUE(log().empty()) << "nothing answered yet";
    runtime.run_all();
    EXPECT_TRUE(log().empty()) << "answers wait for the main thread";
    runner.drain();
    EXPECT_EQ(log(), (std::vector<std::string>{"loaded 0"}));
}

TEST_F(RunnerTest, BatchedTasksAnswerInTheOrderTheyFinish) {
    runner.dispatch(Load{4});
    ASSERT_EQ(runtime.pending(), 4u);
    EXPECT_EQ(runtime.pool_of(0), Pool::Workers);
    runtime.run(2);  // Loaded 2
    runtime.run(0);  // Loaded 0
    runner.drain();
    runtime.run(1);  // Loaded 3
    runtime.run(0);  // Loaded 1
    runner.drain();
    EXPECT_EQ(log(), (std::vector<std::string>{"loaded 2", "loaded 0", "loaded 3", "loaded 1"}));
}

TEST_F(RunnerTest, EveryRedrawIsATickWithTheFramesInstant) {
    runner.redraw(list);
    clock.advance(16ms);
    runner.redraw(list);
    const auto& ticks = runner.app().log->ticks;
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_EQ(ticks[0], Instant{} + 100s);
    EXPECT_EQ(ticks[1], Instant{} + 100s + 16ms);
}

TEST_F(RunnerTest, UncapturedKeysReachTheKeySubscription) {
    runner.handle_event(key(NamedKey::Enter));
    runner.handle_event(key(NamedKey::Character, "a"));
    runner.handle_event(KeyboardEvent{keyboard::KeyReleased{NamedKey::Enter, {}}});
    EXPECT_EQ(log(), (std::vector<std::string>{"enter reached the keys"}));
}

TEST_F(RunnerTest, KeysCapturedByAWidgetNeverReachTheSubscription) {
    runner.app().prompt = true;
    runner.handle_event(key(NamedKey::Character, "h"));
    runner.handle_event(key(NamedKey::Character, "i"));
    runner.handle_event(key(NamedKey::Enter));
    EXPECT_EQ(log(), (std::vector<std::string>{"typed hi"}));
}

TEST_F(RunnerTest, TheProgramsStateOutlivesRebuiltViews) {
    runner.app().prompt = true;
    runner.handle_event(key(NamedKey::Character, "a"));
    runner.redraw(list);  // a tick: update, and the view is built anew
    runner.handle_event(key(NamedKey::Character, "b"));
    runner.handle_event(key(NamedKey::Enter));
    EXPECT_EQ(log().back(), "typed ab");
}

TEST_F(RunnerTest, ExitTaskEndsTheLoop) {
    EXPECT_FALSE(runner.exit_requested());
    runner.handle_event(key(NamedKey::Escape));
    EXPECT_TRUE(runner.exit_requested());
}

TEST_F(RunnerTest, ClosingTheWindowEndsTheLoop) {
    runner.handle_event(WindowEvent{window_event::CloseRequested{}});
    EXPECT_TRUE(runner.exit_requested());
}

TEST_F(RunnerTest, WindowModeTaskActsOnTheAttachedWindowAndDoesNothingWithout) {
    runner.handle_event(key(NamedKey::F11));  // the flag is now windowed
    EXPECT_TRUE(runner.unapplied_window_modes().empty()) << "no window: the task does nothing";

    std::vector<std::pair<WindowId, window::WindowMode>> applied;
    runner.attach_window(7, [&](WindowId id, window::WindowMode mode) { applied.emplace_back(id, mode); });
    runner.handle_event(key(NamedKey::F11));
    runner.handle_event(key(NamedKey::F11));
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0], std::make_pair(WindowId{7}, window::WindowMode::BorderlessFullscreen));
    EXPECT_EQ(applied[1], std::make_pair(WindowId{7}, window::WindowMode::Windowed));
}

// The frame is drawn at the surface's size when the window gives one, not at the logical size times
// the scale: a window of 1 by 8193 has a surface cut to 8192 rows, and the list's targets must match it.
TEST_F(RunnerTest, TheFrameTakesTheSurfacesSizeWhenGiven) {
    struct Case {
        Size logical;
        float scale;
        std::optional<window::PixelSize> frame;
        std::uint32_t width, height;
    };
    const Case cases[] = {
        {{1920, 1080}, 1.0f, std::nullopt, 1920, 1080},
        {{960, 540}, 2.0f, std::nullopt, 1920, 1080},
        {{1, 8193}, 8192.0f / 8193.0f, window::PixelSize{1, 8192}, 1, 8192},
        {{8193, 1}, 8192.0f / 8193.0f, window::PixelSize{8192, 1}, 8192, 1},
        // Rounding the scaled size would give 1001 columns; the surface has 1000.
        {{1000, 1000}, 1.0006f, window::PixelSize{1000, 1000}, 1000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.logical.width) + "x" + std::to_string(c.logical.height));
        runner.resize(c.logical, c.scale, c.frame);
        runner.draw(list, clock.now());
        EXPECT_EQ(list.viewport().physical_width, c.width);
        EXPECT_EQ(list.viewport().physical_height, c.height);
        EXPECT_FLOAT_EQ(list.viewport().scale_factor, c.scale);
    }
}

TEST_F(RunnerTest, MappedTaskAnswersInTheOuterMessageType) {
    auto inner = Task<int>::batch(Task<int>::perform([] { return 5; }), Task<int>::done(6));
    Task<Message> outer = std::move(inner).map([](int v) { return Message{Loaded{v}}; });
    runner.start(std::move(outer));
    EXPECT_EQ(log(), (std::vector<std::string>{"loaded 6"}));
    runtime.run_all();
    runner.drain();
    EXPECT_EQ(log(), (std::vector<std::string>{"loaded 6", "loaded 5"}));
}

// The real runtime: work on other threads, answers through the queue, the main thread woken.
// A program loads while its window opens: the boot task's work starts before the runner exists, its
// answers wait for the runner made with their queue, and what is not work is left for the runner.
TEST(StartWorkTest, EarlyAnswersWaitForTheRunnerAndTheRestIsLeftToIt) {
    ManualRuntime runtime;
    ManualClock clock{Instant{} + 100s};
    TextSystem text;
    auto answers = std::make_shared<MessageQueue<Message>>();
    Task<Message> rest =
        start_work(Task<Message>::batch(Task<Message>::perform([] { return Message{Loaded{7}}; }),
                                        Task<Message>::done(Say{"booted"}),
                                        Task<Message>::blocking([] { return Message{Loaded{8}}; })),
                   runtime, answers);
    ASSERT_EQ(runtime.pending(), 2u);
    EXPECT_EQ(runtime.pool_of(1), Pool::Blocking);
    EXPECT_EQ(rest.actions().size(), 1u);
    EXPECT_EQ(runtime.run_all(), 2u);  // both finish before there is a runner

    Runner<TestApp> runner(TestApp{}, runtime, clock, text, {}, answers);
    runner.start(std::move(rest));
    EXPECT_EQ(runner.app().log->entries, (std::vector<std::string>{"booted"}));
    runner.drain();
    EXPECT_EQ(runner.app().log->entries, (std::vector<std::string>{"booted", "loaded 7", "loaded 8"}));
    EXPECT_EQ(runtime.pending(), 0u);
}

TEST(ThreadRuntimeTest, AnswersComeBackFromWorkersAndTheBlockingPool) {
    ThreadRuntime runtime(2);
    EXPECT_EQ(runtime.worker_count(), 2u);
    ManualClock clock;
    TextSystem text;
    std::mutex mutex;
    std::condition_variable woken;
    int wakes = 0;
    Runner<TestApp> runner(TestApp{}, runtime, clock, text, [&] {
        std::lock_guard lock(mutex);
        ++wakes;
        woken.notify_all();
    });
    runner.dispatch(Load{3, Pool::Workers});
    runner.dispatch(Load{2, Pool::Blocking});
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(woken.wait_for(lock, 10s, [&] { return wakes == 5; }));
    }
    runner.drain();
    auto entries = runner.app().log->entries;
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries,
              (std::vector<std::string>{"loaded 0", "loaded 0", "loaded 1", "loaded 1", "loaded 2"}));
}

// An application whose view stands still unless told it moves.
struct StillApp : TestApp {
    bool moving = false;
    bool animating() const { return moving; }
};

class StillRunnerTest : public ::testing::Test {
  protected:
    ManualRuntime runtime;
    ManualClock clock{Instant{} + 100s};
    TextSystem text;
    Runner<StillApp> runner{StillApp{}, runtime, clock, text};
    DrawList list;
};

// A still screen: after its frame (whose own tick changes nothing anyone asked for) no frame is wanted
// until an event, a message, a task's answer or a new size comes; each of those wants exactly one.
TEST_F(StillRunnerTest, AStillViewWantsAFrameOnlyAfterSomethingHappens) {
    EXPECT_TRUE(runner.frame_wanted()) << "the first frame";
    runner.redraw(list);
    EXPECT_FALSE(runner.frame_wanted());

    struct Case {
        const char* what;
        std::function<void()> happen;
    };
    const std::vector<Case> cases = {
        {"pointer moved",
         [&] {
             runner.handle_event(MouseEvent{mouse::CursorMoved{{10, 20}}});
         }},
        {"key pressed", [&] { runner.handle_event(key(NamedKey::Character, "a")); }},
        {"message", [&] { runner.dispatch(Say{"hello"}); }},
        {"task answered",
         [&] {
             runner.dispatch(Load{1});
             runner.redraw(list);
             runtime.run_all();
             runner.drain();
         }},
        {"resized",
         [&] {
             runner.resize({800, 600}, 1.0f);
         }},
        // The surface cut to the GPU's largest texture: the same layout, another frame.
        {"surface resized",
         [&] {
             runner.resize({800, 600}, 1.0f, window::PixelSize{800, 512});
         }},
        // Uncovered or shown again with no compositor to keep its picture: the screen is wrong.
        {"picture lost", [&] { runner.handle_event(WindowEvent{window_event::Exposed{}}); }},
        // The last frame drawn never reached the screen (its surface timed out or was outdated).
        {"frame not shown", [&] { runner.frame_missed(); }},
    };
    for (const Case& c : cases) {
        c.happen();
        EXPECT_TRUE(runner.frame_wanted()) << c.what;
        runner.redraw(list);
        EXPECT_FALSE(runner.frame_wanted()) << c.what;
        runner.drain();
        EXPECT_FALSE(runner.frame_wanted()) << c.what << ": nothing left to answer";
    }
    runner.resize({800, 600}, 1.0f, window::PixelSize{800, 512});
    EXPECT_FALSE(runner.frame_wanted()) << "the same size is no change";
}

// A frame the display keeps failing to show is drawn again, but never sooner than 16 ms after the last
// and, after a few misses, only as often as an idle loop looks at the window: a failing surface must not
// turn a still screen into a loop that takes a core.
TEST(RetryWaitTest, AFrameNotShownIsDrawnAgainSoonAndThenLessOften) {
    using std::chrono::milliseconds;
    EXPECT_EQ(retry_wait(1), milliseconds(16));
    for (int misses = 1; misses < 1000; ++misses) {
        SCOPED_TRACE(misses);
        EXPECT_GE(retry_wait(misses + 1), retry_wait(misses));
        EXPECT_GE(retry_wait(misses), milliseconds(16));
        EXPECT_LE(retry_wait(misses), kIdleWait);
    }
    EXPECT_EQ(retry_wait(10), kIdleWait);
}

// A window off the screen (hidden, or minimised and so unmapped on X11) wants no frame, whatever
// happens and even while its view moves by itself; its messages and tasks' answers are still applied.
// Shown again it wants a frame at once, with nothing else happening: its picture is gone.
TEST_F(StillRunnerTest, AHiddenWindowWantsNoFrameUntilItIsShownAgain) {
    struct Case {
        const char* what;
        std::function<void()> happen;
    };
    const std::vector<Case> cases = {
        {"nothing", [] {}},
        {"view moving", [&] { runner.app().moving = true; }},
        {"pointer moved",
         [&] {
             runner.handle_event(MouseEvent{mouse::CursorMoved{{10, 20}}});
         }},
        {"message", [&] { runner.dispatch(Say{"hidden"}); }},
        {"task answered",
         [&] {
             runner.dispatch(Load{1});
             runtime.run_all();
             runner.drain();
         }},
        {"resized",
         [&] {
             runner.resize({640, 480}, 1.0f);
         }},
        {"picture lost", [&] { runner.handle_event(WindowEvent{window_event::Exposed{}}); }},
        {"frame not shown", [&] { runner.frame_missed(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runner.app().moving = false;
        runner.redraw(list);
        ASSERT_FALSE(runner.frame_wanted());
        runner.set_hidden(true);
        EXPECT_TRUE(runner.hidden());
        c.happen();
        EXPECT_FALSE(runner.frame_wanted());
        runner.set_hidden(true);
        EXPECT_FALSE(runner.frame_wanted()) << "still hidden";
        runner.set_hidden(false);
        EXPECT_TRUE(runner.frame_wanted()) << "shown again";
        runner.redraw(list);
    }
    const auto& entries = runner.app().log->entries;
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "hidden"), 1) << "the message was applied";
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "loaded 0"), 1) << "the answer was applied";
}

// While the window is off the screen a moving view's time still goes on: each time the hidden loop
// wakes, the frame subscriptions hear of that instant (a walk completes, and is saved, unseen), and
// still no frame is wanted. A still view has nothing to advance.
TEST_F(StillRunnerTest, AHiddenWindowMovesAMovingViewsTimeOnWithoutDrawing) {
    runner.redraw(list);
    runner.set_hidden(true);
    const std::size_t ticks = runner.app().log->ticks.size();

    runner.app().moving = true;
    for (int wake = 1; wake <= 3; ++wake) {
        clock.advance(1s);
        runner.advance_unseen();
        ASSERT_EQ(runner.app().log->ticks.size(), ticks + wake);
        EXPECT_EQ(runner.app().log->ticks.back(), clock.now());
        EXPECT_FALSE(runner.frame_wanted());
    }

    runner.app().moving = false;
    clock.advance(1s);
    runner.advance_unseen();
    EXPECT_EQ(runner.app().log->ticks.size(), ticks + 3) << "a still view heard of the time";
}

// An application that asks to hear of the loop's end.
struct QuittingApp : TestApp {
    std::shared_ptr<int> heard = std::make_shared<int>(0);
    void quitting() { ++*heard; }
};

TEST(RunnerQuitTest, AnApplicationThatListensHearsTheLoopEndOthersNeedNothing) {
    ManualRuntime runtime;
    ManualClock clock;
    TextSystem text;
    Runner<QuittingApp> listening(QuittingApp{}, runtime, clock, text);
    listening.quitting();
    EXPECT_EQ(*listening.app().heard, 1);
    Runner<TestApp> silent(TestApp{}, runtime, clock, text);
    silent.quitting();  // no such function: nothing to call
}

// Holds a job on its thread until released; once released the job goes on a while more (200 ms) and
// notes whether `finish` had returned meanwhile, which a `finish` that waited for it cannot have. A
// `finish` that returns under it ends that while at once, so the note never depends on how soon the
// quitting thread got to run.
struct HeldJob {
    std::atomic<bool> started{false};
    std::atomic<bool> released{false};
    std::atomic<bool> ended{false};
    std::atomic<bool> finish_returned_first{false};

    std::function<void()> job(const std::atomic<bool>& finish_returned) {
        return [this, &finish_returned] {
            started = true;
            while (!released)
                std::this_thread::yield();
            const auto until = std::chrono::steady_clock::now() + 200ms;
            while (!finish_returned && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(1ms);
            finish_returned_first = finish_returned.load();
            ended = true;
        };
    }
};

bool wait_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// A quit lets every job asked for before it run to its end: those running, and those still queued
// behind them (a save spawned in the frame before the quit, whose thread had not yet taken it). A job
// spawned once the quit has begun never runs. Each pool is tried alone: its only thread is held busy,
// so its second job is certainly still queued when `finish` begins, while the other pool's thread has
// run a quick job and stands idle, so waiting for the other pool takes no time and covers nothing of
// this one.
TEST(ThreadRuntimeTest, FinishRunsEveryJobSpawnedBeforeItAndNothingSpawnedAfter) {
    for (Pool pool : {Pool::Workers, Pool::Blocking}) {
        SCOPED_TRACE(pool == Pool::Workers ? "workers" : "blocking pool");
        const Pool other = pool == Pool::Workers ? Pool::Blocking : Pool::Workers;
        std::atomic<bool> finish_returned{false};
        HeldJob held;
        std::atomic<bool> other_ran{false};
        std::atomic<bool> queued_ran{false};
        std::atomic<bool> spawned_after_ran{false};
        {
            ThreadRuntime runtime(1, 1);
            runtime.spawn(other, [&] { other_ran = true; });
            runtime.spawn(pool, held.job(finish_returned));
            ASSERT_TRUE(wait_until([&] { return other_ran && held.started; }));
            runtime.spawn(pool, [&] { queued_ran = true; });

            std::thread quitting([&] {
                runtime.finish();
                finish_returned = true;
            });
            ASSERT_TRUE(wait_until([&] { return runtime.finishing(); }));
            runtime.spawn(Pool::Workers, [&] { spawned_after_ran = true; });
            runtime.spawn(Pool::Blocking, [&] { spawned_after_ran = true; });
            held.released = true;
            quitting.join();
            // Read as `finish` returns: the queued job runs only after the held one, so a `finish` that
            // left early returned before it.
            const bool queued_ran_before_finish_returned = queued_ran;

            EXPECT_TRUE(held.ended) << "finish returned before the running job ended";
            EXPECT_FALSE(held.finish_returned_first) << "finish did not wait for the running job";
            EXPECT_TRUE(queued_ran_before_finish_returned) << "finish returned before the queued job ran";
            // A `finish` that left early left its jobs running: they end before what they touch goes.
            ASSERT_TRUE(wait_until([&] { return held.ended && queued_ran; }));
        }
        EXPECT_FALSE(spawned_after_ran);
    }
}

// Through the runner, as the program quits: the answer of the work asked for before the quit is
// applied after `finish`, so a save the quit overtook still says how it went.
TEST(ThreadRuntimeTest, TheAnswerOfWorkAskedForBeforeTheQuitIsAppliedAfterFinish) {
    ThreadRuntime runtime(1, 1);
    ManualClock clock;
    TextSystem text;
    std::atomic<bool> finish_returned{false};
    HeldJob held;
    Runner<TestApp> runner(TestApp{}, runtime, clock, text);
    runtime.spawn(Pool::Blocking, held.job(finish_returned));
    ASSERT_TRUE(wait_until([&] { return held.started.load(); }));
    runner.dispatch(Load{1, Pool::Blocking});  // queued behind the held job
    held.released = true;
    runtime.finish();
    runner.drain();
    EXPECT_EQ(runner.app().log->entries, (std::vector<std::string>{"loaded 0"}));
}

TEST_F(StillRunnerTest, AMovingViewWantsEveryFrameAndApplicationsThatDoNotSayAlwaysMove) {
    runner.app().moving = true;
    for (int i = 0; i < 3; ++i) {
        runner.redraw(list);
        EXPECT_TRUE(runner.frame_wanted()) << i;
    }
    runner.app().moving = false;
    runner.redraw(list);
    EXPECT_FALSE(runner.frame_wanted());

    Runner<TestApp> unsaid{TestApp{}, runtime, clock, text};
    unsaid.redraw(list);
    EXPECT_TRUE(unsaid.frame_wanted());
}

}  // namespace
}  // namespace gf::ui
