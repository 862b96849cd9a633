/*
 * Stores a value together with the callbacks told of each assignment. set() replaces the value
 * first, then walks a copy of the observer list in registration order, checking before each call
 * that the entry is still registered and its owner alive, and finally drops entries whose owner
 * has gone.
 */
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

// A property whose every assignment is announced to its observers with the new and the old
// value, equal or not. An observation ends with its owner. Main-thread use only.
template <class T>
class Observable {
 public:
  using Callback = std::function<void(const T& newValue, const T& oldValue)>;
  using ObservationId = unsigned long long;

  Observable() = default;
  explicit Observable(T initial) : value_(std::move(initial)) {}
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;

  const T& get() const { return value_; }
  operator const T&() const { return value_; }  // NOLINT(google-explicit-constructor)

  void set(T value) {
    T old = std::exchange(value_, std::move(value));
    // Callbacks may add or remove observers, which would invalidate iteration over the live list.
    // One added during the round is first told of the next assignment.
    auto snapshot = observers_;
    for (const auto& o : snapshot) {
      // Skips an observer that an earlier callback of this round removed.
      if (!isActive(o.id)) continue;
      std::shared_ptr<const void> alive;
      if (o.hasOwner) {
        // The strong reference keeps the owner alive until its callback returns.
        alive = o.owner.lock();
        if (!alive) continue;
      }
      (*o.callback)(value_, old);
    }
    prune();
  }
  Observable& operator=(T value) {
    set(std::move(value));
    return *this;
  }

  // With `initial`, the callback runs at once with the current value as both new and old.
  ObservationId observe(const std::shared_ptr<const void>& owner, Callback callback,
                        bool initial = false) {
    return add(owner, true, std::move(callback), initial);
  }
  ObservationId observe(Callback callback, bool initial = false) {
    return add(nullptr, false, std::move(callback), initial);
  }
  void removeObservation(ObservationId id) {
    std::erase_if(observers_, [id](const Entry& e) { return e.id == id; });
  }
  std::size_t observationCount() {
    prune();
    return observers_.size();
  }

 private:
  struct Entry {
    ObservationId id;
    // Needed because an empty weak pointer also reads as expired: without the flag, prune() would
    // drop ownerless observers.
    bool hasOwner;
    std::weak_ptr<const void> owner;
    std::shared_ptr<Callback> callback;
  };
  ObservationId add(const std::shared_ptr<const void>& owner, bool hasOwner, Callback callback,
                    bool initial) {
    Entry e{nextId_++, hasOwner, owner, std::make_shared<Callback>(std::move(callback))};
    observers_.push_back(e);
    // Called through the local copy, since the callback may change the list and move its elements.
    if (initial) (*e.callback)(value_, value_);
    return e.id;
  }
  bool isActive(ObservationId id) const {
    return std::any_of(observers_.begin(), observers_.end(),
                       [id](const Entry& e) { return e.id == id; });
  }
  void prune() {
    std::erase_if(observers_, [](const Entry& e) { return e.hasOwner && e.owner.expired(); });
  }

  // Value-initialised, so a default-constructed Observable<int> starts at 0.
  T value_{};
  std::vector<Entry> observers_;
  ObservationId nextId_ = 1;
};

}  // namespace platform
