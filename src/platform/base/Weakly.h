#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace platform {

// A callback bound to its owner without keeping it alive: `weakly(this, &Screen::reload)` or
// `weakly(owner, [](Screen& self, int page) { ... })`. The callable gets the owner first; once
// the owner is gone the callback does nothing (and answers a default value when it has one).
template <class T, class F>
auto weakly(const std::shared_ptr<T>& owner, F callable) {
  return [weak = std::weak_ptr<T>(owner), callable = std::move(callable)](auto&&... args) {
    using Result = std::invoke_result_t<const F&, T&, decltype(args)...>;
    auto self = weak.lock();
    if constexpr (std::is_void_v<Result>) {
      if (self) std::invoke(callable, *self, std::forward<decltype(args)>(args)...);
    } else {
      return self ? std::invoke(callable, *self, std::forward<decltype(args)>(args)...) : Result{};
    }
  };
}

// The same from inside the owner (a class shared through std::enable_shared_from_this of
// itself or of a base, such as a view or a screen). Not in a constructor: nothing owns it yet.
template <class T, class F>
auto weakly(T* self, F callable) {
  return weakly(std::shared_ptr<T>(self->shared_from_this(), self), std::move(callable));
}

}  // namespace platform
