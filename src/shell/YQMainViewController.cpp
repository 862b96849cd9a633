#include "shell/YQMainViewController.h"

#include <algorithm>
#include <mutex>

#include "account/YQLogin_RegisterViewController.h"
#include "bookshelf/YQArticlesOfBookViewController.h"
#include "bookshelf/YQBookshelfViewController.h"
#include "bookshelf/YQScanBookResultViewController.h"
#include "bookshelf/YQScanViewModel.h"
#include "classroom/YQClassroomMainViewController.h"
#include "community/YQDiscoverViewController.h"
#include "content/YQContentDetailViewController.h"
#include "content/YQContentVideoDetailViewController.h"
#include "course/YQClassroomCoursePageViewController.h"
#include "coursemap/YQClassroomCourseMapViewController.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTool.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Text.h"
#include "platform/base/UserDefaults.h"
#include "platform/services/PushClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "publish/YQUploadManager.h"
#include "records/YQBabyModel.h"
#include "records/YQUserModel.h"
#include "service/YQAccountOutbox.h"
#include "service/YQBabyApi.h"
#include "service/YQLogManager.h"
#include "service/YQMessageApi.h"
#include "service/YQUserApi.h"
#include "shell/AppDelegate.h"
#include "shell/YQOpenedLink.h"
#include "shell/YQVersionManager.h"
#include "shell/YQWebViewController.h"
#include "user/YQUserHomepageViewController.h"
#include "user/YQUserViewController.h"

namespace {
constexpr const char* kReaderClubTimestamp = "unreadReaderClubTimestamp";
constexpr const char* kColumnistTimestamp = "unreadColumnistTimestamp";

bool deferredJobsStarted = false;

// The main tab screen last shown, and the opens waiting for one.
std::weak_ptr<YQMainViewController> shownMainScreen;
std::vector<std::function<void(YQMainViewController&)>>& waitingOpens() {
  static std::vector<std::function<void(YQMainViewController&)>> opens;
  return opens;
}

platform::ImagePtr untinted(const std::string& name) {
  auto image = platform::Image::named(name);
  return image ? image->withRenderingMode(platform::ImageRenderingMode::AlwaysOriginal) : image;
}

long long storedTimestamp(const char* key) {
  return platform::UserDefaults::standard().integerForKey(key);
}

bool hasPositiveNumber(const std::optional<nlohmann::json>& answer) {
  if (!answer || !answer->is_object() || !answer->contains("number")) return false;
  const auto& number = (*answer)["number"];
  if (number.is_number()) return number.get<double>() >= 1;
  if (number.is_string()) return std::strtoll(number.get<std::string>().c_str(), nullptr, 10) > 0;
  return false;
}
}  // namespace

// One row of the link table: the path (or its beginning), the keys it needs, what it opens.
struct YQMainViewController::Route {
  std::string path;
  bool prefix;
  std::vector<std::string> required;
  std::function<void(YQMainViewController&, const Params&)> open;
};

YQMainViewController::Services& YQMainViewController::services() {
  static Services shared = serviceCalls();
  return shared;
}

YQMainViewController::Services YQMainViewController::serviceCalls() {
  // Never destroyed, like the other process-wide objects: destroying an API object would
  // cancel its call.
  static auto* userApi = new YQUserApi;
  static auto* messageApi = new YQMessageApi;
  static auto* babyApi = new YQBabyApi;
  auto raw = [](Services::RawAnswer done) {
    return [done = std::move(done)](nlohmann::json answer) {
      done(answer.is_null() ? std::nullopt : std::optional<nlohmann::json>(std::move(answer)));
    };
  };
  Services calls;
  calls.getUserProfile = [](auto done) { userApi->getUserProfile(std::move(done)); };
  calls.getAllBabies = [](auto done) { babyApi->getAllBabies(std::move(done)); };
  calls.messageUnreadCount = [raw](Services::RawAnswer done) {
    messageApi->messageUnreadCount(raw(std::move(done)));
  };
  calls.readerClubUnreadCount = [raw](long long timestamp, Services::RawAnswer done) {
    messageApi->readerClubUnreadCountWithTimestamp(timestamp, raw(std::move(done)));
  };
  calls.columnistUnreadCount = [raw](long long timestamp, Services::RawAnswer done) {
    messageApi->columnistUnreadCountWithTimestamp(timestamp, raw(std::move(done)));
  };
  return calls;
}

