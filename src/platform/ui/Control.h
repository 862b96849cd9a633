#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/View.h"

namespace platform {

enum ControlEvent : unsigned {
  ControlEventTouchDown = 1u << 0,
  ControlEventTouchUpInside = 1u << 6,
  ControlEventTouchUpOutside = 1u << 7,
  ControlEventTouchCancel = 1u << 8,
  ControlEventValueChanged = 1u << 12,
  ControlEventEditingDidBegin = 1u << 16,
  ControlEventEditingChanged = 1u << 17,
  ControlEventEditingDidEnd = 1u << 18,
  ControlEventEditingDidEndOnExit = 1u << 19,
};

enum ControlState : unsigned {
  ControlStateNormal = 0,
  ControlStateHighlighted = 1u << 0,
  ControlStateDisabled = 1u << 1,
  ControlStateSelected = 1u << 2,
};

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

// A view that turns touches into actions by event (target-action).
class Control : public View {
 public:
  using Action = std::function<void(Control& sender)>;
  using ActionId = unsigned long long;

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled) {
    enabled_ = enabled;
    ScreenChanges::mark();
  }
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected) {
    selected_ = selected;
    ScreenChanges::mark();
  }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    ScreenChanges::mark();
  }
  // The current combination of ControlState bits.
  unsigned state() const;

  ContentHorizontalAlignment contentHorizontalAlignment() const { return horizontal_; }
  void setContentHorizontalAlignment(ContentHorizontalAlignment a) { horizontal_ = a; }
  ContentVerticalAlignment contentVerticalAlignment() const { return vertical_; }
  void setContentVerticalAlignment(ContentVerticalAlignment a) { vertical_ = a; }

  // Runs `action` on each of the given events (ControlEvent bits).
  ActionId addTarget(Action action, unsigned events);
  // A method of `target`, held weakly: nothing runs once the target is gone.
  template <class T>
  ActionId addTarget(const std::shared_ptr<T>& target, void (T::*method)(Control&),
                     unsigned events) {
    std::weak_ptr<T> weak = target;
    return addTarget(
        [weak, method](Control& sender) {
          if (auto t = weak.lock()) ((*t).*method)(sender);
        },
        events);
  }
  void removeTarget(ActionId id);
  void removeAllTargets();
  bool hasActions(unsigned events) const;
  // Runs the actions of these events, in the order they were added.
  void sendActions(unsigned events);

  // A touch on the control, as the dispatcher delivers it: down, then up inside or outside,
  // or cancelled.
  virtual void touchDown();
  virtual void touchUp(bool inside);
  virtual void touchCancel();

  // A finger moving on the control (custom controls follow it): begin answers whether to keep
  // tracking; continue is told each move and answers the same; end and cancel close it.
  // Points are in the control's coordinates.
  virtual bool beginTracking(Point /*point*/) { return true; }
  virtual bool continueTracking(Point /*point*/) { return true; }
  virtual void endTracking(Point /*point*/) {}
  virtual void cancelTracking() {}
  bool isTracking() const { return tracking_; }
  // Whether the tracked finger is inside the control (as the control decides: pointInside).
  bool isTouchInside() const { return touchInside_; }
  // The dispatcher's drag: down at `from`, moves through `steps` points to `to`, then up
  // (inside or outside as the control decides). `cancel` ends with a cancel instead.
  void trackTouch(Point from, Point to, int steps, bool cancel = false);
  // The same touch one phase at a time, as a finger moves (the browser viewer's hands): down
  // at `point`, each move while tracking lasts, then up at the last point (or cancelled).
  void beginTouch(Point point);
  void moveTouch(Point point);
  void endTouch(Point point, bool cancel = false);

  void describe(std::vector<std::string>& facts) const override;

 private:
  struct Target {
    ActionId id;
    unsigned events;
    std::shared_ptr<Action> action;
  };
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool tracking_ = false;
  bool touchInside_ = false;
  ContentHorizontalAlignment horizontal_ = ContentHorizontalAlignment::Center;
  ContentVerticalAlignment vertical_ = ContentVerticalAlignment::Center;
  std::vector<Target> targets_;
  ActionId nextId_ = 1;
};

}  // namespace platform
