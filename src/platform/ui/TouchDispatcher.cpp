/*
 * Plays a user's touch on a view and reports who took it or why nobody did. The public methods
 * first call locate, which checks that the target can be touched and finds a point on its visible
 * part. That point is hit-tested through the windows from the top down, and the view found must be
 * the target, inside it or around it. The touch then climbs from that view through its superviews
 * until something takes it. Drags look for an enabled control first, while the other touches go
 * straight to deliver.
 */
#include "platform/ui/TouchDispatcher.h"

#include <algorithm>
#include <optional>

#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewTreeDump.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

enum class Gesture { Tap, LongPress, Pan };

// Builds the label used in failure reasons: class name, then the view's name and its first shown
// text if it has them.
std::string nameOf(const View& view) {
  std::string text = view.className();
  if (!view.name().empty()) text += " #" + view.name();
  auto texts = view.shownTexts();
  if (!texts.empty()) text += " \"" + texts.front() + "\"";
  return text;
}

TouchResult fail(std::string reason) { return {false, std::move(reason), nullptr}; }

bool isGestureOfKind(const GestureRecognizer& g, Gesture kind) {
  switch (kind) {
    case Gesture::Tap: {
      auto* tap = dynamic_cast<const TapGestureRecognizer*>(&g);
      // A recogniser that wants two or more taps does not match, as one tap is all that is
      // delivered.
      return tap && tap->numberOfTapsRequired() == 1;
    }
    case Gesture::LongPress:
      return dynamic_cast<const LongPressGestureRecognizer*>(&g) != nullptr;
    case Gesture::Pan:
      return dynamic_cast<const PanGestureRecognizer*>(&g) != nullptr;
  }
  return false;
}

// Tells a view meant to be touched from a plain one. Disabled controls and recognisers count as
// well.
bool hasHandler(const View& view) {
  return dynamic_cast<const Control*>(&view) || !view.gestureRecognizers().empty();
}

// The view under `point` in the topmost shown window that takes touches there.
// `point` is in the coordinates of window `from`; each window places it by its own frame.
std::shared_ptr<View> hitAcrossWindows(Point point, const Window* from,
                                       std::shared_ptr<Window>* window) {
  // Walked from the back of the list, where the topmost window stands. A window whose hit test
  // finds nothing lets the touch through to the one below.
  auto windows = Application::shared().windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    Point local = (*it)->convertPointFrom(point, from);
    if (auto hit = (*it)->hitTest(local)) {
      if (window) *window = *it;
      return hit;
    }
  }
  return nullptr;
}

