#pragma once

#include <memory>
#include <optional>

#include "platform/services/SocialShareClient.h"
#include "platform/ui/ViewController.h"

namespace platform {
class Button;
class Control;
class Label;
}  // namespace platform

// The choice for an outside account the service does not know yet: bind it to an existing
// account, or make a new account for it.
class YQThirdLoginBindViewController : public platform::ViewController {
 public:
  std::optional<platform::SnsAccount> snsAccount;

  void viewDidLoad() override;

  void hadAccountAction(platform::Control& sender);
  void noAccountAction(platform::Control& sender);

  const std::shared_ptr<platform::Label>& nameLabel();
  const std::shared_ptr<platform::Label>& hadAccountLabel();
  const std::shared_ptr<platform::Button>& hadAccountButton();
  const std::shared_ptr<platform::Label>& noAccountLabel();
  const std::shared_ptr<platform::Button>& noAccountButton();

 private:
  std::shared_ptr<platform::Button> makeButton(
      const std::string& title, const platform::Color& background,
      void (YQThirdLoginBindViewController::*action)(platform::Control&));

  std::shared_ptr<platform::Label> nameLabel_;
  std::shared_ptr<platform::Label> hadAccountLabel_;
  std::shared_ptr<platform::Button> hadAccountButton_;
  std::shared_ptr<platform::Label> noAccountLabel_;
  std::shared_ptr<platform::Button> noAccountButton_;
};