YQMainViewController::YQMainViewController() = default;

YQMainViewController::~YQMainViewController() {
  platform::NotificationCenter::defaultCenter().removeObserversOf(this);
  if (babiesRetry_) babiesRetry_->invalidate();
}

void YQMainViewController::resetDeferredJobsForTesting() { deferredJobsStarted = false; }

void YQMainViewController::resetWaitingOpensForTesting() {
  waitingOpens().clear();
  shownMainScreen.reset();
}

void YQMainViewController::whenShown(std::function<void(YQMainViewController&)> open) {
  if (!open) return;
  auto shown = shownMainScreen.lock();
  if (shown && shown->isViewLoaded() && shown->view()->window()) {
    open(*shown);
    return;
  }
  waitingOpens().push_back(std::move(open));
}

void YQMainViewController::showClassroomHome() {
  auto screens = viewControllers();
  if (screens.empty()) return;
  classroomHome_ = std::make_shared<YQClassroomMainViewController>();
  auto nav = platform::NavigationController::make(classroomHome_);
  nav->setTabBarItem(screens.front()->tabBarItem());
  screens.front() = nav;
  setViewControllers(screens);
}

std::weak_ptr<YQMainViewController> YQMainViewController::weakSelf() {
  return std::static_pointer_cast<YQMainViewController>(shared_from_this());
}

void YQMainViewController::viewDidLoad() {
  platform::TabBarController::viewDidLoad();
  setViewControllers(tabControllers());
  setupNotifications();
  checkUnreadMessage();
  if (auto userId = YQGlobalConfig::userId()) {
    loadUserProfile();
    loadBabies();
  } else {
    registerAlias(std::nullopt);
  }
  scanViewModel_ = std::make_shared<YQScanViewModel>();
  setupObservers();
}

void YQMainViewController::viewDidAppear(bool animated) {
  platform::TabBarController::viewDidAppear(animated);
  shownMainScreen = weakSelf();
  auto opens = std::move(waitingOpens());
  waitingOpens().clear();
  for (auto& open : opens) open(*this);
  checkOpendURL();
  if (deferredJobsStarted) return;
  deferredJobsStarted = true;
  platform::MainQueue::shared().after(kDeferredJobsDelay, [] {
    YQVersionManager::sharedManager().checkLatestVersion();
    YQLogManager::manager().reportBugLog();
    YQUploadManager::manager().startUploadTask();
    // What the user sent in an earlier run and was not settled then is looked for again.
    YQAccountOutbox::signedIn();
  });
}

std::vector<platform::ViewControllerPtr> YQMainViewController::tabControllers() {
  auto tab = [](const platform::ViewControllerPtr& root, const char* title, const char* image) {
    auto nav = platform::NavigationController::make(root);
    nav->setTabBarItem(std::make_shared<platform::TabBarItem>(
        title, untinted(image), untinted(std::string(image) + "-selected")));
    return nav;
  };
  classroomVC_ = std::make_shared<YQClassroomCourseMapViewController>();
  classroomNC_ = tab(classroomVC_, "课堂", "tabbar-classroom");
  bookshelfNC_ = tab(std::make_shared<YQBookshelfViewController>(), "书架", "tabbar-bookshelf");
  discoverVC_ = std::make_shared<YQDiscoverViewController>();
  discoverNC_ = tab(discoverVC_, "发现", "tabbar-discover");
  userVC_ = std::make_shared<YQUserViewController>(YQTableViewStyle::Grouped);
  userNC_ = tab(userVC_, "我的", "tabbar-user");
  return {classroomNC_, bookshelfNC_, discoverNC_, userNC_};
}

