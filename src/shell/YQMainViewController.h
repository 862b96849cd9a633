#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TabBarController.h"

class YQBabyModel;
class YQBookOfBookshelfModel;
class YQClassroomCourseMapViewController;
class YQClassroomMainViewController;
class YQDiscoverViewController;
class YQScanViewModel;
class YQUserModel;
class YQUserViewController;
namespace platform {
class NavigationController;
class Timer;
}  // namespace platform

// The signed-in user's root: four tabs, the router of opened links, the unread marks of the
// discovery tab, the user and children loads, and the jobs deferred 10 s after the first
// appearance in a process.
class YQMainViewController : public platform::TabBarController {
 public:
  // The service calls of the profile, children and unread counts; each answers on the main
  // queue, nothing on failure.
  struct Services {
    std::function<void(std::function<void(std::shared_ptr<YQUserModel>)>)> getUserProfile;
    std::function<void(
        std::function<void(std::optional<std::vector<std::shared_ptr<YQBabyModel>>>)>)>
        getAllBabies;
    using RawAnswer = std::function<void(const std::optional<nlohmann::json>&)>;
    std::function<void(RawAnswer)> messageUnreadCount;
    std::function<void(long long timestamp, RawAnswer)> readerClubUnreadCount;
    std::function<void(long long timestamp, RawAnswer)> columnistUnreadCount;
  };
  // The hooks in use; they start as `serviceCalls()`, and tests replace them.
  static Services& services();
  // The calls through the application's API classes: one user, message and child API object
  // for the process, made on first use (a new call never cancels an earlier one).
  static Services serviceCalls();

  // The children load after a failure waits this long, doubling up to the cap.
  static constexpr double kFirstRetryDelay = 1;
  static constexpr double kMaxRetryDelay = 60;
  static constexpr double kDeferredJobsDelay = 10;

  YQMainViewController();
  ~YQMainViewController() override;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void tabBarDidSelectItem(platform::TabBar& bar, platform::TabBarItem& item) override;

  std::vector<platform::ViewControllerPtr> tabControllers();
  void checkOpendURL();
  void checkUnreadMessage();
  void loadUserProfile();
  void loadBabies();
  void registerAlias(const std::optional<std::string>& userId);
  void loadBookInfo();
  void booksDidChange(const std::vector<std::shared_ptr<YQBookOfBookshelfModel>>& books);
  void displayArticleController(const std::shared_ptr<YQBookOfBookshelfModel>& book);
  void displayResultController();

  const std::shared_ptr<YQClassroomCourseMapViewController>& classroomVC() const {
    return classroomVC_;
  }
  // The classroom home when a patch script has made it the first tab's root.
  const std::shared_ptr<YQClassroomMainViewController>& classroomHome() const {
    return classroomHome_;
  }
  // Makes a new classroom home the root of a new navigation controller in the first tab's place
  // (same tab item); the children loads reload it from then on.
  void showClassroomHome();
  // Pushes a screen on the selected tab's stack with the bottom bar hidden.
  void pushOnSelectedTab(const platform::ViewControllerPtr& screen) { push(screen); }
  // Runs `open` with the main tab screen on screen now, or else with the next one shown.
  static void whenShown(std::function<void(YQMainViewController&)> open);
  const std::shared_ptr<YQDiscoverViewController>& discoverVC() const { return discoverVC_; }
  const std::shared_ptr<YQUserViewController>& userVC() const { return userVC_; }
  const std::shared_ptr<YQScanViewModel>& scanViewModel() const { return scanViewModel_; }
  std::optional<std::string> isbn;
  std::optional<std::string> channelId;

  // Tests: the deferred jobs may run again in this process.
  static void resetDeferredJobsForTesting();
  // Tests: drops the opens waiting for a main tab screen.
  static void resetWaitingOpensForTesting();

 private:
  using Params = std::map<std::string, std::string>;
  struct Route;
  static const std::vector<Route>& routes();

  void setupNotifications();
  void setupObservers();
  void push(const platform::ViewControllerPtr& screen);
  void markDiscoverTab(const char* flag, const nlohmann::json& userInfo);
  void updateDiscoverTabImages(bool unread);
  void invalidTokenNotification();
  std::weak_ptr<YQMainViewController> weakSelf();

  std::shared_ptr<YQClassroomCourseMapViewController> classroomVC_;
  std::shared_ptr<platform::NavigationController> classroomNC_;
  std::shared_ptr<YQClassroomMainViewController> classroomHome_;
  std::shared_ptr<platform::NavigationController> bookshelfNC_;
  std::shared_ptr<YQDiscoverViewController> discoverVC_;
  std::shared_ptr<platform::NavigationController> discoverNC_;
  std::shared_ptr<YQUserViewController> userVC_;
  std::shared_ptr<platform::NavigationController> userNC_;
  std::shared_ptr<YQScanViewModel> scanViewModel_;
  double babiesRetryDelay_ = kFirstRetryDelay;
  std::shared_ptr<platform::Timer> babiesRetry_;
};