TouchResult deliver(const std::shared_ptr<View>& hit, Point windowPoint, Gesture kind,
                    Point translation) {
  // The first view whose drag gesture refused this drag.
  std::shared_ptr<View> refused;
  // Climbs from the view under the touch, so the nearest taker wins and a view without a matching
  // handler passes the touch to its superview.
  for (auto view = hit; view; view = view->superview()) {
    if (kind == Gesture::Tap) {
      // A tap recogniser on the control itself sees the touch first and takes it.
      const bool ownTap = std::any_of(
          view->gestureRecognizers().begin(), view->gestureRecognizers().end(),
          [](const auto& g) { return g->isEnabled() && isGestureOfKind(*g, Gesture::Tap); });
      // An editable text view takes a tap to start editing, as a text field does.
      if (auto text = std::dynamic_pointer_cast<TextView>(view);
          text && text->isEditable() && !ownTap) {
        text->becomeFirstResponder();
        return {true, "", text};
      }
      // A disabled control is passed over here, but its own enabled gestures and its superviews
      // still get their turn. Down and up are sent together, as a complete tap inside the control.
      if (auto control = std::dynamic_pointer_cast<Control>(view);
          control && control->isEnabled() && !ownTap) {
        control->touchDown();
        control->touchUp(true);
        return {true, "", control};
      }
    }
    // Runs over a copy: a handler may add or remove recognisers, which would upset iteration over
    // the view's own list. The copy also keeps the running recogniser alive.
    for (const auto& g : std::vector(view->gestureRecognizers())) {
      if (!g->isEnabled() || !isGestureOfKind(*g, kind)) continue;
      if (kind == Gesture::Pan &&
          !static_cast<const PanGestureRecognizer&>(*g).shouldBegin(translation)) {
        // Keeps the first refusal for the failure message while the search goes on, so an outer
        // view can take a drag that an inner one declines.
        refused = refused ? refused : view;
        continue;
      }
      if (kind == Gesture::Tap) {
        g->recognize(windowPoint, GestureState::Ended);
      } else if (kind == Gesture::LongPress) {
        // Handlers may act on the start or on the end of a press, so both states are sent.
        g->recognize(windowPoint, GestureState::Began);
        g->recognize(windowPoint, GestureState::Ended);
      } else {
        auto pan = std::static_pointer_cast<PanGestureRecognizer>(g);
        // The movement is cleared first so that Began reports none, even when the recogniser still
        // holds values from an earlier drag.
        pan->setMovement({0, 0}, {0, 0});
        pan->recognize(windowPoint, GestureState::Began);
        pan->setMovement(translation, translation);
        // The point moves along with the finger: a start at (50, 50) with a translation of (0,
        // -30) gives (50, 20) for both Changed and Ended.
        pan->recognize({windowPoint.x + translation.x, windowPoint.y + translation.y},
                       GestureState::Changed);
        pan->recognize({windowPoint.x + translation.x, windowPoint.y + translation.y},
                       GestureState::Ended);
      }
      return {true, "", view};
    }
  }
  // A refused drag is the more telling reason, so it comes before the general one.
  if (refused) return fail(nameOf(*refused) + " cannot follow the drag and nothing behind it can");
  return fail("nothing under " + nameOf(*hit) + " responds to the touch");
}

// The common path of taps, long presses and pans. Without `at` the touch lands in the middle of
// the target's visible part. A failure from locate is returned unchanged, so the caller sees its
// reason.
TouchResult touch(const std::shared_ptr<View>& target, Gesture kind, Point translation,
                  const std::optional<Point>& at = std::nullopt) {
  Point point;
  auto located = TouchDispatcher::locate(target, &point, at);
  if (!located) return located;
  std::shared_ptr<Window> window;
  auto hit = hitAcrossWindows(point, target->window().get(), &window);
  if (!hit) return fail(nameOf(*target) + " is not under the touch");
  if (hit->isDescendantOf(target.get()) || target->isDescendantOf(hit.get())) {
    // Through the target, or past a target that lets touches through to what is behind it.
    return deliver(hit, point, kind, translation);
  }
  return fail(nameOf(*target) + " is covered by " + nameOf(*hit) +
              (window != target->window() ? " in another window" : ""));
}

}  // namespace

