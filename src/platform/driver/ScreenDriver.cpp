/*
 * Finds views on the simulated screen and acts on them with touches, keys and clock steps.
 * Searches lay out the windows, then walk them from the front; actions find a view or a window,
 * bring the view into sight where needed, and hand the touch to TouchDispatcher. The driver works
 * on state shared by the whole process (Application, Display, Keyboard, MainQueue), so two drivers
 * see the same screen. Constructing one with or without a size resets that screen, while
 * attached() takes a separate constructor for joining a screen already in use. Work left on the
 * main queue runs when advance() or settle() is called.
 */
#include "platform/driver/ScreenDriver.h"

#include <algorithm>

#include "platform/base/MainQueue.h"
#include "platform/base/TextEncoding.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewTreeDump.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

// Less of a view than this out of sight (rounding) still counts as showing whole.
constexpr double kSightSlack = 0.5;

// `point` of the screen in `window`'s own coordinates.
Point inWindow(const Window& window, Point point) {
  return {point.x - window.frame().origin.x, point.y - window.frame().origin.y};
}

// The criteria that are set must all hold, and a query with none set matches any view, which
// tapLink() relies on. Text and image names are compared whole: "Save" does not match a view
// showing "Save all".
bool matches(const View& view, const ScreenDriver::Query& q) {
  if (q.name && view.name() != *q.name) return false;
  if (q.className && view.className() != *q.className) return false;
  if (q.text) {
    auto texts = view.shownTexts();
    if (std::find(texts.begin(), texts.end(), *q.text) == texts.end()) return false;
  }
  if (q.image) {
    auto images = view.shownImageNames();
    if (std::find(images.begin(), images.end(), *q.image) == images.end()) return false;
  }
  return true;
}

// Frontmost first: later subviews before earlier ones, a view before what it holds.
void collect(const std::shared_ptr<View>& view, const ScreenDriver::Query& q,
             std::vector<std::shared_ptr<View>>& out) {
  // Leaving here skips the whole subtree, so a visible view inside a hidden one is not found
  // either.
  if (!q.includeHidden && (view->isHidden() || view->alpha() < 0.01)) return;
  if (matches(*view, q)) out.push_back(view);
  auto subs = view->subviewsBackToFront();
  // For subviews a, b from back to front, the order is the view itself, b and what it holds, then
  // a and what it holds.
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) collect(*it, q, out);
}

// The search starts with the screen itself, so a navigation controller passed in is its own
// answer; null gives null.
std::shared_ptr<NavigationController> visibleNavigation(const std::shared_ptr<ViewController>& s) {
  std::shared_ptr<NavigationController> found;
  for (auto p = s; p; p = p->parent()) {
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
  }
  return found;
}

}  // namespace

ScreenDriver::ScreenDriver() { reset({375, 667}); }

ScreenDriver::ScreenDriver(Size screenSize) { reset(screenSize); }

ScreenDriver ScreenDriver::attached() { return ScreenDriver(Attach{}); }

// Replaces process-wide state: views and windows obtained before this call should not be used with
// the driver afterwards.
void ScreenDriver::reset(Size screenSize) {
  Application::shared().resetForTesting();
  Display::main().setSize(screenSize);
  Keyboard::current().reset();
  Image::clearNamedCache();
}

// ---- Looking

std::vector<std::shared_ptr<View>> ScreenDriver::findAll(const Query& query,
                                                         const std::shared_ptr<View>& within) {
  // Pending layout runs first, so the search sees the tree and its frames up to date.
  layout();
  std::vector<std::shared_ptr<View>> found;
  if (within) {
    collect(within, query, found);
    return found;
  }
  // The last window in the list is the frontmost, so its matches come first and find() prefers
  // them.
  auto windows = Application::shared().windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) collect(*it, query, found);
  return found;
}

std::shared_ptr<View> ScreenDriver::find(const Query& query, const std::shared_ptr<View>& within) {
  auto all = findAll(query, within);
  return all.empty() ? nullptr : all.front();
}

