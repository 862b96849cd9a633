#pragma once

#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

class YQBabyModel;
namespace platform {
class Button;
class Control;
}  // namespace platform

enum class YQTableViewStyle { Plain, Grouped };

// The user centre, root of the "我的" tab (a stand-in until the user centre lands; it becomes a
// table screen then). Meanwhile it carries the profile and the follows entries, the two account
// rows of the settings (the mobile number and the password change) and lists the stored
// children, each with "查看信息", which opens the child's profile.
class YQUserViewController : public platform::ViewController {
 public:
  explicit YQUserViewController(YQTableViewStyle style);
  YQTableViewStyle style() const { return style_; }
  // Reads the stored children into the child bar.
  void reloadBabyData();
  int reloadCount() const { return reloadCount_; }
  void viewDidLoad() override;
  // Opens the child's profile over the tab bar.
  void showBabyProfile(const std::shared_ptr<YQBabyModel>& baby);

  // Opens the mobile binding only while the stored user has no valid number.
  void mobileAction(platform::Control& sender);
  void changePasswordAction(platform::Control& sender);
  // Push the profile and the follows and fans screens over the tab bar.
  void profileAction(platform::Control& sender);
  void followAction(platform::Control& sender);
  const std::shared_ptr<platform::Button>& mobileButton();
  const std::shared_ptr<platform::Button>& changePasswordButton();
  const std::shared_ptr<platform::Button>& profileButton();
  const std::shared_ptr<platform::Button>& followButton();

 private:
  std::shared_ptr<platform::Button> mobileButton_;
  std::shared_ptr<platform::Button> changePasswordButton_;
  std::shared_ptr<platform::Button> profileButton_;
  std::shared_ptr<platform::Button> followButton_;
  // A button of the entry column that runs `action`.
  std::shared_ptr<platform::Button> entryButton(
      const std::string& title, void (YQUserViewController::*action)(platform::Control&));
  void pushOverTabBar(const std::shared_ptr<platform::ViewController>& screen);
  YQTableViewStyle style_;
  void rebuildBabyRows();

  int reloadCount_ = 0;
  std::vector<std::shared_ptr<platform::View>> babyRows_;
};
