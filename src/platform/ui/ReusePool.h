#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace platform {

// Views kept for reuse by identifier (cells, headers, supplementary views). A registered
// identifier makes a new view when none is waiting; a reused one runs prepareForReuse first.
template <class V>
class ReusePool {
 public:
  using Factory = std::function<std::shared_ptr<V>()>;

  void registerFactory(const std::string& identifier, Factory factory) {
    factories_[identifier] = std::move(factory);
  }
  // A class made by its (style, identifier) constructor when it has one, else by its default
  // constructor.
  template <class T, class... Style>
  static Factory factoryFor(const std::string& identifier, Style... style) {
    return [identifier, style...]() -> std::shared_ptr<V> {
      std::shared_ptr<T> made;
      if constexpr (sizeof...(Style) > 0 && std::is_constructible_v<T, Style..., std::string>) {
        made = std::make_shared<T>(style..., identifier);
      } else {
        ((void)style, ...);  // the style is for classes that take one
        made = std::make_shared<T>();
      }
      made->setReuseIdentifier(identifier);
      return made;
    };
  }
  bool isRegistered(const std::string& identifier) const {
    return factories_.count(identifier) > 0;
  }

  // A waiting view (prepared for reuse), else a new one, else nothing.
  std::shared_ptr<V> dequeue(const std::string& identifier) {
    auto& waiting = waiting_[identifier];
    if (!waiting.empty()) {
      auto view = waiting.back();
      waiting.pop_back();
      view->prepareForReuse();
      return view;
    }
    auto factory = factories_.find(identifier);
    if (factory == factories_.end()) return nullptr;
    return factory->second();
  }
  void enqueue(const std::shared_ptr<V>& view) {
    if (view && !view->reuseIdentifier().empty()) {
      waiting_[view->reuseIdentifier()].push_back(view);
    }
  }
  std::size_t waitingCount() const {
    std::size_t count = 0;
    for (auto& [id, list] : waiting_) count += list.size();
    return count;
  }
  void clearWaiting() { waiting_.clear(); }

 private:
  std::map<std::string, Factory> factories_;
  std::map<std::string, std::vector<std::shared_ptr<V>>> waiting_;
};

}  // namespace platform
