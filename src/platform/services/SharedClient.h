#pragma once

#include <memory>
#include <mutex>

namespace platform {

// The one client of an outside service that the application uses: `Standin` (the recording
// stand-in) until another one is installed.
template <class Interface, class Standin>
class SharedClient {
 public:
  static Interface& get() {
    std::lock_guard lock(mutex());
    if (!client()) client() = std::make_shared<Standin>();
    return *client();
  }
  static void install(std::shared_ptr<Interface> replacement) {
    std::lock_guard lock(mutex());
    client() = std::move(replacement);
  }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::shared_ptr<Interface>& client() {
    static std::shared_ptr<Interface> c;
    return c;
  }
};

}  // namespace platform
