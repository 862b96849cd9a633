#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Observable.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class YQLoginViewModel;
namespace platform {
class Button;
class Control;
class ProgressHUD;
}  // namespace platform

// Sign-in with a user name (a user name, mobile number or e-mail address) and a password. It
// remembers the last user name that signed in, offers activation to accounts that were made
// through an outside account, and leads to the password reset.
class YQLoginViewController : public platform::ViewController,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate {
 public:
  using Text = std::optional<std::string>;
  using RowDescription = std::map<std::string, std::string>;
  static constexpr const char* kPageName = "account.login";
  static constexpr double kRowHeight = 64;

  YQLoginViewController();
  ~YQLoginViewController() override;

  platform::Observable<Text> userName;
  platform::Observable<Text> password;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void loginAction(platform::Control& sender);
  void forgetAction(platform::Control& sender);
  void touchEndEditing();
  void enableLoginButton();
  void setupObserver();
  void validThirdAccount();
  void showThirdAccountMessage();
  void login();
  static void saveUserName(const Text& userName);
  static Text localUserName();

  // The two rows: "key", "image", "highlighted", "placeholder".
  std::vector<RowDescription> keysArray() const;
  // The user name and password rows, which the outside-account binding screen shows too.
  static std::vector<RowDescription> credentialRows();
  const std::shared_ptr<platform::TableView>& tableView();
  const std::shared_ptr<platform::View>& tableHeaderView();
  const std::shared_ptr<platform::View>& tableFooterView();
  const std::shared_ptr<platform::Button>& loginButton();
  const std::shared_ptr<platform::Button>& forgetButton();
  YQLoginViewModel& viewModel();
  const std::shared_ptr<platform::ProgressHUD>& hud() const { return hud_; }

  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView& table,
                                                   const platform::IndexPath& path) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override {
    return kRowHeight;
  }

 private:
  std::weak_ptr<YQLoginViewController> weakSelf();
  void finishLogin(const nlohmann::json& reply);

  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::View> tableHeaderView_;
  std::shared_ptr<platform::View> tableFooterView_;
  std::shared_ptr<platform::Button> loginButton_;
  std::shared_ptr<platform::Button> forgetButton_;
  std::unique_ptr<YQLoginViewModel> viewModel_;
  std::shared_ptr<platform::ProgressHUD> hud_;
};
