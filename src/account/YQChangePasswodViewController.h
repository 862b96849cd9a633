/*
 * Declares a screen that is its own table data source and delegate and keeps the two typed
 * passwords as observable values. The cells write those values, enableButton derives the button's
 * state from them, and changePassword sends them. Table, footer and button are made by their
 * accessors on first use, so callers should go through these and not read the pointers directly.
 */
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

class YQUserApi;
namespace platform {
class Button;
class Control;
}  // namespace platform

// The signed-in user changes the password: the current one and a new one. The user stays
// signed in.
class YQChangePasswodViewController : public platform::ViewController,
                                      public platform::TableViewDataSource,
                                      public platform::TableViewDelegate {
 public:
  using Text = std::optional<std::string>;
  using RowDescription = std::map<std::string, std::string>;
  static constexpr const char* kPageName = "account.changePassword";
  // Serves as title and placeholder, and also as the key by which cellForRowAtIndexPath tells the
  // old-password row from the new one.
  static constexpr const char* kOldTitle = "旧密码";
  static constexpr const char* kNewTitle = "新密码";
  static constexpr const char* kPasswordMessage = "密码为6-30位的数字、字母或下划线";

  YQChangePasswodViewController();
  // Defined in the .cpp, where YQUserApi is a complete type; the unique_ptr member cannot be
  // destroyed with only the forward declaration above.
  ~YQChangePasswodViewController() override;

  // Unset until the user types, hence the optional; unset and empty text both have to count as not
  // filled in.
  platform::Observable<Text> oldPassword;
  platform::Observable<Text> password;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void doneAction(platform::Control& sender);
  // Can be called without the button, as it repeats the emptiness checks itself.
  void changePassword();
  void enableButton();

  // One section per row: "title" and "placeholder".
  std::vector<std::vector<RowDescription>> keysArray() const;
  const std::shared_ptr<platform::TableView>& tableView();
  const std::shared_ptr<platform::View>& tableFooterView();
  const std::shared_ptr<platform::Button>& doneButton();

  int numberOfSectionsInTableView(platform::TableView&) override;
  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView& table,
                                                   const platform::IndexPath& path) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override {
    return 50;
  }
  std::optional<double> heightForHeaderInSection(platform::TableView&, int) override { return 10; }
  std::optional<double> heightForFooterInSection(platform::TableView&, int) override {
    return 0.01;
  }
  void didSelectRowAtIndexPath(platform::TableView& table,
                               const platform::IndexPath& path) override;

 private:
  std::weak_ptr<YQChangePasswodViewController> weakSelf();
  void finishChange(const nlohmann::json& reply);

  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::View> tableFooterView_;
  std::shared_ptr<platform::Button> doneButton_;
  // Null until the first password change passes the local checks.
  std::unique_ptr<YQUserApi> api_;
};