std::shared_ptr<View> ScreenDriver::findText(const std::string& text,
                                             const std::shared_ptr<View>& within) {
  Query q;
  q.text = text;
  return find(q, within);
}

std::shared_ptr<View> ScreenDriver::findName(const std::string& name,
                                             const std::shared_ptr<View>& within) {
  Query q;
  q.name = name;
  return find(q, within);
}

std::shared_ptr<View> ScreenDriver::findImage(const std::string& image,
                                              const std::shared_ptr<View>& within) {
  Query q;
  q.image = image;
  return find(q, within);
}

// Image names are tried when no text matches, and view names when no image does either. The three
// kinds are never mixed in one result, so a text match hides a view that merely has that name.
std::vector<std::shared_ptr<View>> ScreenDriver::findAllCalled(const std::string& what) {
  auto views = findAll({.text = what});
  if (views.empty()) views = findAll({.image = what});
  if (views.empty()) views = findAll({.name = what});
  return views;
}

std::shared_ptr<Window> ScreenDriver::windowAt(Point point) {
  layout();
  auto windows = Application::shared().windows();
  // A front window whose hit test finds nothing lets the point through to the window behind it.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    const auto& window = *it;
    if (!window->isVisible() || window->isHidden()) continue;
    if (window->hitTest(inWindow(*window, point))) return window;
  }
  return nullptr;
}

std::shared_ptr<View> ScreenDriver::viewAt(Point point) {
  auto window = windowAt(point);
  if (!window) return nullptr;
  return window->hitTest(inWindow(*window, point));
}

std::shared_ptr<Window> ScreenDriver::keyWindow() { return Application::shared().keyWindow(); }

// Follows the chain of presented controllers to its top, then lets that controller name the screen
// it shows inside itself. Null when there is no key window or it has no root controller.
std::shared_ptr<ViewController> ScreenDriver::visibleScreen() {
  auto window = keyWindow();
  if (!window || !window->rootViewController()) return nullptr;
  auto screen = window->rootViewController();
  while (auto presented = screen->presentedViewController()) screen = presented;
  return screen->visibleScreen();
}

// Looks through the windows from the front, not just the key window. The alert must be at the top
// of its window's chain: one that has itself presented another controller is not found.
std::shared_ptr<AlertController> ScreenDriver::visibleAlert() {
  auto windows = Application::shared().windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    auto screen = (*it)->rootViewController();
    if (!screen) continue;
    while (screen->presentedViewController()) screen = screen->presentedViewController();
    if (auto alert = std::dynamic_pointer_cast<AlertController>(screen)) return alert;
  }
  return nullptr;
}

void ScreenDriver::layout() {
  for (auto& window : Application::shared().windows()) window->layoutIfNeeded();
}

std::string ScreenDriver::dump(bool includeHidden) {
  layout();
  return ViewTreeDump::dumpScreen(includeHidden);
}

std::string ScreenDriver::dump(const std::shared_ptr<View>& view, bool includeHidden) {
  layout();
  return view ? ViewTreeDump::dump(*view, includeHidden) : "";
}

// ---- Acting

