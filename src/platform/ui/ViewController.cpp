/*
 * Drives a screen's life: it makes the view on first use, keeps the links between parent, child,
 * presenter and presented screen, and sends the appearance callbacks. present() and dismiss()
 * change the links and the window's views at once, then leave the last steps to a closure that
 * runs immediately or after kTransitionDuration. Both report through beginAppearanceTransition()
 * and endAppearanceTransition(), which move appearance_ through its states and pass the change on
 * to the children. Many methods call shared_from_this(), so a shared_ptr must already own the
 * screen.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/ScreenChanges.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassName.h"
#include "platform/ui/Display.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/LayoutGuide.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Window.h"

namespace platform {

ViewController::ViewController() = default;

ViewController::~ViewController() = default;

// view_ is set before viewDidLoad() runs, so an override there can call view() freely. A
// loadView() override must call setView() before it asks for view(), since a null view_ would
// start loadView() again.
ViewPtr ViewController::view() {
  if (!view_) {
    loadView();
    if (!view_) setView(std::make_shared<View>(Display::main().bounds()));
    viewDidLoad();
  }
  return view_;
}

void ViewController::setView(const ViewPtr& view) {
  ScreenChanges::mark();
  view_ = view;
  if (view_) view_->setOwningViewController(shared_from_this());
}

void ViewController::loadView() {
  auto v = std::make_shared<View>(Display::main().bounds());
  setView(v);
}

void ViewController::setTitle(std::optional<std::string> title) {
  ScreenChanges::mark();
  title_ = title;
  navigationItem()->setTitle(title);
}

const std::shared_ptr<NavigationItem>& ViewController::navigationItem() {
  if (!navigationItem_) navigationItem_ = std::make_shared<NavigationItem>();
  return navigationItem_;
}

const std::shared_ptr<TabBarItem>& ViewController::tabBarItem() {
  if (!tabBarItem_) {
    tabBarItem_ = std::make_shared<TabBarItem>();
    tabBarItem_->setTitle(title_);
  }
  return tabBarItem_;
}

void ViewController::setTabBarItem(std::shared_ptr<TabBarItem> item) {
  ScreenChanges::mark();
  tabBarItem_ = std::move(item);
}

void ViewController::addChild(const Ptr& child) {
  if (!child || child.get() == this) return;
  if (child->parent().get() == this) return;
  child->removeFromParent();
  child->willMoveToParent(shared_from_this());
  children_.push_back(child);
  child->parent_ = weak_from_this();
}

void ViewController::removeFromParent() {
  auto p = parent();
  if (!p) return;
  willMoveToParent(nullptr);
  // The parent's list may hold the last strong reference, and the erase would then destroy this
  // object before parent_ is reset.
  auto keep = shared_from_this();
  auto& list = p->children_;
  list.erase(std::remove(list.begin(), list.end(), keep), list.end());
  parent_.reset();
  didMoveToParent(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
  for (auto p = parent(); p; p = p->parent()) {
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
  }
  return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
  for (auto p = parent(); p; p = p->parent()) {
    if (auto tab = std::dynamic_pointer_cast<TabBarController>(p)) return tab;
  }
  return nullptr;
}

// ---- Presentation

ViewController::Ptr ViewController::presentedViewController() const {
  if (presented_) return presented_;
  // A weak pointer alone could name a screen that was dismissed but is still held elsewhere;
  // dismissal resets presenting_, so that tells whether the request still stands.
  auto requested = presentedOnRequest_.lock();
  return requested && requested->presenting_.lock() ? requested : nullptr;
}

ViewController::Ptr ViewController::presentingViewController() const {
  if (auto p = presenting_.lock()) return p;
  if (auto p = parent()) return p->presentingViewController();
  return nullptr;
}

void ViewController::present(const Ptr& screen, bool animated, std::function<void()> completion) {
  if (!screen) return;
  Ptr presenter = shared_from_this();
  while (auto p = presenter->parent()) presenter = p;
  // isViewLoaded() is asked first because view() would load the view just to find that it has no
  // window.
  auto window = presenter->isViewLoaded() ? presenter->view()->window() : nullptr;
  if (!window) {
    Log::warning("present " + screen->className() + " on " + className() +
                 ": its view is not in a window");
    return;
  }
  if (presenter->presented_) {
    Log::warning("present " + screen->className() + " on " + presenter->className() +
                 ", which is already presenting " + presenter->presented_->className());
    return;
  }
  // Read once so that the begin calls here and the end calls in finishPresentation() agree even if
  // the style changes during the animation.
  bool covers = screen->presentationStyle_ == ModalPresentationStyle::FullScreen;
  if (presenter.get() != this) presentedOnRequest_ = screen;
  presenter->presented_ = screen;
  screen->presenting_ = presenter;
  auto v = screen->view();
  v->setFrame(window->bounds());
  window->addSubview(v);
  screen->beginAppearanceTransition(true, animated);
  if (covers) presenter->beginAppearanceTransition(false, animated);
  window->layoutIfNeeded();
  auto finish = [presenter, screen, window, covers, completion = std::move(completion)]() mutable {
    presenter->finishPresentation(screen, window, covers, std::move(completion));
  };
  if (animated) {
    screen->animateTransition(window->bounds(), true);
    MainQueue::shared().after(kTransitionDuration, std::move(finish));
  } else {
    finish();
  }
}

void ViewController::animateTransition(const Rect& windowBounds, bool appearing) {
  if (!isViewLoaded()) return;
  std::shared_ptr<LayerAnimation> animation;
  double shown = 0, gone = 0;
  if (transitionStyle_ == ModalTransitionStyle::CrossDissolve) {
    animation = LayerAnimation::basic("opacity");
    shown = 1;
  } else {
    // The view's middle, on screen and just below the bottom edge.
    animation = LayerAnimation::basic("position.y");
    // For a view filling a window 800 high, shown is 400 and gone is 1200: the view's top then
    // lies at 800, the window's lower edge. Appearing runs from 1200 to 400, dismissal from 400 to
    // 1200.
    shown = view_->frame().midY();
    gone = shown + windowBounds.height();
  }
  animation->fromValue = appearing ? gone : shown;
  animation->toValue = appearing ? shown : gone;
  animation->duration = kTransitionDuration;
  view_->layer().addAnimation(animation, kTransitionAnimationKey);
}

void ViewController::finishPresentation(const Ptr& screen, const std::shared_ptr<Window>&,
                                        bool covers, std::function<void()> completion) {
  // Taken out only now, so the presenter stays in place behind the incoming screen during the
  // animation. dismiss() clears presented_ at once, so a dismissal made before this runs fails the
  // test and the presenter's view stays in the window.
  if (presented_ == screen && covers && isViewLoaded()) view_->removeFromSuperview();
  if (covers) endAppearanceTransition();
  screen->endAppearanceTransition();
  if (completion) completion();
}

// The target is the screen presented here or, without one, the nearest screen from this one
// upwards that has a presenter. With neither, the completion still runs and nothing else happens.
void ViewController::dismiss(bool animated, std::function<void()> completion) {
  Ptr self = shared_from_this();
  Ptr target = presented_;
  if (!target) {
    auto presenter = presentingViewController();
    if (!presenter) {
      if (completion) completion();
      return;
    }
    for (Ptr p = self; p; p = p->parent()) {
      if (p->presenting_.lock()) {
        target = p;
        break;
      }
    }
  }
  if (!target) return;
  Ptr presenter = target->presenting_.lock();
  // Everything presented above the target goes with it, topmost first.
  std::vector<Ptr> chain;
  // If A presents B and B presents C, dismissing on A gives the chain B, C. The strong pointers
  // also keep these screens alive once the links are cut.
  for (Ptr p = target; p; p = p->presented_) chain.push_back(p);
  std::shared_ptr<Window> window = target->isViewLoaded() ? target->view()->window() : nullptr;
  bool covered = target->presentationStyle_ == ModalPresentationStyle::FullScreen;
  if (presenter) presenter->presented_ = nullptr;
  for (auto& p : chain) {
    p->presenting_.reset();
    p->beginAppearanceTransition(false, animated);
  }
  // A finished full-screen presentation has removed the presenter's view, so it goes back below
  // the target before the target leaves. A view that still has a superview is left where it is.
  if (presenter && covered && window && presenter->isViewLoaded() &&
      !presenter->view()->superview()) {
    presenter->view()->setFrame(window->bounds());
    window->insertSubviewBelow(presenter->view(), target->view());
  }
  if (presenter && covered) presenter->beginAppearanceTransition(true, animated);
  if (window) window->layoutIfNeeded();
  auto finish = [presenter, chain, covered, completion = std::move(completion)] {
    // Walks from the chain's end: with B, C in it, C's view is removed and C gets its did-call
    // before B.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      if ((*it)->isViewLoaded()) (*it)->view()->removeFromSuperview();
      (*it)->presented_ = nullptr;
      (*it)->endAppearanceTransition();
    }
    if (presenter && covered) presenter->endAppearanceTransition();
    if (completion) completion();
  };
  if (animated) {
    if (window) target->animateTransition(window->bounds(), false);
    MainQueue::shared().after(kTransitionDuration, finish);
  } else {
    finish();
  }
}

// ---- Layout guides

const std::shared_ptr<LayoutGuide>& ViewController::topLayoutGuide() {
  if (!topGuide_) {
    std::weak_ptr<ViewController> weak = weak_from_this();
    // This screen owns the guide, which is given the closure, so a strong pointer here could form
    // a cycle that keeps both alive.
    topGuide_ = std::make_shared<LayoutGuide>(view(), [weak] {
      auto self = weak.lock();
      return self ? Rect{0, 0, 0, self->topLayoutGuideLength()} : Rect{};
    });
  }
  return topGuide_;
}

const std::shared_ptr<LayoutGuide>& ViewController::bottomLayoutGuide() {
  if (!bottomGuide_) {
    std::weak_ptr<ViewController> weak = weak_from_this();
    bottomGuide_ = std::make_shared<LayoutGuide>(view(), [weak] {
      auto self = weak.lock();
      if (!self || !self->isViewLoaded()) return Rect{};
      // With a view 800 high and a shown tab bar of 50, the guide starts at y 750 and is 50 high;
      // without a shown tab bar it has no height and lies at 800.
      double length = self->bottomLayoutGuideLength();
      double height = self->view_->bounds().size.height;
      return Rect{0, height - length, 0, length};
    });
  }
  return bottomGuide_;
}

double ViewController::topLayoutGuideLength() const {
  double length = Application::shared().isStatusBarHidden() ? 0 : Display::main().statusBarHeight();
  if (auto nav = navigationController(); nav && !nav->isNavigationBarHidden()) {
    length += nav->navigationBar()->bounds().size.height;
  }
  return length;
}

double ViewController::bottomLayoutGuideLength() const {
  auto tab = tabBarController();
  if (!tab || tab->tabBar()->isHidden()) return 0;
  return tab->tabBar()->bounds().size.height;
}

// ---- Appearance

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  auto keep = shared_from_this();
  if (appearing) {
    // A repeated call in the same direction stops here, before the callback and the children, so
    // nothing is sent twice.
    if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
    view();
    appearance_ = Appearance::Appearing;
    viewWillAppear(animated);
  } else {
    if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) return;
    appearance_ = Appearance::Disappearing;
    viewWillDisappear(animated);
  }
  appearingAnimated_ = animated;
  // The children are collected after the callback, so one whose view was added there can be
  // included; if it already began by itself, its own state check ignores this call.
  for (auto& child : childrenForAppearance()) child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
  auto keep = shared_from_this();
  if (appearance_ == Appearance::Appearing) {
    appearance_ = Appearance::Appeared;
    viewDidAppear(appearingAnimated_);
  } else if (appearance_ == Appearance::Disappearing) {
    appearance_ = Appearance::Disappeared;
    viewDidDisappear(appearingAnimated_);
  } else {
    return;
  }
  for (auto& child : childrenForAppearance()) child->endAppearanceTransition();
}

std::vector<ViewController::Ptr> ViewController::childrenForAppearance() const {
  std::vector<Ptr> shown;
  for (const auto& child : children_) {
    // The loaded check keeps child->view() from loading a view merely to test where it is.
    if (view_ && child->isViewLoaded() && child->view()->isDescendantOf(view_.get()))
      shown.push_back(child);
  }
  return shown;
}

void ViewController::rootViewDidMoveToWindow() {
  auto p = parent();
  if (!p || p->managesChildAppearance()) return;
  auto keep = shared_from_this();
  bool inWindow = view_ && view_->window();
  // A screen already in the state that fits the move matches neither branch, so it gets no second
  // callback.
  if (inWindow && appearance_ == Appearance::Disappeared && p->isVisible()) {
    beginAppearanceTransition(true, false);
    // A parent still appearing finishes its children with itself.
    if (p->appearance() == Appearance::Appeared) endAppearanceTransition();
  } else if (!inWindow && appearance_ == Appearance::Appeared) {
    beginAppearanceTransition(false, false);
    endAppearanceTransition();
  }
}

ViewController::Ptr ViewController::visibleScreen() { return shared_from_this(); }

// typeid on the dereferenced object gives the run-time class, so a subclass is reported under its
// own name.
std::string ViewController::className() const { return shortClassName(typeid(*this)); }

}  // namespace platform
