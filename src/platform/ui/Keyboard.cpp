#include "platform/ui/Keyboard.h"

#include <nlohmann/json.hpp>

#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Display.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

nlohmann::json toJson(const Rect& r) {
  return {{"x", r.minX()}, {"y", r.minY()}, {"width", r.width()}, {"height", r.height()}};
}

Rect rectIn(const Notification& notification, const char* key) {
  const auto& info = notification.userInfo;
  if (!info.is_object() || !info.contains(key) || !info[key].is_object()) return {};
  const auto& r = info[key];
  return {r.value("x", 0.0), r.value("y", 0.0), r.value("width", 0.0), r.value("height", 0.0)};
}

// Where the keyboard rests off screen: just below the bottom edge, as wide as the screen.
Rect offScreen(double height) {
  auto screen = Display::main().size();
  return {0, screen.height, screen.width, height};
}

// The keys are not modelled one by one: a touch on them reaches what lies below, so that a
// test need not close the keyboard first; the input view and accessory take touches as usual.
class KeyboardWindow : public Window {
 public:
  using Window::Window;
  ViewPtr hitTest(Point point) override {
    auto hit = Window::hitTest(point);
    return hit.get() == this ? nullptr : hit;
  }
};

}  // namespace

Keyboard& Keyboard::current() {
  static Keyboard keyboard;
  return keyboard;
}

void Keyboard::reset() {
  language_ = "zh-Hans";
  if (window_) window_->setHidden(true);
  window_.reset();
  frame_ = {};
}

Rect Keyboard::frame() const { return window_ ? frame_ : offScreen(frame_.height()); }

Rect Keyboard::frameBegin(const Notification& n) { return rectIn(n, "frameBegin"); }

Rect Keyboard::frameEnd(const Notification& n) { return rectIn(n, "frameEnd"); }

double Keyboard::duration(const Notification& n) {
  return n.userInfo.is_object() ? n.userInfo.value("duration", 0.0) : 0.0;
}

void Keyboard::firstResponderDidChange() {
  auto responder = View::currentFirstResponder();
  if (responder && responder->showsKeyboard() && responder->window()) {
    // A text view inside the accessory bar (a comment bar) takes the caret as on the phone:
    // the keyboard and its bar stay as they are.
    if (window_ && responder->window() == window_) return;
    show(responder);
  } else if (window_) {
    hide();
  }
}

void Keyboard::show(const std::shared_ptr<View>& responder) {
  auto screen = Display::main().size();
  ViewPtr keys = responder->inputView();
  if (!keys) {
    keys = std::make_shared<View>();
    keys->setName("keyboard");
    keys->setUserInteractionEnabled(false);
  }
  double keysHeight = keys->frame().height() > 0 ? keys->frame().height() : kKeysHeight;
  const ViewPtr& accessory = responder->inputAccessoryView();
  double accessoryHeight = accessory ? accessory->frame().height() : 0;
  double height = keysHeight + accessoryHeight;
  Rect begin = window_ ? frame_ : offScreen(height);
  frame_ = {0, screen.height - height, screen.width, height};

  if (window_) window_->setHidden(true);
  window_ = std::make_shared<KeyboardWindow>(frame_);
  window_->setWindowLevel(WindowLevel::Keyboard);
  window_->setName("keyboard-window");
  if (accessory) {
    accessory->setFrame({0, 0, screen.width, accessoryHeight});
    window_->addSubview(accessory);
  }
  keys->setFrame({0, accessoryHeight, screen.width, keysHeight});
  window_->addSubview(keys);
  window_->setHidden(false);
  post(kWillShowNotification, kDidShowNotification, begin, frame_);
}

void Keyboard::hide() {
  Rect begin = frame_;
  window_->setHidden(true);
  window_.reset();
  post(kWillHideNotification, kDidHideNotification, begin, offScreen(begin.height()));
}

void Keyboard::post(const char* willName, const char* didName, const Rect& begin, const Rect& end) {
  nlohmann::json info = {
      {"frameBegin", toJson(begin)}, {"frameEnd", toJson(end)}, {"duration", kAnimationDuration}};
  NotificationCenter::defaultCenter().post(willName, info);
  MainQueue::shared().after(kAnimationDuration, [didName, info] {
    NotificationCenter::defaultCenter().post(didName, info);
  });
}

}  // namespace platform
