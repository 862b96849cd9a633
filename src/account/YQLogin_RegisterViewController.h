#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/services/SocialShareClient.h"
#include "platform/ui/ViewController.h"

class YQLoginViewModel;
namespace platform {
class Button;
class Control;
class ImageView;
}  // namespace platform

// The sign-in landing screen, the root of a new navigation stack whenever nobody is signed in:
// sign-in, registration, and the WeChat, QQ and Weibo buttons of the applications installed.
class YQLogin_RegisterViewController : public platform::ViewController {
 public:
  static constexpr const char* kPageName = "account.home";

  YQLogin_RegisterViewController();
  ~YQLogin_RegisterViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void loginAction(platform::Control& sender);
  void registerAction(platform::Control& sender);
  void wechatAction(platform::Control& sender);
  void qqAction(platform::Control& sender);
  void weiboAction(platform::Control& sender);
  // A known outside account enters the application; an unknown one opens the bind choice.
  void validSnsAccount(const std::optional<platform::SnsAccount>& account);

  const std::shared_ptr<platform::ImageView>& backgroundView();
  const std::shared_ptr<platform::ImageView>& logoView();
  const std::shared_ptr<platform::Button>& loginButton();
  const std::shared_ptr<platform::Button>& registerButton();
  const std::shared_ptr<platform::Button>& wechatButton();
  const std::shared_ptr<platform::Button>& qqButton();
  const std::shared_ptr<platform::Button>& weiboButton();
  // The outside-account buttons of the installed applications, in the order WeChat, QQ, Weibo.
  std::vector<std::shared_ptr<platform::Button>> snsButtons();
  YQLoginViewModel& viewModel();

 private:
  void placeSnsButtons();
  std::shared_ptr<platform::Button> imageButton(
      const std::string& image, void (YQLogin_RegisterViewController::*action)(platform::Control&));
  std::function<void(std::optional<platform::SnsAccount>)> toValidSnsAccount();

  std::shared_ptr<platform::ImageView> backgroundView_;
  std::shared_ptr<platform::ImageView> logoView_;
  std::shared_ptr<platform::Button> loginButton_;
  std::shared_ptr<platform::Button> registerButton_;
  std::shared_ptr<platform::Button> wechatButton_;
  std::shared_ptr<platform::Button> qqButton_;
  std::shared_ptr<platform::Button> weiboButton_;
  std::unique_ptr<YQLoginViewModel> viewModel_;
};
