#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

// The answer of a look whose result may decide a deletion, a drop, a repeat or a "published":
// found with its value, not there, or cannot tell (a read that failed, a look that stopped
// before its end, a call whose effect may still come) with why. Callers switch on `state()`;
// "cannot tell" becomes "not there" only where a caller says so by name
// (`valueOrEvenIfUnknown`, for what only shows and decides nothing).
template <class T>
class YQLookup {
 public:
  enum class State { Found, Absent, Unknown };

  // Nothing asked yet: cannot tell.
  YQLookup() : YQLookup(State::Unknown, std::nullopt, "not looked up") {}

  static YQLookup found(T value) { return YQLookup(State::Found, std::move(value), {}); }
  static YQLookup absent() { return YQLookup(State::Absent, std::nullopt, {}); }
  static YQLookup unknown(std::string why) {
    return YQLookup(State::Unknown, std::nullopt, std::move(why));
  }

  State state() const { return state_; }
  bool isFound() const { return state_ == State::Found; }
  bool isAbsent() const { return state_ == State::Absent; }
  bool isUnknown() const { return state_ == State::Unknown; }

  // Only when found.
  const T& value() const& {
    assert(value_);
    return *value_;
  }
  T& value() & {
    assert(value_);
    return *value_;
  }
  T&& value() && {
    assert(value_);
    return std::move(*value_);
  }
  // Why it cannot tell (empty otherwise).
  const std::string& why() const { return why_; }

  // The value when found, else `shown`, whether it is not there or cannot be told: only for what
  // is shown and decides nothing (a stored copy of a screen).
  T valueOrEvenIfUnknown(T shown) const { return value_ ? *value_ : std::move(shown); }

 private:
  YQLookup(State state, std::optional<T> value, std::string why)
      : state_(state), value_(std::move(value)), why_(std::move(why)) {}

  State state_;
  std::optional<T> value_;
  std::string why_;
};