const std::vector<YQMainViewController::Route>& YQMainViewController::routes() {
  using Self = YQMainViewController;
  static const std::vector<Route> table = {
      {"/main", false, {}, nullptr},
      {"/qrcode/contents",
       false,
       {"isbn"},
       [](Self& self, const Params& p) {
         self.isbn = p.at("isbn");
         self.channelId.reset();
         self.loadBookInfo();
       }},
      {"/qrcode/books",
       false,
       {"channel_id"},
       [](Self& self, const Params& p) {
         self.channelId = p.at("channel_id");
         self.isbn.reset();
         self.loadBookInfo();
       }},
      {"/content/detail",
       false,
       {"id", "type"},
       [](Self& self, const Params& p) {
         int type = YQGlobalConfig::contentType(p.at("type"));
         if (type == 4) {
           self.push(std::make_shared<YQContentVideoDetailViewController>(p.at("id")));
         } else {
           self.push(std::make_shared<YQContentDetailViewController>(type, p.at("id")));
         }
       }},
      {"/user/profile",
       false,
       {"user_id"},
       [](Self& self, const Params& p) {
         auto page = std::make_shared<YQUserHomepageViewController>(p.at("user_id"));
         if (auto baby = p.find("baby_id"); baby != p.end()) page->babyId = baby->second;
         self.push(page);
       }},
      {"/goods/info", false, {}, nullptr},
      {"/activity/",
       true,
       {"redirect_url"},
       [](Self& self, const Params& p) {
         auto title = p.find("title");
         self.push(std::make_shared<YQWebViewController>(
             p.at("redirect_url"), title != p.end() ? title->second : "活动详情"));
       }},
      {"/course",
       false,
       {"course_id"},
       [](Self& self, const Params& p) {
         self.push(std::make_shared<YQClassroomCoursePageViewController>(p.at("course_id"), 1));
       }},
      {"/course/preview",
       false,
       {"course_id"},
       [](Self& self, const Params& p) {
         self.push(std::make_shared<YQClassroomCoursePageViewController>(p.at("course_id"), 3));
       }},
  };
  return table;
}

void YQMainViewController::checkOpendURL() {
  auto delegate = AppDelegate::shared();
  if (!delegate || !delegate->opendURL()) return;
  auto link = YQOpenedLink::parse(*delegate->opendURL());
  if (YQTool::isEmptyString(link.path)) return;
  if (!selectedViewController()) return;
  auto params = YQTool::paramDictFromQueryString(link.query).value_or(Params{});
  for (const auto& route : routes()) {
    bool matches =
        route.prefix ? platform::Text::startsWith(link.path, route.path) : link.path == route.path;
    if (!matches) continue;
    bool complete = std::all_of(route.required.begin(), route.required.end(),
                                [&](const std::string& key) { return params.count(key) > 0; });
    if (complete && route.open) route.open(*this, params);
    break;
  }
  delegate->setOpendURL(std::nullopt);
}

void YQMainViewController::push(const platform::ViewControllerPtr& screen) {
  auto nav = std::dynamic_pointer_cast<platform::NavigationController>(selectedViewController());
  if (!nav) return;
  screen->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(screen, true);
}

void YQMainViewController::checkUnreadMessage() {
  auto& s = services();
  auto handle = [](const char* notification, const char* timestampKey) {
    return [notification, timestampKey](const std::optional<nlohmann::json>& answer) {
      if (!hasPositiveNumber(answer)) return;
      platform::NotificationCenter::defaultCenter().post(notification, *answer);
      if (!timestampKey) return;
      auto& defaults = platform::UserDefaults::standard();
      defaults.setObject(timestampKey, answer->value("timestamp", nlohmann::json()));
      defaults.synchronize();
    };
  };
  long long readerClub = storedTimestamp(kReaderClubTimestamp);
  long long columnist = storedTimestamp(kColumnistTimestamp);
  if (s.messageUnreadCount) {
    s.messageUnreadCount(handle("com.syw.unreadMessageNotification", nullptr));
  }
  if (s.readerClubUnreadCount) {
    s.readerClubUnreadCount(readerClub,
                            handle("com.syw.unreadReaderClubNotification", kReaderClubTimestamp));
  }
  if (s.columnistUnreadCount) {
    s.columnistUnreadCount(columnist,
                           handle("com.syw.unreadColumnistNotification", kColumnistTimestamp));
  }
}

