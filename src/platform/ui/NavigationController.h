#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace platform {

class NavigationBar;

// A stack of screens with a navigation bar. Screens are pushed and popped, animated (the
// did-calls and the completion come kTransitionDuration later on the main queue's clock) or
// not (at once).
class NavigationController : public ViewController {
 public:
  using Completion = std::function<void()>;

  NavigationController();
  static std::shared_ptr<NavigationController> make(const ViewControllerPtr& root);

  const std::vector<ViewControllerPtr>& viewControllers() const { return children(); }
  void setViewControllers(const std::vector<ViewControllerPtr>& screens, bool animated = false);
  ViewControllerPtr topViewController() const;
  // The top screen, or what it presents.
  ViewControllerPtr visibleViewController() const;

  void pushViewController(const ViewControllerPtr& screen, bool animated,
                          Completion completion = nullptr);
  // Answers the popped screen; nothing when only the root is left.
  ViewControllerPtr popViewController(bool animated, Completion completion = nullptr);
  std::vector<ViewControllerPtr> popToRootViewController(bool animated,
                                                         Completion completion = nullptr);
  std::vector<ViewControllerPtr> popToViewController(const ViewControllerPtr& screen, bool animated,
                                                     Completion completion = nullptr);

  const std::shared_ptr<NavigationBar>& navigationBar() const { return bar_; }
  bool isNavigationBarHidden() const;
  void setNavigationBarHidden(bool hidden, bool animated = false);

  void loadView() override;
  void viewDidLayoutSubviews() override;
  std::vector<ViewControllerPtr> childrenForAppearance() const override;
  bool managesChildAppearance() const override { return true; }
  ViewControllerPtr visibleScreen() override;

 private:
  // Moves from the current top to `incoming` (already on the stack), sending appearance calls.
  void transition(const ViewControllerPtr& outgoing, std::vector<ViewControllerPtr> removed,
                  bool animated, Completion completion);
  void showTop();
  void refreshBar();

  std::shared_ptr<NavigationBar> bar_;
};

using NavigationControllerPtr = std::shared_ptr<NavigationController>;

}  // namespace platform
