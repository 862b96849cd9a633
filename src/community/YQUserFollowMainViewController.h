#pragma once

#include <memory>

#include "community/YQColumnistNavBar.h"
#include "platform/ui/ViewController.h"

class YQUserFollowsViewController;
class YQUserFansViewController;

// "关注": the tabs "我关注的人" and "粉丝" over the list of the chosen tab. The two lists are
// children made when the view loads; each loads its first page the first time it is shown,
// and switching tabs reloads nothing.
class YQUserFollowMainViewController : public platform::ViewController {
 public:
  static constexpr double kNavBarHeight = 35;

  YQUserFollowMainViewController();

  const std::shared_ptr<YQColumnistNavBar>& navBar();
  const std::shared_ptr<platform::View>& contentView();
  const std::shared_ptr<platform::ViewController>& currentController() const {
    return currentController_;
  }
  const std::shared_ptr<YQUserFollowsViewController>& followsController() const { return follows_; }
  const std::shared_ptr<YQUserFansViewController>& fansController() const { return fans_; }

  void viewDidLoad() override;
  // Shows the list in the content area, in place of the one shown (also when it is the same).
  void showController(const std::shared_ptr<platform::ViewController>& controller);

 private:
  std::shared_ptr<YQColumnistNavBar> navBar_;
  std::shared_ptr<platform::View> contentView_;
  std::shared_ptr<platform::ViewController> currentController_;
  std::shared_ptr<YQUserFollowsViewController> follows_;
  std::shared_ptr<YQUserFansViewController> fans_;
};
