/*
 * Keeps a window's visibility in step with the application and with the appearance calls of its
 * screens. Showing tells the application first and then lets the root screen appear; hiding takes
 * the root and the screens presented over it through disappearance before the application is told.
 * Replacing the root of a visible window interleaves both, while on a hidden window it only swaps
 * views. A shared_ptr must own the window before a root is set.
 */
#include "platform/ui/Window.h"

#include "platform/base/ScreenChanges.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/ViewController.h"

namespace platform {

Window::Window() : Window(Display::main().bounds()) {}

Window::Window(const Rect& frame) : View(frame) { setHidden(true); }

Window::~Window() = default;

void Window::setRootViewController(const std::shared_ptr<ViewController>& root) {
  ScreenChanges::mark();
  if (root == root_) return;
  auto self = std::static_pointer_cast<Window>(shared_from_this());
  auto old = root_;
  // Loading the view can run the screen's own code, so it happens before visibility is read and
  // the old screens start to leave.
  if (root) root->view();
  bool shown = isVisible();
  std::vector<std::shared_ptr<ViewController>> leaving;
  if (old) {
    // The chain is collected up front, which keeps these screens alive and in order while their
    // views are removed.
    for (auto p = old; p; p = p->presentedViewController()) leaving.push_back(p);
  }
  if (shown) {
    for (auto& p : leaving) p->beginAppearanceTransition(false, false);
  }
  for (auto& p : leaving) {
    if (p->isViewLoaded() && p->viewIfLoaded()->superview().get() == this) {
      p->viewIfLoaded()->removeFromSuperview();
    }
  }
  root_ = root;
  if (root_) {
    auto v = root_->view();
    v->setFrame(bounds());
    // Index 0 puts the root's view beneath the window's other subviews.
    insertSubview(v, 0);
    if (shown) root_->beginAppearanceTransition(true, false);
  }
  if (shown) {
    // Layout comes before the closing calls, so screens hear that they have appeared with their
    // frames set.
    layoutIfNeeded();
    for (auto& p : leaving) p->endAppearanceTransition();
    if (root_) root_->endAppearanceTransition();
  }
}

void Window::makeKeyAndVisible() {
  setHidden(false);
  makeKeyWindow();
}

void Window::makeKeyWindow() {
  Application::shared().makeKey(std::static_pointer_cast<Window>(shared_from_this()));
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

bool Window::isVisible() const { return !isHidden() && Application::shared().holds(this); }

void Window::hiddenDidChange() {
  // shared_from_this() would throw while no shared_ptr owns the window.
  if (weak_from_this().expired()) return;  // still being made
  auto self = std::static_pointer_cast<Window>(shared_from_this());
  if (!isHidden()) {
    Application::shared().windowDidShow(self);
    if (root_) {
      root_->beginAppearanceTransition(true, false);
      layoutIfNeeded();
      root_->endAppearanceTransition();
    }
  } else {
    if (root_) {
      for (auto p = root_; p; p = p->presentedViewController())
        p->beginAppearanceTransition(false, false);
      // A second pass, so that every screen has begun to leave before the first one ends.
      for (auto p = root_; p; p = p->presentedViewController()) p->endAppearanceTransition();
    }
    // The application may let go of the window here; `self` keeps it alive until the method
    // returns.
    Application::shared().windowDidHide(self);
  }
}

void Window::layoutSubviews() {
  for (auto p = root_; p; p = p->presentedViewController()) {
    // A view that is not loaded, or sits in another parent, is left alone.
    if (p->isViewLoaded() && p->viewIfLoaded()->superview().get() == this) {
      p->viewIfLoaded()->setFrame(bounds());
    }
  }
}

void Window::describe(std::vector<std::string>& facts) const {
  if (level_ != WindowLevel::Normal) facts.push_back("level=" + formatNumber(level_));
  if (isKeyWindow()) facts.push_back("key");
  View::describe(facts);
}

}  // namespace platform
