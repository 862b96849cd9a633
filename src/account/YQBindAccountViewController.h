/*
 * Declares a table screen that is its own data source and delegate. The outside account comes in
 * through snsAccount, while the two observables carry the typed text between the cells, the button
 * state and the request.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Observable.h"
#include "platform/services/SocialShareClient.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class YQSnsBinder;
namespace platform {
class Button;
class Control;
}  // namespace platform

// Binds an outside account the service does not know yet to an existing account, given that
// account's user name and password; the user is then signed in.
class YQBindAccountViewController : public platform::ViewController,
                                    public platform::TableViewDataSource,
                                    public platform::TableViewDelegate {
 public:
  using Text = std::optional<std::string>;
  using RowDescription = std::map<std::string, std::string>;
  static constexpr const char* kPageName = "account.bindLirana";
  static constexpr double kRowHeight = 64;
  static constexpr double kHeaderHeight = 37;

  YQBindAccountViewController();
  ~YQBindAccountViewController() override;

  // To be set before the button is tapped; the screen passes it on but never fills it in.
  std::optional<platform::SnsAccount> snsAccount;
  // Once viewDidLoad has added the observers, assigning to this or to password also updates the
  // button.
  platform::Observable<Text> userName;
  platform::Observable<Text> password;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void bindAction(platform::Control& sender);
  // Sends without checking the password; bindAction is the way in that checks it first.
  void bindHadLiRanaAccount();
  void touchEndEditing();
  void enableLoginButton();
  // Called once, at the end of viewDidLoad.
  void addObserver();

  std::vector<RowDescription> keysArray() const;
  // This and the next two accessors build their view on the first call and return the same one
  // afterwards.
  const std::shared_ptr<platform::TableView>& tableView();
  const std::shared_ptr<platform::View>& tableFooterView();
  const std::shared_ptr<platform::Button>& bindButton();

  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView& table,
                                                   const platform::IndexPath& path) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override {
    // The same height for each row, whatever the index path.
    return kRowHeight;
  }
  std::optional<double> heightForHeaderInSection(platform::TableView&, int) override {
    return kHeaderHeight;
  }

 private:
  std::weak_ptr<YQBindAccountViewController> weakSelf();

  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::View> tableFooterView_;
  std::shared_ptr<platform::Button> bindButton_;
  // The type is only declared in this header, and unique_ptr needs the full type to delete it, so
  // the destructor is defined in the source file.
  std::unique_ptr<YQSnsBinder> binder_;
};
