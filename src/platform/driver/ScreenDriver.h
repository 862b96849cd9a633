#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/driver/MessageRecorder.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/PageViewController.h"
#include "platform/ui/TouchDispatcher.h"

namespace platform {
class AlertController;
class View;
class ViewController;
class Window;

// Does on screen what a person does, for tests and the program: looks (find, dump), taps, types,
// answers alerts, goes back, waits (the manual clock). Searches cover the shown windows, alert
// windows first, the frontmost views first, and skip hidden views.
class ScreenDriver {
 public:
  // What to look for; every field given must match.
  struct Query {
    std::optional<std::string> text = std::nullopt;       // a text the view itself shows, whole
    std::optional<std::string> name = std::nullopt;       // its accessibility name
    std::optional<std::string> className = std::nullopt;  // "Button", "YQLoginTextFieldCell"
    std::optional<std::string> image = std::nullopt;      // the name of an image it shows
    bool includeHidden = false;
  };

  // Starts from a clean screen: no windows, the default screen size (or `screenSize`), the
  // default keyboard. Make it after TestHome.
  ScreenDriver();
  explicit ScreenDriver(Size screenSize);
  // A driver for what is on screen now, changing nothing (the program drives the running
  // application with it).
  static ScreenDriver attached();

  // ---- Looking
  std::vector<std::shared_ptr<View>> findAll(const Query& query,
                                             const std::shared_ptr<View>& within = nullptr);
  std::shared_ptr<View> find(const Query& query, const std::shared_ptr<View>& within = nullptr);
  std::shared_ptr<View> findText(const std::string& text,
                                 const std::shared_ptr<View>& within = nullptr);
  std::shared_ptr<View> findName(const std::string& name,
                                 const std::shared_ptr<View>& within = nullptr);
  std::shared_ptr<View> findImage(const std::string& image,
                                  const std::shared_ptr<View>& within = nullptr);
  template <class T>
  std::shared_ptr<T> findClass(const std::shared_ptr<View>& within = nullptr) {
    for (auto& view : findAll(Query{}, within)) {
      if (auto typed = std::dynamic_pointer_cast<T>(view)) return typed;
    }
    return nullptr;
  }
  // The views a person would call `what`: those showing it as text, else as an image's name,
  // else named so (frontmost first).
  std::vector<std::shared_ptr<View>> findAllCalled(const std::string& what);
  // The screen the user sees in the key window (inside containers and presentations).
  // The topmost shown window under `point` (screen coordinates) and the deepest view there that
  // takes touches, as a finger put there would find; null when nothing is.
  std::shared_ptr<Window> windowAt(Point point);
  std::shared_ptr<View> viewAt(Point point);
  std::shared_ptr<ViewController> visibleScreen();
  // The alert or action sheet shown on top, if any.
  std::shared_ptr<AlertController> visibleAlert();
  std::shared_ptr<Window> keyWindow();
  // Lays out every shown window.
  void layout();
  // Drags each scroll view around `view` that scrolls (not by pages, which a person turns on
  // purpose) until the view shows whole in it, or at least in part when it is larger.
  void scrollIntoSight(const std::shared_ptr<View>& view);
  // The shown windows as text, topmost first (or one view's tree).
  std::string dump(bool includeHidden = false);
  std::string dump(const std::shared_ptr<View>& view, bool includeHidden = false);

  // ---- Acting
  // A view is touched as a person touches it: a view that lies outside what a scroll view
  // around it shows (a row below the fold) is first scrolled into sight by a finger's drag.
  TouchResult tap(const std::shared_ptr<View>& view);
  // A tap at `point` in the view's coordinates (a spot on a picture).
  TouchResult tap(const std::shared_ptr<View>& view, Point point);
  // Taps the view that shows `text` (fails when none does).
  TouchResult tap(const std::string& text);
  // Taps the view with this accessibility name (image-only views: avatars, map nodes).
  TouchResult tapName(const std::string& name);
  // Taps the link that shows `text` in a link label.
  TouchResult tapLink(const std::string& text);
  TouchResult longPress(const std::shared_ptr<View>& view);
  // A tap or a press held at `point` of the screen, on whatever is there.
  TouchResult tapAt(Point point);
  TouchResult longPressAt(Point point);
  // A finger put down at `point` of the screen and moved by `distance`.
  TouchResult dragAt(Point point, Point distance);
  TouchResult pan(const std::shared_ptr<View>& view, Point translation);
  // A finger put down at `from` and moved to `to` in the view's coordinates (a control tracks
  // it: sliders, custom controls); then lays out.
  TouchResult drag(const std::shared_ptr<View>& view, Point from, Point to);
  // A finger drags the scroll view under `view` so that its content moves on by `distance`
  // (positive y: further down the list), as far as the content goes; then lays out.
  TouchResult scroll(const std::shared_ptr<View>& view, Point distance);
  // Taps the field (it becomes first responder), then types the text as one insertion: the
  // delegate's should-change check, then the editing-changed event. False when refused.
  bool type(const std::shared_ptr<View>& field, const std::string& text);
  // Composition in the field being edited: marked text, then the committed text.
  bool compose(const std::shared_ptr<View>& field, const std::string& marked);
  bool commit(const std::shared_ptr<View>& field, const std::string& text);
  // Deletes every character, one backspace at a time.
  bool clear(const std::shared_ptr<View>& field);
  // The return key: a field's should-return check and action, a text view's "\n" insertion.
  bool pressReturn(const std::shared_ptr<View>& field);
  // The view being edited (the first responder), if any.
  std::shared_ptr<View> focusedView();
  // Ends editing in the key window.
  void endEditing();
  // Chooses the action of the shown alert with this title; false when there is none.
  bool answerAlert(const std::string& actionTitle);
  // The back button of the visible navigation stack; false when there is none.
  bool goBack();
  // Swipes the table row that shows `text` to the left, then taps its delete button; fails
  // (saying why) when no row shows it or the row offers no delete.
  TouchResult deleteRow(const std::string& text);
  // Swipes the page container that shows `view` (Forward: to the next page); false when it
  // does not turn. The turn completes on the clock.
  bool swipe(const std::shared_ptr<View>& view, PageNavigationDirection direction);

  // Every message overlay shown since this driver was made (texts, start and end).
  MessageRecorder& messages() { return *messages_; }

  // The person picks this image file in the shown image picker; false without one.
  bool pickImage(const std::filesystem::path& file);

  // ---- Waiting
  // Moves the main queue's clock on, then lays out.
  void advance(double seconds);
  // Runs what is due now, then lays out.
  void settle();

 private:
  struct Attach {};
  explicit ScreenDriver(Attach) {}
  // A touch at `point` of the screen, handed the window under it and the point in that window.
  TouchResult touchAt(
      Point point, const std::function<TouchResult(const std::shared_ptr<Window>&, Point)>& touch);
  void reset(Size screenSize);
  std::shared_ptr<MessageRecorder> messages_ = std::make_shared<MessageRecorder>();
};

}  // namespace platform
