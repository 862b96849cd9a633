#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Geometry.h"

namespace platform {

struct Notification;
class View;
class Window;

// The on-screen keyboard. It comes up while a view that shows a keyboard is first responder
// (its input view in place of the keys, its accessory view above) in a window of its own at
// the bottom of the screen, and tells of it as the phone does: will-show and will-hide
// notifications carry its begin and end frames (screen coordinates) and the animation's
// duration; the did-notifications follow that duration later on the main queue's clock.
// Tests also switch its input mode (to "emoji", or one that reports no language).
class Keyboard {
 public:
  static constexpr const char* kWillShowNotification = "platform.KeyboardWillShow";
  static constexpr const char* kDidShowNotification = "platform.KeyboardDidShow";
  static constexpr const char* kWillHideNotification = "platform.KeyboardWillHide";
  static constexpr const char* kDidHideNotification = "platform.KeyboardDidHide";
  static constexpr double kAnimationDuration = 0.25;
  // The keys of a portrait phone keyboard.
  static constexpr double kKeysHeight = 216;

  static Keyboard& current();

  // "zh-Hans" by default; "emoji" for the emoji keyboard; nothing when unknown.
  const std::optional<std::string>& primaryLanguage() const { return language_; }
  void setPrimaryLanguage(std::optional<std::string> language) { language_ = std::move(language); }
  // Hidden, no window, the default input mode; tells nobody.
  void reset();

  bool isVisible() const { return window_ != nullptr; }
  // Keys (or input view) and accessory, in screen coordinates; below the screen when hidden.
  Rect frame() const;
  // The keyboard's window while it shows (its input view and accessory can be tapped there).
  const std::shared_ptr<Window>& window() const { return window_; }

  // The frames and duration a will/did notification carries.
  static Rect frameBegin(const Notification& notification);
  static Rect frameEnd(const Notification& notification);
  static double duration(const Notification& notification);

  // Called by views when the first responder changes.
  void firstResponderDidChange();

 private:
  void show(const std::shared_ptr<View>& responder);
  void hide();
  void post(const char* willName, const char* didName, const Rect& begin, const Rect& end);

  std::optional<std::string> language_ = "zh-Hans";
  std::shared_ptr<Window> window_;
  Rect frame_;
};

}  // namespace platform
