#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/LayoutGuide.h"
#include "platform/ui/View.h"

namespace platform {

class LayoutGuide;
class NavigationController;
class NavigationItem;
class TabBarController;
class TabBarItem;

enum class ModalPresentationStyle { FullScreen, OverFullScreen };
// How an animated presentation brings the screen in (and its dismissal takes it out): from the
// bottom edge, or by fading.
enum class ModalTransitionStyle { CoverVertical, CrossDissolve };

// A screen: it makes its view on first use (loadView, then viewDidLoad) and is told when it
// appears and disappears (pushed, popped, presented, dismissed, selected in a tab, made or
// replaced as a window's root). Containers hold their children; presentation links a presenter
// and the screen it presents.
class ViewController : public std::enable_shared_from_this<ViewController> {
 public:
  using Ptr = std::shared_ptr<ViewController>;
  enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
  // Push, pop, present and dismiss animations last this long (completions run after it).
  static constexpr double kTransitionDuration = 0.35;

  ViewController();
  virtual ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // ---- The view
  ViewPtr view();  // made on first use
  bool isViewLoaded() const { return view_ != nullptr; }
  const ViewPtr& viewIfLoaded() const { return view_; }
  // For loadView overrides.
  void setView(const ViewPtr& view);
  // Makes a plain view as large as the screen.
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}
  virtual void didReceiveMemoryWarning() {}

  // ---- Titles and bar items
  const std::optional<std::string>& title() const { return title_; }
  // Also the navigation item's title.
  virtual void setTitle(std::optional<std::string> title);
  const std::shared_ptr<NavigationItem>& navigationItem();
  const std::shared_ptr<TabBarItem>& tabBarItem();
  void setTabBarItem(std::shared_ptr<TabBarItem> item);
  bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
  void setHidesBottomBarWhenPushed(bool hides) {
    hidesBottomBarWhenPushed_ = hides;
    ScreenChanges::mark();
  }

  // ---- Relations
  Ptr parent() const { return parent_.lock(); }
  const std::vector<Ptr>& children() const { return children_; }
  void addChild(const Ptr& child);
  void removeFromParent();
  virtual void willMoveToParent(const Ptr& /*parent*/) {}
  virtual void didMoveToParent(const Ptr& /*parent*/) {}
  // Containers set and clear the parent of the children they hold.
  void setParentForContainer(const Ptr& parent) {
    parent_ = parent;
    ScreenChanges::mark();
  }
  // The nearest container of that kind above this screen.
  std::shared_ptr<NavigationController> navigationController() const;
  std::shared_ptr<TabBarController> tabBarController() const;

  // ---- Presentation
  // Presents `screen` over the whole window from the outermost screen of this one's containers.
  // Nothing happens (and a warning is logged) when that screen already presents one or is not
  // in a window.
  void present(const Ptr& screen, bool animated, std::function<void()> completion = nullptr);
  // Dismisses what this screen presents, or this screen itself when it is presented.
  void dismiss(bool animated, std::function<void()> completion = nullptr);
  Ptr presentingViewController() const;
  // What this screen presents; for a screen inside a container, also what it asked to present
  // (the root-most container presents it) while that is still presented.
  Ptr presentedViewController() const;
  ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
  void setModalPresentationStyle(ModalPresentationStyle style) {
    presentationStyle_ = style;
    ScreenChanges::mark();
  }
  // The presented screen's view runs the transition as a layer animation under the key
  // kTransitionAnimationKey ("position.y" or "opacity"), on the main queue's clock.
  static constexpr const char* kTransitionAnimationKey = "transition";
  ModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
  void setModalTransitionStyle(ModalTransitionStyle style) {
    transitionStyle_ = style;
    ScreenChanges::mark();
  }
  // A screen that defines the presentation context keeps what is shown over the current
  // context (a search's results) inside its own area.
  bool definesPresentationContext() const { return definesPresentationContext_; }
  void setDefinesPresentationContext(bool defines) {
    definesPresentationContext_ = defines;
    ScreenChanges::mark();
  }

  // ---- Layout guides: the bars above and below the content.
  const std::shared_ptr<LayoutGuide>& topLayoutGuide();
  const std::shared_ptr<LayoutGuide>& bottomLayoutGuide();
  // Status bar plus a shown navigation bar; the tab bar when it is shown.
  double topLayoutGuideLength() const;
  double bottomLayoutGuideLength() const;

  // ---- Appearance
  Appearance appearance() const { return appearance_; }
  bool isVisible() const {
    return appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing;
  }
  // Sends viewWillAppear / viewWillDisappear when the state allows it, and passes the
  // transition on to the children that appear with this screen.
  void beginAppearanceTransition(bool appearing, bool animated);
  // Sends the matching did-call.
  void endAppearanceTransition();
  // Children shown with this screen: a container's visible ones; for a plain screen, the
  // children whose views are inside its view.
  virtual std::vector<Ptr> childrenForAppearance() const;
  // Containers move their children's views and tell them of appearance themselves; a plain
  // screen's child appears when its view enters a shown window while the parent is visible,
  // and disappears when it leaves.
  virtual bool managesChildAppearance() const { return false; }
  // Called by the root view when it enters or leaves a window.
  void rootViewDidMoveToWindow();
  // The screen the user sees inside this one (containers answer their visible child's).
  virtual Ptr visibleScreen();

  // The orientations this screen may be shown in (InterfaceOrientationMask bits).
  virtual unsigned supportedInterfaceOrientations() const { return OrientationPortrait; }
  virtual bool shouldAutorotate() const { return true; }

  virtual std::string className() const;

 protected:
  // The stack or list a container keeps (its children, in order).
  std::vector<Ptr>& mutableChildren() { return children_; }

 private:
  void finishPresentation(const Ptr& screen, const std::shared_ptr<Window>& window, bool covers,
                          std::function<void()> completion);
  // Starts the view's transition animation for an animated presentation or dismissal.
  void animateTransition(const Rect& windowBounds, bool appearing);

  ViewPtr view_;
  std::optional<std::string> title_;
  std::shared_ptr<NavigationItem> navigationItem_;
  std::shared_ptr<TabBarItem> tabBarItem_;
  bool hidesBottomBarWhenPushed_ = false;
  std::weak_ptr<ViewController> parent_;
  std::vector<Ptr> children_;
  std::weak_ptr<ViewController> presenting_;
  Ptr presented_;
  // What this screen asked a container above it to present.
  std::weak_ptr<ViewController> presentedOnRequest_;
  ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
  ModalTransitionStyle transitionStyle_ = ModalTransitionStyle::CoverVertical;
  bool definesPresentationContext_ = false;
  std::shared_ptr<LayoutGuide> topGuide_;
  std::shared_ptr<LayoutGuide> bottomGuide_;
  Appearance appearance_ = Appearance::Disappeared;
  bool appearingAnimated_ = false;
};

using ViewControllerPtr = std::shared_ptr<ViewController>;

}  // namespace platform
