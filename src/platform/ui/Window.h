#pragma once

#include <memory>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/View.h"

namespace platform {

class ViewController;

namespace WindowLevel {
constexpr double Normal = 0;
constexpr double StatusBar = 1000;
constexpr double Keyboard = 1500;
constexpr double Alert = 2000;
}  // namespace WindowLevel

// A window: the root of a view tree on the screen. It starts hidden; shown, the application
// keeps it alive until it is hidden again. Its root screen's view fills it.
class Window : public View {
 public:
  Window();
  explicit Window(const Rect& frame);
  ~Window() override;

  double windowLevel() const { return level_; }
  void setWindowLevel(double level) {
    level_ = level;
    ScreenChanges::mark();
  }
  const std::shared_ptr<ViewController>& rootViewController() const { return root_; }
  // Replaces the root screen: the old one disappears and the new one appears (when shown).
  void setRootViewController(const std::shared_ptr<ViewController>& root);

  void makeKeyAndVisible();
  void makeKeyWindow();
  bool isKeyWindow() const;
  // Shown and kept by the application.
  bool isVisible() const;

  void layoutSubviews() override;
  void describe(std::vector<std::string>& facts) const override;

 protected:
  void hiddenDidChange() override;

 private:
  double level_ = WindowLevel::Normal;
  std::shared_ptr<ViewController> root_;
};

using WindowPtr = std::shared_ptr<Window>;

}  // namespace platform
