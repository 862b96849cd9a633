#pragma once

#include <memory>

namespace platform {
class NavigationController;
class ViewController;
class Window;
}  // namespace platform

namespace platform::testing {

// A screen under test as the application shows it: the root of a navigation controller in the
// key window, loaded, appeared and laid out.
class ShownScreen {
 public:
  explicit ShownScreen(std::shared_ptr<ViewController> screen);

  const std::shared_ptr<ViewController>& screen() const { return screen_; }
  const std::shared_ptr<NavigationController>& navigation() const { return navigation_; }
  const std::shared_ptr<Window>& window() const { return window_; }
  // The screen as its own class.
  template <class T>
  std::shared_ptr<T> as() const {
    return std::dynamic_pointer_cast<T>(screen_);
  }

 private:
  std::shared_ptr<ViewController> screen_;
  std::shared_ptr<NavigationController> navigation_;
  std::shared_ptr<Window> window_;
};

}  // namespace platform::testing
