// One start-up result on its way: no answer yet, the loaded value, or the task's error text.
#pragma once

#include "base/result.h"

#include <string>
#include <utility>
#include <variant>

namespace gf::app {

template <typename T>
class LoadSlot {
  public:
    struct Pending {};
    struct Loaded {
        T value;
    };
    struct LoadError {
        std::string text;
    };

    bool pending() const { return std::holds_alternative<Pending>(slot_); }
    bool loaded() const { return std::holds_alternative<Loaded>(slot_); }
    const T* value() const {
        const auto* loaded = std::get_if<Loaded>(&slot_);
        return loaded != nullptr ? &loaded->value : nullptr;
    }
    T* value() {
        auto* loaded = std::get_if<Loaded>(&slot_);
        return loaded != nullptr ? &loaded->value : nullptr;
    }
    const std::string* error() const {
        const auto* failed = std::get_if<LoadError>(&slot_);
        return failed != nullptr ? &failed->text : nullptr;
    }

    // A task's answer replaces whatever the slot held.
    void fill(Result<T, std::string> answer) {
        if (answer) {
            slot_ = Loaded{std::move(answer).value()};
        } else {
            slot_ = LoadError{std::move(answer).error()};
        }
    }

    // The title screen's status text: "Loading...", "Loaded!" or the error.
    std::string display() const {
        if (pending())
            return "Loading...";
        if (loaded())
            return "Loaded!";
        return *error();
    }

  private:
    std::variant<Pending, Loaded, LoadError> slot_;
};

}  // namespace gf::app