void ScreenDriver::scrollIntoSight(const std::shared_ptr<View>& view) {
  layout();
  // Works outwards from the nearest scroll view. The view's rectangle is converted anew for each
  // one, because scrolling an inner one has already moved the view within the outer ones.
  for (auto holder = view->superview(); holder; holder = holder->superview()) {
    auto scrollView = std::dynamic_pointer_cast<ScrollView>(holder);
    if (!scrollView || !scrollView->isScrollEnabled() || scrollView->isPagingEnabled()) continue;
    // In the scroll view's bounds, which are its content's coordinates.
    const Rect rect = view->convertRectTo(view->bounds(), scrollView.get());
    const EdgeInsets in = scrollView->adjustedContentInset();
    const Rect bounds = scrollView->bounds();
    // The visible part without the insets: bounds starting at y 200 and 600 high, with insets of
    // 64 above and 50 below, show 264 to 750. A row from 730 to 774 then has 20 of its 44 points
    // in sight and must be scrolled.
    const Rect shown{bounds.minX() + in.left, bounds.minY() + in.top,
                     bounds.width() - in.left - in.right, bounds.height() - in.top - in.bottom};
    const bool fits = rect.width() <= shown.width() && rect.height() <= shown.height();
    const Rect inSight = rect.intersection(shown);
    const bool whole = inSight.width() >= rect.width() - kSightSlack &&
                       inSight.height() >= rect.height() - kSightSlack;
    // A view larger than the visible part can never show whole, so having some of it in sight is
    // enough.
    if (whole || (!fits && !inSight.isEmpty())) continue;
    const Point offset = scrollView->contentOffset();
    const Point wanted = scrollView->offsetShowing(rect, ScrollPosition::None);
    // No offset would show more of the view, so no gesture is sent.
    if (wanted == offset) continue;
    scroll(scrollView, {wanted.x - offset.x, wanted.y - offset.y});
  }
}

// Layout runs before the touch so that it meets current frames, and after it so that the caller
// sees the effect. A null view skips the scrolling and leaves the answer to TouchDispatcher.
TouchResult ScreenDriver::tap(const std::shared_ptr<View>& view) {
  if (view) scrollIntoSight(view);
  layout();
  auto result = TouchDispatcher::tap(view);
  layout();
  return result;
}

// The point is in the view's own coordinates, so it still names the same spot after the view has
// been scrolled into sight.
TouchResult ScreenDriver::tap(const std::shared_ptr<View>& view, Point point) {
  if (view) scrollIntoSight(view);
  layout();
  auto result = TouchDispatcher::tapAt(view, point);
  layout();
  return result;
}

TouchResult ScreenDriver::tap(const std::string& text) {
  auto view = findText(text);
  if (!view) return {false, "nothing shows \"" + text + "\"", nullptr};
  return tap(view);
}

TouchResult ScreenDriver::tapName(const std::string& name) {
  auto view = findName(name);
  if (!view) return {false, "no view is named \"" + name + "\"", nullptr};
  return tap(view);
}

TouchResult ScreenDriver::tapLink(const std::string& text) {
  layout();
  // Labels without this link are passed over; the frontmost label that has it is tapped at the
  // link's point, not at its middle.
  for (auto& view : findAll(Query{})) {
    auto label = std::dynamic_pointer_cast<LinkLabel>(view);
    if (!label) continue;
    if (auto point = label->pointOfLink(text)) return tap(label, *point);
  }
  return {false, "no link shows \"" + text + "\"", nullptr};
}

TouchResult ScreenDriver::longPress(const std::shared_ptr<View>& view) {
  if (view) scrollIntoSight(view);
  layout();
  return TouchDispatcher::longPress(view);
}

// Common path of the touches given in screen points: picks the window, converts the point to its
// coordinates, touches and lays out. Unlike tap() on a view, nothing is scrolled, since the point
// already names a place on the screen.
TouchResult ScreenDriver::touchAt(
    Point point, const std::function<TouchResult(const std::shared_ptr<Window>&, Point)>& touch) {
  auto window = windowAt(point);
  if (!window) return {false, "nothing is under the finger", nullptr};
  auto result = touch(window, inWindow(*window, point));
  layout();
  return result;
}

TouchResult ScreenDriver::tapAt(Point point) { return touchAt(point, TouchDispatcher::tapAt); }

TouchResult ScreenDriver::longPressAt(Point point) {
  return touchAt(point, TouchDispatcher::longPressAt);
}

TouchResult ScreenDriver::dragAt(Point point, Point distance) {
  return touchAt(point, [distance](const std::shared_ptr<Window>& window, Point from) {
    // The distance is the finger's own: from (100, 200), a distance of (0, -50) ends at (100,
    // 150).
    return TouchDispatcher::drag(window, from, {from.x + distance.x, from.y + distance.y});
  });
}

