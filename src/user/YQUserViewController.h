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
// table screen then). Meanwhile it carries the two account rows of the settings (the mobile
// number and the password change) and lists the stored children, each with "查看信息", which
// opens the child's profile.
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
  const std::shared_ptr<platform::Button>& mobileButton();
  const std::shared_ptr<platform::Button>& changePasswordButton();

 private:
  std::shared_ptr<platform::Button> mobileButton_;
  std::shared_ptr<platform::Button> changePasswordButton_;
  YQTableViewStyle style_;
  void rebuildBabyRows();

  int reloadCount_ = 0;
  std::vector<std::shared_ptr<platform::View>> babyRows_;
};
