/*
 * Keeps one mutex-guarded list of observers and hands each posted notification to those registered
 * under its name. The addObserver overloads differ in the owner they record and share add(), which
 * assigns the id. post() collects the matches under the lock, then calls them with it released,
 * looking each entry up again first, so a callback may itself add, remove or post.
 */
#include "platform/base/NotificationCenter.h"

#include <algorithm>

namespace platform {

NotificationCenter& NotificationCenter::defaultCenter() {
  // Never deleted, so observers can still be removed while other statics are destroyed at exit.
  static auto* center = new NotificationCenter();
  return *center;
}

NotificationCenter::ObserverId NotificationCenter::add(Entry entry) {
  std::lock_guard lock(mutex_);
  // Replaces the placeholder 0 from the overloads. Ids start at 1 and rise, so 0 matches no
  // observer.
  entry.id = nextId_++;
  entries_.push_back(std::move(entry));
  return entries_.back().id;
}

NotificationCenter::ObserverId NotificationCenter::addObserver(const std::string& name,
                                                               Callback callback) {
  return add(Entry{0, name, nullptr, false, {}, std::make_shared<Callback>(std::move(callback))});
}

NotificationCenter::ObserverId NotificationCenter::addObserver(
    const std::string& name, const std::shared_ptr<const void>& owner, Callback callback) {
  // The raw address serves comparison alone; the weak pointer decides whether the observation
  // still lives. A null owner counts as expired at once.
  return add(
      Entry{0, name, owner.get(), true, owner, std::make_shared<Callback>(std::move(callback))});
}

NotificationCenter::ObserverId NotificationCenter::addObserver(const std::string& name,
                                                               const void* owner,
                                                               Callback callback) {
  return add(Entry{0, name, owner, false, {}, std::make_shared<Callback>(std::move(callback))});
}

void NotificationCenter::removeObserver(ObserverId id) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

void NotificationCenter::removeObserversOf(const void* owner) {
  // Ownerless entries store a null owner, so without this check a null argument would remove them
  // all.
  if (!owner) return;
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [owner](const Entry& e) { return e.owner == owner; });
}

void NotificationCenter::removeObserversOf(const void* owner, const std::string& name) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_,
                [&](const Entry& e) { return e.owner == owner && owner && e.name == name; });
}

void NotificationCenter::post(const std::string& name, nlohmann::json userInfo, std::any object) {
  const Notification note{name, std::move(object), std::move(userInfo)};
  // Sharing the callbacks keeps one alive while it runs, even if it removes its own entry.
  std::vector<std::pair<ObserverId, std::shared_ptr<Callback>>> targets;
  {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [](const Entry& e) { return e.hasWeakOwner && e.weakOwner.expired(); });
    for (const auto& e : entries_) {
      if (e.name == name) targets.emplace_back(e.id, e.callback);
    }
  }
  for (const auto& [id, callback] : targets) {
    // An observer removed by an earlier one during this delivery is skipped; so is one whose
    // owner has gone meanwhile.
    std::shared_ptr<const void> ownerAlive;
    {
      std::lock_guard lock(mutex_);
      auto it = std::find_if(entries_.begin(), entries_.end(),
                             [id = id](const Entry& e) { return e.id == id; });
      if (it == entries_.end()) continue;
      if (it->hasWeakOwner) {
        // Held until the callback returns, so the owner cannot die during the call. Declared
        // outside the locked block, it is let go with the mutex free, and an owner's destructor
        // may then remove its observers.
        ownerAlive = it->weakOwner.lock();
        if (!ownerAlive) continue;
      }
    }
    (*callback)(note);
  }
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        // Expired entries stay listed until the next post, so they are left out here.
        return e.name == name && !(e.hasWeakOwner && e.weakOwner.expired());
      }));
}

void NotificationCenter::removeAllObservers() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace platform
