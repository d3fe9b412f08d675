// Tasks: what `update` asks the runner to do after a message. A task is a list of actions (none, one or
// a batch) whose results come back to the main thread as messages:
//
//   return Task<Message>::perform([world = copy] { return Message{WorldLoaded{parse(world)}}; });
//   return Task<Message>::blocking([path] { return Message{SaveFinished{write(path)}}; });   // file work
//   return Task<Message>::batch(std::move(first), std::move(second));
//   return Task<Message>::exit();
//
// Work runs on the task runtime's workers (or its blocking pool for file work) and never touches the
// application's state: it gets copies and answers with a message. Window actions run on the main thread.
#pragma once

#include "platform/window/window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace gf::ui {

enum class Pool : std::uint8_t {
    Workers,   // one thread per processor
    Blocking,  // file work and other waiting, threads started on demand
};

using WindowId = std::uint32_t;

template <typename M>
class Task {
  public:
    // Work done off the main thread; its answer, when it gives one, becomes a message.
    struct Work {
        std::function<std::optional<M>()> run;
        Pool pool = Pool::Workers;
    };
    // A message handed straight back to update, after the current one.
    struct Done {
        M message;
    };
    struct Exit {};
    // Asks for the window's identifier (nothing when there is no window) and continues with the task
    // the function returns.
    struct LatestWindow {
        std::function<Task(std::optional<WindowId>)> then;
    };
    struct SetWindowMode {
        WindowId window = 0;
        window::WindowMode mode = window::WindowMode::Windowed;
    };
    using Action = std::variant<Work, Done, Exit, LatestWindow, SetWindowMode>;

    Task() = default;

    static Task none() { return {}; }
    static Task done(M message) { return Task(Done{std::move(message)}); }
    template <typename F>
    static Task perform(F&& work) {
        return Task(Work{wrap(std::forward<F>(work)), Pool::Workers});
    }
    template <typename F>
    static Task blocking(F&& work) {
        return Task(Work{wrap(std::forward<F>(work)), Pool::Blocking});
    }
    static Task exit() { return Task(Exit{}); }
    static Task latest_window(std::function<Task(std::optional<WindowId>)> then) {
        return Task(LatestWindow{std::move(then)});
    }
    static Task set_window_mode(WindowId window, window::WindowMode mode) {
        return Task(SetWindowMode{window, mode});
    }

    static Task batch(std::vector<Task> tasks) {
        Task all;
        for (Task& task : tasks) {
            for (Action& action : task.actions_)
                all.actions_.push_back(std::move(action));
        }
        return all;
    }
    template <typename... T>
    static Task batch(Task first, T&&... rest) {
        std::vector<Task> tasks;
        tasks.push_back(std::move(first));
        (tasks.push_back(std::forward<T>(rest)), ...);
        return batch(std::move(tasks));
    }

    // The same task answering in another message type (a sub-state's task lifted into the application's).
    template <typename F>
    auto map(F f) && -> Task<std::invoke_result_t<F, M>> {
        using N = std::invoke_result_t<F, M>;
        return std::move(*this).template map_with<N>(std::make_shared<std::function<N(M)>>(std::move(f)));
    }

    // `map` with the function already shared; one instantiation however deep window tasks nest.
    template <typename N>
    Task<N> map_with(std::shared_ptr<std::function<N(M)>> shared) && {
        Task<N> mapped;
        for (Action& action : actions_) {
            std::visit(
                [&](auto& a) {
                    using A = std::decay_t<decltype(a)>;
                    if constexpr (std::is_same_v<A, Work>) {
                        mapped.push(
                            typename Task<N>::Work{[run = std::move(a.run), shared]() -> std::optional<N> {
                                                       if (auto m = run())
                                                           return (*shared)(std::move(*m));
                                                       return std::nullopt;
                                                   },
                                                   a.pool});
                    } else if constexpr (std::is_same_v<A, Done>) {
                        mapped.push(typename Task<N>::Done{(*shared)(std::move(a.message))});
                    } else if constexpr (std::is_same_v<A, Exit>) {
                        mapped.push(typename Task<N>::Exit{});
                    } else if constexpr (std::is_same_v<A, LatestWindow>) {
                        mapped.push(typename Task<N>::LatestWindow{
                            [then = std::move(a.then), shared](std::optional<WindowId> id) {
                                return then(id).template map_with<N>(shared);
                            }});
                    } else {
                        mapped.push(typename Task<N>::SetWindowMode{a.window, a.mode});
                    }
                },
                action);
        }
        return mapped;
    }

    bool empty() const { return actions_.empty(); }
    std::vector<Action>& actions() { return actions_; }
    const std::vector<Action>& actions() const { return actions_; }
    void push(Action action) { actions_.push_back(std::move(action)); }

  private:
    explicit Task(Action action) { actions_.push_back(std::move(action)); }

    template <typename F>
    static std::function<std::optional<M>()> wrap(F&& work) {
        using R = std::invoke_result_t<F>;
        if constexpr (std::is_same_v<R, std::optional<M>>) {
            return std::function<std::optional<M>()>(std::forward<F>(work));
        } else {
            return [w = std::forward<F>(work)]() mutable -> std::optional<M> { return M(w()); };
        }
    }

    std::vector<Action> actions_;
};

}  // namespace gf::ui