// Goes from the plainest obstacle to the subtlest and returns the first one found. `windowPoint`
// may be null and is written on success alone. Success does not mean that the target is uncovered;
// that is left to the hit test of the caller.
TouchResult TouchDispatcher::locate(const std::shared_ptr<View>& target, Point* windowPoint,
                                    std::optional<Point> at) {
  if (!target) return fail("no view");
  auto window = target->window();
  if (!window) return fail(nameOf(*target) + " is not in a window");
  if (!window->isVisible()) return fail(nameOf(*target) + " is in a hidden window");
  // Superviews count too, since a hidden or almost transparent one hides all that is inside it.
  // The reason names the view at fault.
  for (const View* v = target.get(); v; v = v->superview().get()) {
    if (v->isHidden() || v->alpha() < 0.01) {
      return fail(nameOf(*target) +
                  (v == target.get() ? " is hidden" : " is inside hidden " + nameOf(*v)));
    }
  }
  // Just the target itself is tested; a disabled control further up does not stop the touch here.
  if (auto control = std::dynamic_pointer_cast<Control>(target); control && !control->isEnabled()) {
    return fail(nameOf(*target) + " is disabled");
  }
  // Inside a view that takes no touches, the hit test passes over both: the touch goes to the
  // nearest ancestor that takes it, as on the phone.
  if (!target->isUserInteractionEnabled() && hasHandler(*target))
    return fail(nameOf(*target) + " does not take touches (not interactive)");
  // From here on rectangles are in window coordinates, so those of different views can be
  // intersected.
  Rect visible = target->convertRectTo(target->bounds(), nullptr);
  if (target->maskView())
    visible = visible.intersection(target->convertRectTo(target->maskView()->frame(), nullptr));
  // Starts at the superview and cuts the rectangle down by whatever clips. A button spanning x 80
  // to 180 in a clipping view spanning 0 to 120 keeps 80 to 120, so its touch lands at x 100.
  for (const View* v = target->superview().get(); v; v = v->superview().get()) {
    // A layer mask counts as clipping to the view's bounds; its shape is not looked at. The window
    // clips whatever its own setting.
    if (v->clipsToBounds() || v->layer().maskLayer() || v == window.get()) {
      visible = visible.intersection(v->convertRectTo(v->bounds(), nullptr));
    }
    if (v->maskView())
      visible = visible.intersection(v->convertRectTo(v->maskView()->frame(), nullptr));
  }
  if (visible.isEmpty()) return fail(nameOf(*target) + " is off screen");
  Point point = visible.center();
  if (at) {
    // The caller's point is in the target's coordinates and must fall in the part left visible, or
    // the touch would land on something else.
    point = target->convertPointTo(*at, nullptr);
    if (!visible.contains(point))
      return fail(describe(*at) + " is outside the visible part of " + nameOf(*target));
  }
  if (windowPoint) *windowPoint = point;
  return {true, "", target};
}

TouchResult TouchDispatcher::tap(const std::shared_ptr<View>& target) {
  return touch(target, Gesture::Tap, {});
}

TouchResult TouchDispatcher::tapAt(const std::shared_ptr<View>& target, Point point) {
  return touch(target, Gesture::Tap, {}, point);
}

// Unlike pan, offers the movement to controls, so things that track a finger can be dragged. Only
// `from` has to be visible; `to` may lie outside the target.
TouchResult TouchDispatcher::drag(const std::shared_ptr<View>& target, Point from, Point to) {
  Point point;
  auto located = locate(target, &point, from);
  if (!located) return located;
  std::shared_ptr<Window> window;
  auto hit = hitAcrossWindows(point, target->window().get(), &window);
  if (!hit || !(hit->isDescendantOf(target.get()) || target->isDescendantOf(hit.get())))
    return fail(nameOf(*target) + " is covered" + (hit ? " by " + nameOf(*hit) : ""));
  // The whole chain is searched for an enabled control before any pan recogniser is tried, so a
  // control further out wins over a recogniser nearer the touch.
  for (auto view = hit; view; view = view->superview()) {
    auto control = std::dynamic_pointer_cast<Control>(view);
    if (!control || !control->isEnabled()) continue;
    Point start = control->convertPointFrom(point, nullptr);
    // `to` is in the target's coordinates and the control may be another view, so it goes by way
    // of the window.
    Point end = control->convertPointFrom(target->convertPointTo(to, nullptr), nullptr);
    control->trackTouch(start, end, 10);
    return {true, "", control};
  }
  // No control took it, so the drag becomes a translation: from (10, 10) to (10, 60) gives (0,
  // 50).
  return deliver(hit, point, Gesture::Pan, {to.x - from.x, to.y - from.y});
}

TouchResult TouchDispatcher::longPress(const std::shared_ptr<View>& target) {
  return touch(target, Gesture::LongPress, {});
}

TouchResult TouchDispatcher::longPressAt(const std::shared_ptr<View>& target, Point point) {
  return touch(target, Gesture::LongPress, {}, point);
}

// Starts in the middle of the visible part and offers the movement to pan recognisers alone, never
// to a control's tracking.
TouchResult TouchDispatcher::pan(const std::shared_ptr<View>& target, Point translation) {
  return touch(target, Gesture::Pan, translation);
}

}  // namespace platform