void YQMainViewController::loadUserProfile() {
  if (!services().getUserProfile) return;
  auto weak = weakSelf();
  services().getUserProfile([weak](std::shared_ptr<YQUserModel> user) {
    auto self = weak.lock();
    if (!self) return;
    YQGlobalConfig::saveUser(user);
    self->registerAlias(user ? user->user_id : std::nullopt);
  });
}

void YQMainViewController::loadBabies() {
  if (!services().getAllBabies) return;
  auto weak = weakSelf();
  services().getAllBabies([weak](std::optional<std::vector<std::shared_ptr<YQBabyModel>>> list) {
    auto self = weak.lock();
    if (!self) return;
    if (!list) {
      // A failed load keeps what is stored; with nothing stored it tries again, waiting
      // longer after each failure.
      auto stored = YQGlobalConfig::getbabies();
      if (!stored || stored->empty()) {
        double delay = self->babiesRetryDelay_;
        self->babiesRetryDelay_ = std::min(delay * 2, kMaxRetryDelay);
        self->babiesRetry_ = platform::MainQueue::shared().after(delay, [weak] {
          if (auto again = weak.lock()) again->loadBabies();
        });
        return;
      }
    } else {
      self->babiesRetryDelay_ = kFirstRetryDelay;
      if (list->empty()) {
        YQGlobalConfig::removeAllBaby();
      } else {
        YQGlobalConfig::setBabies(*list);
      }
    }
    if (self->classroomHome_) {
      self->classroomHome_->reloadBabyCourse();
    } else {
      self->classroomVC_->reloadBabyCourse();
    }
    self->userVC_->reloadBabyData();
  });
}

void YQMainViewController::registerAlias(const std::optional<std::string>& userId) {
  platform::PushClient::shared().setAlias(userId, [](int resultCode, const std::string&) {
    YQLogManager::manager().reportDeviceLogWithPushStatus(resultCode == 0 ? "1" : "0");
  });
}

void YQMainViewController::setupObservers() {
  auto weak = weakSelf();
  scanViewModel_->books.observe(shared_from_this(), [weak](const auto& books, const auto&) {
    if (auto self = weak.lock()) self->booksDidChange(books);
  });
}

void YQMainViewController::loadBookInfo() {
  if (isbn) {
    scanViewModel_->loadBooksWithISBN(*isbn);
  } else if (channelId) {
    scanViewModel_->loadBooksWithChannelId(*channelId);
  }
}

void YQMainViewController::booksDidChange(
    const std::vector<std::shared_ptr<YQBookOfBookshelfModel>>& books) {
  if (isbn && YQTool::isEmptyString(channelId) && books.size() == 1 && books[0]->is_added == "1") {
    displayArticleController(books[0]);
  } else {
    displayResultController();
  }
}

void YQMainViewController::displayArticleController(
    const std::shared_ptr<YQBookOfBookshelfModel>& book) {
  auto articles = std::make_shared<YQArticlesOfBookViewController>(book->isbn_id.value_or(""));
  articles->bookname = book->goods_name;
  push(articles);
}

void YQMainViewController::displayResultController() {
  auto result = std::make_shared<YQScanBookResultViewController>();
  result->books = scanViewModel_->books.get();
  if (isbn) {
    result->scanType = 0;
    result->resultId = isbn;
  } else if (channelId) {
    result->scanType = 1;
    result->resultId = channelId;
  } else {
    return;
  }
  push(result);
}