TouchResult ScreenDriver::pan(const std::shared_ptr<View>& view, Point translation) {
  layout();
  return TouchDispatcher::pan(view, translation);
}

TouchResult ScreenDriver::drag(const std::shared_ptr<View>& view, Point from, Point to) {
  layout();
  auto result = TouchDispatcher::drag(view, from, to);
  layout();
  return result;
}

// The distance is how far the content offset should move, so the finger goes the other way: (0,
// 120) pans by (0, -120). The view is not brought into sight first, because scrollIntoSight()
// itself moves things through this method.
TouchResult ScreenDriver::scroll(const std::shared_ptr<View>& view, Point distance) {
  layout();
  auto result = TouchDispatcher::pan(view, {-distance.x, -distance.y});
  layout();
  return result;
}

namespace {

// Makes the field first responder the way a tap does; false when it cannot edit.
bool focus(ScreenDriver& driver, const std::shared_ptr<View>& field) {
  if (!field) return false;
  // A field already being edited gets no second tap.
  if (field->isFirstResponder()) return true;
  if (std::dynamic_pointer_cast<TextField>(field))
    return driver.tap(field) && field->isFirstResponder();
  // Views other than a TextField are asked directly, without a tap, so no touch has to reach them.
  return field->becomeFirstResponder();
}

}  // namespace

// Gives the field focus first, then returns the field's own answer to the insertion. A view that
// is neither kind of text field may have taken the focus by then, yet the result is false.
bool ScreenDriver::type(const std::shared_ptr<View>& field, const std::string& typed) {
  if (!focus(*this, field)) return false;
  // Keys give characters: bytes that are not text (from a console or a page) reach no screen
  // as they came, each bad sequence is a replacement character.
  const std::string text = TextEncoding::validUTF8(typed);
  if (auto f = std::dynamic_pointer_cast<TextField>(field)) return f->insertText(text);
  if (auto t = std::dynamic_pointer_cast<TextView>(field)) return t->insertText(text);
  return false;
}

// Sets the text as marked, the provisional state of an input method, where type() would insert it.
// Call commit() with the final text to finish.
bool ScreenDriver::compose(const std::shared_ptr<View>& field, const std::string& typed) {
  if (!focus(*this, field)) return false;
  const std::string marked = TextEncoding::validUTF8(typed);
  if (auto f = std::dynamic_pointer_cast<TextField>(field)) return f->setMarkedText(marked);
  if (auto t = std::dynamic_pointer_cast<TextView>(field)) return t->setMarkedText(marked);
  return false;
}

bool ScreenDriver::commit(const std::shared_ptr<View>& field, const std::string& text) {
  return type(field, text);
}

// Deletes backward step by step, as the key would, so the field's own handling runs for each
// deletion. If one is refused, the text left at that point stays and the result is false. An empty
// field succeeds at once, but still takes the focus.
bool ScreenDriver::clear(const std::shared_ptr<View>& field) {
  if (!focus(*this, field)) return false;
  if (auto f = std::dynamic_pointer_cast<TextField>(field)) {
    while (!f->text().empty()) {
      if (!f->deleteBackward()) return false;
    }
    return true;
  }
  if (auto t = std::dynamic_pointer_cast<TextView>(field)) {
    while (!t->text().empty()) {
      if (!t->deleteBackward()) return false;
    }
    return true;
  }
  return false;
}

bool ScreenDriver::pressReturn(const std::shared_ptr<View>& field) {
  // Return goes to a field already being edited; unlike type(), this does not give it the focus.
  if (!field || !field->isFirstResponder()) return false;
  bool done = false;
  if (auto f = std::dynamic_pointer_cast<TextField>(field)) done = f->pressReturn();
  // In a text view the key is an ordinary line break, inserted like typed text.
  if (auto t = std::dynamic_pointer_cast<TextView>(field)) done = t->insertText("\n");
  layout();
  return done;
}

std::shared_ptr<View> ScreenDriver::focusedView() { return View::currentFirstResponder(); }

