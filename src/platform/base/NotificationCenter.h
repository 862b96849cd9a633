#pragma once

#include <any>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace platform {

struct Notification {
  std::string name;
  // The sender or a marker the observers compare against (a view's address, a text such as
  // "all"); empty when none was given.
  std::any object;
  nlohmann::json userInfo;

  // The object as text, when it is one.
  const std::string* objectText() const { return std::any_cast<std::string>(&object); }
  // The object as an address, when it is one.
  const void* objectPointer() const {
    auto* p = std::any_cast<const void*>(&object);
    return p ? *p : nullptr;
  }
};

// Broadcasts by name. Observers are called on the posting thread, in registration order.
class NotificationCenter {
 public:
  using ObserverId = unsigned long long;
  using Callback = std::function<void(const Notification&)>;

  static NotificationCenter& defaultCenter();

  // Observes until removed.
  ObserverId addObserver(const std::string& name, Callback callback);
  // Observes while `owner` lives; the observation ends with it. Its address also serves
  // removeObserversOf().
  ObserverId addObserver(const std::string& name, const std::shared_ptr<const void>& owner,
                         Callback callback);
  // Observes until removeObserversOf(owner) is called (screens remove theirs as they go).
  ObserverId addObserver(const std::string& name, const void* owner, Callback callback);

  void removeObserver(ObserverId id);
  void removeObserversOf(const void* owner);
  void removeObserversOf(const void* owner, const std::string& name);

  void post(const std::string& name, nlohmann::json userInfo = nullptr, std::any object = {});

  std::size_t observerCount(const std::string& name) const;
  // Tests: forget every observer.
  void removeAllObservers();

 private:
  struct Entry {
    ObserverId id;
    std::string name;
    const void* owner;
    bool hasWeakOwner;
    std::weak_ptr<const void> weakOwner;
    std::shared_ptr<Callback> callback;
  };
  ObserverId add(Entry entry);

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  ObserverId nextId_ = 1;
};

}  // namespace platform
