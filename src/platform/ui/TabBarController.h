#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/ViewController.h"

namespace platform {

class TabBar;
class TabBarItem;

// Screens side by side behind a tab bar; one is shown at a time.
class TabBarController : public ViewController {
 public:
  using DidSelect = std::function<void(TabBarController&, const ViewControllerPtr&)>;

  TabBarController();

  void setViewControllers(const std::vector<ViewControllerPtr>& screens);
  const std::vector<ViewControllerPtr>& viewControllers() const { return children(); }
  std::size_t selectedIndex() const { return selected_; }
  // Shows another tab (its screen appears, the old one disappears); no callbacks.
  void setSelectedIndex(std::size_t index);
  ViewControllerPtr selectedViewController() const;
  void setSelectedViewController(const ViewControllerPtr& screen);
  const std::shared_ptr<TabBar>& tabBar() const { return bar_; }
  double tabBarHeight() const;

  // The user's tap on a tab: selects it, then tabBarDidSelectItem(), then the did-select
  // callback.
  void selectTabByUser(std::size_t index);
  virtual void tabBarDidSelectItem(TabBar& /*bar*/, TabBarItem& /*item*/) {}
  void setDidSelectViewController(DidSelect callback) {
    didSelect_ = std::move(callback);
    ScreenChanges::mark();
  }
  // Hides the tab bar while the selected stack's top screen asked for it when pushed.
  void updateTabBarVisibility();
  // The tab bar hidden by the screen (independent of pushed screens).
  void setTabBarHidden(bool hidden);

  void loadView() override;
  void viewDidLayoutSubviews() override;
  std::vector<ViewControllerPtr> childrenForAppearance() const override;
  bool managesChildAppearance() const override { return true; }
  ViewControllerPtr visibleScreen() override;

 private:
  void showSelected();

  std::shared_ptr<TabBar> bar_;
  std::size_t selected_ = 0;
  bool barHiddenByScreen_ = false;
  DidSelect didSelect_;
};

using TabBarControllerPtr = std::shared_ptr<TabBarController>;

}  // namespace platform