void ScreenDriver::endEditing() {
  if (auto window = keyWindow()) window->endEditing(true);
}

bool ScreenDriver::answerAlert(const std::string& actionTitle) {
  auto alert = visibleAlert();
  if (!alert) return false;
  auto action = alert->actionTitled(actionTitle);
  if (!action) return false;
  auto button = alert->buttonFor(action);
  // The button is tapped like any other view, so the tap can fail. Without a button for the
  // action, the alert is told the choice directly.
  bool done = button ? static_cast<bool>(tap(button)) : alert->choose(action);
  layout();
  return done;
}

bool ScreenDriver::goBack() {
  auto nav = visibleNavigation(visibleScreen());
  // With fewer than two controllers the first screen is showing and there is nothing to go back
  // to.
  if (!nav || nav->viewControllers().size() < 2) return false;
  auto back = nav->navigationBar()->backButton();
  // A back button in a visible bar is tapped, and the tap decides the result. Otherwise the
  // controller is popped directly, which reports true.
  if (back && !nav->isNavigationBarHidden()) return static_cast<bool>(tap(back));
  nav->popViewController(true);
  return true;
}

// Finds the row by its text, pans it left by half its width (160 points for a cell 320 wide), then
// taps the delete button this reveals. The row changes in two steps, so a refusal after the pan
// can come once the gesture has been delivered.
TouchResult ScreenDriver::deleteRow(const std::string& text) {
  std::shared_ptr<TableViewCell> cell;
  for (auto& view : findAll({.text = text})) {
    for (auto v = view; v && !cell; v = v->superview()) {
      cell = std::dynamic_pointer_cast<TableViewCell>(v);
      // A cell counts when it sits directly in a table view; otherwise the climb goes on to an
      // outer cell.
      if (cell && !std::dynamic_pointer_cast<TableView>(cell->superview())) cell = nullptr;
    }
    if (cell) break;
  }
  if (!cell) return {false, "no table row shows \"" + text + "\"", nullptr};
  // A finger moves most of the row's width to the left.
  auto swipe = pan(cell, {-cell->bounds().width() / 2, 0});
  // pan() does not lay out after the gesture, so this must come before the delete button is looked
  // for and tapped.
  layout();
  // The pan may succeed without revealing a delete button, so both are checked; the gesture's
  // reason is added to the message when the gesture itself failed.
  if (!swipe || !cell->showsDeleteConfirmation()) {
    return {
        false,
        "the row of \"" + text + "\" offers no delete" + (swipe ? "" : " (" + swipe.reason + ")"),
        nullptr};
  }
  return tap(cell->deleteConfirmationButton());
}

// Climbs to the nearest view owned by a page controller and lets that one decide: if it does not
// turn, outer page controllers are not tried.
bool ScreenDriver::swipe(const std::shared_ptr<View>& view, PageNavigationDirection direction) {
  for (auto v = view; v; v = v->superview()) {
    if (auto pages = std::dynamic_pointer_cast<PageViewController>(v->owningViewController())) {
      // A view that TouchDispatcher cannot locate turns no page.
      if (!TouchDispatcher::locate(v, nullptr)) return false;
      bool turned = pages->swipe(direction);
      layout();
      return turned;
    }
  }
  return false;
}

bool ScreenDriver::pickImage(const std::filesystem::path& file) {
  // The visible screen may be a child inside the picker, so its parents are searched as well.
  for (auto screen = visibleScreen(); screen; screen = screen->parent()) {
    if (auto picker = std::dynamic_pointer_cast<ImagePickerController>(screen)) {
      bool picked = picker->pick(file);
      layout();
      return picked;
    }
  }
  return false;
}

// ---- Waiting

void ScreenDriver::advance(double seconds) {
  // Layout follows the timed work, so changes made by timers that came due are in place when this
  // returns.
  MainQueue::shared().advance(seconds);
  layout();
}

void ScreenDriver::settle() {
  MainQueue::shared().runUntilIdle();
  layout();
}

}  // namespace platform
