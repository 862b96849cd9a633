#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class YQBabyApi;
class YQBabyModel;
class YQCommonApi;
class YQShareAppView;
class YQUserApi;
class YQUserBabyBarView;
class YQUserModel;
namespace platform {
class ImageView;
class Label;
class RefreshControl;
}  // namespace platform

enum class YQTableViewStyle { Plain, Grouped };

// The user centre, root of the "我的" tab: a header with the user's avatar, name and signature
// above the child bar, and a menu that opens the user's own screens, shares the application
// and opens the settings. The main tab screen tells it to redraw the children after each load.
class YQUserViewController : public platform::ViewController,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate {
 public:
  static constexpr const char* kBabyDefaultChangeNotification =
      "com.syw.babyDefaultChangeNotification";
  static constexpr const char* kUserInfoChangeNotification = "com.syw.userInfoChangeNotification";
  static constexpr const char* kAppLink = "syw://yw/main/";
  static constexpr double kHeaderHeight = 331;
  static constexpr double kRowHeight = 50;

  // One menu row: its text (which also chooses its action) and its icon.
  struct MenuRow {
    std::string title;
    std::string image;
  };

  explicit YQUserViewController(YQTableViewStyle style);
  ~YQUserViewController() override;
  YQTableViewStyle style() const { return style_; }
  std::string className() const override { return "YQUserViewController"; }

  // The menu, read from the stored user at each call ("文章" for a columnist, else "日记").
  std::vector<std::vector<MenuRow>> keysArray() const;

  // Reads the stored children into the child bar (also before the view has loaded).
  void reloadBabyData();
  void refreshUserProfile();
  void loadUserInfo();
  void loadBabies();
  void updateCurrentBaby(const std::shared_ptr<YQBabyModel>& baby);
  void selectBabyAtIndex(int index);
  void getShareAppInfo();
  void showShareAppView();
  void fetchDataWithLocal();
  void updateUserInfoView();
  void updateBabyInfoView();
  void avatarGesture();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  const std::shared_ptr<YQUserModel>& userModel() const { return userModel_; }
  const std::vector<std::shared_ptr<YQBabyModel>>& babies() const { return babies_; }
  const std::optional<std::string>& shareAppUrl() const { return shareAppUrl_; }
  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<platform::View>& tableHeaderView();
  const std::shared_ptr<platform::ImageView>& avatarView();
  const std::shared_ptr<platform::Label>& nameLabel();
  const std::shared_ptr<platform::Label>& twitterLabel();
  const std::shared_ptr<YQUserBabyBarView>& babyView();
  const std::shared_ptr<platform::RefreshControl>& refreshControl() const { return refresh_; }
  // How far the header may be pulled down (a negative offset) on this screen.
  static double pullLimit();

  // Table
  int numberOfSectionsInTableView(platform::TableView&) override;
  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView& table,
                                                   const platform::IndexPath& path) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override {
    return kRowHeight;
  }
  std::optional<double> heightForHeaderInSection(platform::TableView&, int) override { return 10; }
  std::optional<double> heightForFooterInSection(platform::TableView&, int section) override;
  void didSelectRowAtIndexPath(platform::TableView& table,
                               const platform::IndexPath& path) override;
  void scrollViewDidScroll(platform::ScrollView& scrollView) override;

 private:
  std::shared_ptr<YQUserViewController> self();
  void push(const std::shared_ptr<platform::ViewController>& screen);
  void runAction(const std::string& title);
  void registerNotification();

  YQTableViewStyle style_;
  std::shared_ptr<YQUserModel> userModel_;
  std::vector<std::shared_ptr<YQBabyModel>> babies_;
  std::optional<std::string> shareAppUrl_;
  std::optional<std::string> shareAppTitle_;
  std::optional<std::string> shareAppText_;
  std::optional<std::string> shareAppImageUrl_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::RefreshControl> refresh_;
  std::shared_ptr<platform::View> tableHeaderView_;
  std::shared_ptr<platform::ImageView> avatarView_;
  std::shared_ptr<platform::Label> nameLabel_;
  std::shared_ptr<platform::Label> twitterLabel_;
  std::shared_ptr<YQUserBabyBarView> babyView_;
  std::shared_ptr<YQShareAppView> shareAppView_;
  std::unique_ptr<YQUserApi> userApi_;
  std::unique_ptr<YQBabyApi> babyApi_;
  std::unique_ptr<YQCommonApi> commonApi_;
};
