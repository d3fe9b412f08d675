// Result: a value or an error, the way every fallible call in Glimmerfen reports its outcome.
//
//   gf::Result<Texture, std::string> load(...);
//   auto texture = load(...);
//   if (!texture) return gf::Err(texture.error());
//   use(*texture);
//
// `Err(e)` builds the error side so that a function can `return gf::Err("...")` without naming its
// result type. `GF_TRY(name, expr)` unwraps a result into `name` or returns its error from the
// enclosing function. There are no exceptions on this path: asking a result for the side it does not
// hold is a programming fault and stops the program.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <utility>
#include <variant>

namespace gf {

template <typename E>
struct Err {
    E error;
    explicit Err(E e) : error(std::move(e)) {}
};
template <typename E>
Err(E) -> Err<E>;

// The value side for functions that succeed with nothing to return.
struct Ok {
    friend bool operator==(Ok, Ok) = default;
};

namespace detail {
[[noreturn]] inline void result_fault(const char* what) {
    std::fputs(what, stderr);
    std::fputc('\n', stderr);
    std::abort();
}
}  // namespace detail

template <typename T, typename E>
class [[nodiscard]] Result {
    static_assert(!std::is_same_v<T, E>, "a result needs distinct value and error types");

  public:
    using value_type = T;
    using error_type = E;

    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    template <typename U>
    requires std::is_constructible_v<E, U> Result(Err<U> err)
        : state_(std::in_place_index<1>, E(std::move(err.error))) {}

    bool has_value() const { return state_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() & {
        check_value();
        return *std::get_if<0>(&state_);
    }
    const T& value() const& {
        check_value();
        return *std::get_if<0>(&state_);
    }
    T&& value() && {
        check_value();
        return std::move(*std::get_if<0>(&state_));
    }
    E& error() & {
        check_error();
        return *std::get_if<1>(&state_);
    }
    const E& error() const& {
        check_error();
        return *std::get_if<1>(&state_);
    }
    E&& error() && {
        check_error();
        return std::move(*std::get_if<1>(&state_));
    }

    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    template <typename U>
    T value_or(U&& fallback) const& {
        return has_value() ? *std::get_if<0>(&state_) : static_cast<T>(std::forward<U>(fallback));
    }

    // Turns the error into another type, keeping a value as it is.
    template <typename F>
    auto map_error(F&& f) && -> Result<T, std::invoke_result_t<F, E&&>> {
        if (has_value())
            return std::move(*std::get_if<0>(&state_));
        return Err(std::forward<F>(f)(std::move(*std::get_if<1>(&state_))));
    }

    friend bool operator==(const Result&, const Result&) = default;

  private:
    void check_value() const {
        if (!has_value())
            detail::result_fault("Result: value asked of an error");
    }
    void check_error() const {
        if (has_value())
            detail::result_fault("Result: error asked of a value");
    }

    std::variant<T, E> state_;
};

}  // namespace gf

#define GF_CONCAT_INNER(a, b) a##b
#define GF_CONCAT(a, b) GF_CONCAT_INNER(a, b)

// Unwraps `expr` into `auto name`, or returns its error (as gf::Err) from the enclosing function.
#define GF_TRY(name, expr) GF_TRY_IMPL(name, expr, GF_CONCAT(gf_try_, __LINE__))
#define GF_TRY_IMPL(name, expr, tmp)              \
    auto tmp = (expr);                            \
    if (!tmp.has_value())                         \
        return ::gf::Err(std::move(tmp).error()); \
    auto name = std::move(tmp).value()

// Returns the error of `expr` from the enclosing function; a value is dropped.
#define GF_CHECK(expr) GF_CHECK_IMPL(expr, GF_CONCAT(gf_check_, __LINE__))
#define GF_CHECK_IMPL(expr, tmp)             \
    if (auto tmp = (expr); !tmp.has_value()) \
    return ::gf::Err(std::move(tmp).error())
