#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform {

class View;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

// A gesture attached to a view. The touch dispatcher (the driver's taps, presses and drags)
// recognises it and runs its actions with the recogniser.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  using Action = std::function<void(GestureRecognizer&)>;

  explicit GestureRecognizer(Action action = nullptr);
  virtual ~GestureRecognizer() = default;

  void addTarget(Action action);
  std::shared_ptr<View> view() const;
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
  GestureState state() const { return state_; }
  // Where the touch is, in `view`'s coordinates (nullptr: the window's).
  Point locationInView(const View* view) const;
  // "tap", "long press", "pan".
  virtual std::string kind() const = 0;

  // Recognition, by the touch dispatcher: sets the touch location (window coordinates) and
  // the state, then runs the actions.
  void recognize(Point windowLocation, GestureState state);

 private:
  friend class View;
  View* view_ = nullptr;  // cleared by the view when it goes
  std::vector<Action> actions_;
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
  GestureState state_ = GestureState::Possible;
  Point location_;
};

class TapGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  int numberOfTapsRequired() const { return taps_; }
  void setNumberOfTapsRequired(int taps) { taps_ = taps; }
  std::string kind() const override { return "tap"; }

 private:
  int taps_ = 1;
};

class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  double minimumPressDuration() const { return minimumPressDuration_; }
  void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }
  std::string kind() const override { return "long press"; }

 private:
  double minimumPressDuration_ = 0.5;
};

class PanGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  // The drag so far (the same in every view's coordinates: views are not scaled here).
  Point translationInView(const View*) const { return translation_; }
  void setTranslation(Point translation, const View*) { translation_ = translation; }
  Point velocityInView(const View*) const { return velocity_; }
  std::string kind() const override { return "pan"; }
  // Set by the dispatcher before each step of a drag.
  void setMovement(Point translation, Point velocity) {
    translation_ = translation;
    velocity_ = velocity;
  }
  // Whether a drag by `translation` may start this gesture; a refused drag goes on to the
  // gestures of the views behind (a scroll view that cannot follow it leaves it to the one it
  // lies in). Every drag may start it by default.
  using BeginCheck = std::function<bool(const PanGestureRecognizer&, Point translation)>;
  void setShouldBegin(BeginCheck check) { shouldBegin_ = std::move(check); }
  bool shouldBegin(Point translation) const {
    return !shouldBegin_ || shouldBegin_(*this, translation);
  }

 private:
  Point translation_;
  Point velocity_;
  BeginCheck shouldBegin_;
};

}  // namespace platform