void YQMainViewController::tabBarDidSelectItem(platform::TabBar&, platform::TabBarItem&) {
  updateDiscoverTabImages(discoverVC_->hasUnreadMessage() || discoverVC_->hasUnreadReaderClub() ||
                          discoverVC_->hasUnreadColumnist());
}

void YQMainViewController::updateDiscoverTabImages(bool unread) {
  auto& item = discoverNC_->tabBarItem();
  item->setImage(untinted(unread ? "tabbar-discover-new" : "tabbar-discover"));
  item->setSelectedImage(
      untinted(unread ? "tabbar-discover-selected-new" : "tabbar-discover-selected"));
}

void YQMainViewController::markDiscoverTab(const char* flag, const nlohmann::json& userInfo) {
  discoverNC_->tabBarItem()->setImage(untinted("tabbar-discover-new"));
  tabBar()->setNeedsLayout();
  std::optional<std::string> avatar;
  if (userInfo.is_object() && userInfo.contains("user_avatar") &&
      userInfo["user_avatar"].is_string()) {
    avatar = userInfo["user_avatar"].get<std::string>();
  }
  std::string which = flag;
  if (which == "message") {
    discoverVC_->setHasUnreadMessage(true);
    discoverVC_->unreadMessageAvatar = avatar;
  } else if (which == "readerClub") {
    discoverVC_->setHasUnreadReaderClub(true);
    discoverVC_->unreadReaderClubAvatar = avatar;
  } else {
    discoverVC_->setHasUnreadColumnist(true);
    discoverVC_->unreadColumnistAvatar = avatar;
  }
}

void YQMainViewController::invalidTokenNotification() {
  auto alert = platform::AlertController::make("令牌已过期", "您需要重新登录");
  alert->addAction(
      platform::AlertAction::make("确定", platform::AlertActionStyle::Cancel, [](const auto&...) {
        YQTool::changeRootViewController(platform::NavigationController::make(
            std::make_shared<YQLogin_RegisterViewController>()));
      }));
  present(alert, true);
}

void YQMainViewController::setupNotifications() {
  using Self = YQMainViewController;
  auto& center = platform::NotificationCenter::defaultCenter();
  auto weak = weakSelf();
  // Most reactions wait for a later turn of the main queue, after the posting code finished.
  auto later = [&center, weak, this](
                   const char* name,
                   std::function<void(YQMainViewController&, const nlohmann::json&)> react) {
    center.addObserver(name, this, [weak, react](const platform::Notification& note) {
      auto userInfo = note.userInfo;
      platform::MainQueue::shared().async([weak, react, userInfo] {
        if (auto self = weak.lock()) react(*self, userInfo);
      });
    });
  };
  later("com.syw.responseInvalidTokenNotification",
        [](Self& self, const nlohmann::json&) { self.invalidTokenNotification(); });
  later(YQGlobalConfig::kSignInNotification, [](Self& self, const nlohmann::json&) {
    self.loadUserProfile();
    self.loadBabies();
  });
  later("com.syw.unreadMessageNotification",
        [](Self& self, const nlohmann::json& info) { self.markDiscoverTab("message", info); });
  later("com.syw.unreadReaderClubNotification",
        [](Self& self, const nlohmann::json& info) { self.markDiscoverTab("readerClub", info); });
  later("com.syw.unreadColumnistNotification",
        [](Self& self, const nlohmann::json& info) { self.markDiscoverTab("columnist", info); });
  for (const char* name :
       {"com.syw.babyInfoChangeNotification", "com.syw.babyAddNewBabyNotification",
        "com.syw.babyDeleteBabyNotification", "com.syw.babyDefaultChangeNotification"}) {
    later(name, [](Self& self, const nlohmann::json&) { self.loadBabies(); });
  }
  center.addObserver(AppDelegate::kOpenURLNotification, this,
                     [weak](const platform::Notification&) {
                       if (auto self = weak.lock()) self->checkOpendURL();
                     });
}
