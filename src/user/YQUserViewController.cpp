/*
 * Shows the signed-in user's own page: a header with avatar, name, signature and the children's
 * bar, above a two-section menu. It first draws what YQGlobalConfig has stored, and a pull on the
 * table asks the server for the profile, stores the answer and redraws. Menu titles serve both as
 * row text and as the key that picks the screen to push or starts sharing. Service objects and
 * header views are made on first use and kept, while closures handed to views, services and the
 * notification center hold the screen weakly, so a late answer finds it gone and does nothing.
 */
#include "user/YQUserViewController.h"

#include <limits>
#include <map>

#include "account/YQBabyEditViewController.h"
#include "account/YQBabyProfileViewController.h"
#include "community/YQUserFollowMainViewController.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "records/YQBabyModel.h"
#include "records/YQUserModel.h"
#include "service/YQBabyApi.h"
#include "service/YQCommonApi.h"
#include "service/YQRequest.h"
#include "service/YQUserApi.h"
#include "share/YQShareAppView.h"
#include "store/YQUserOfflineViewController.h"
#include "user/YQSysSettingViewController.h"
#include "user/YQUserArticleViewController.h"
#include "user/YQUserBabyBarView.h"
#include "user/YQUserDiaryViewController.h"
#include "user/YQUserFavoriteViewController.h"
#include "user/YQUserProfileViewController.h"

using platform::Color;
using platform::IndexPath;

namespace {
constexpr const char* kCellIdentifier = "UITableViewCell";
constexpr const char* kServerBusy = "额，服务器忙~~";
const Color kRowTitleColor = Color::rgba(0x1A / 255.0, 0x1A / 255.0, 0x1A / 255.0, 1);
// Used twice in the header, as the bar's height and as the gap left under the background art, so
// the two meet without overlap.
constexpr double kBarHeight = 100;
constexpr double kAvatarSize = 81;
// A width of exactly 375 counts as narrow in pullLimit() but as wide enough for the uncropped
// header art, because one test uses <= and the other <.
constexpr double kWideScreen = 375;

// Wraps the construction of a screen in a function, so that the table in runAction() can name its
// screens without creating them.
template <class Screen>
std::function<std::shared_ptr<platform::ViewController>()> maker() {
  return [] { return std::make_shared<Screen>(); };
}
}  // namespace

YQUserViewController::YQUserViewController(YQTableViewStyle style) : style_(style) {}

YQUserViewController::~YQUserViewController() {
  // The observer was registered under this raw pointer, so it has to be removed before the address
  // becomes invalid.
  platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

// Needs a shared_ptr that already owns the screen, so it cannot be used in the constructor or the
// destructor.
std::shared_ptr<YQUserViewController> YQUserViewController::self() {
  return std::static_pointer_cast<YQUserViewController>(shared_from_this());
}

// Built anew on each call from the stored user, so a change of is_columnist shows at the next
// table reload. The titles are also the keys of runAction(): a title changed here must be changed
// there too, or its row does nothing.
std::vector<std::vector<YQUserViewController::MenuRow>> YQUserViewController::keysArray() const {
  auto user = YQGlobalConfig::user();
  const bool columnist = user && user->is_columnist == "1";
  return {{{"个人资料", "user-setting-profile"},
           {columnist ? "文章" : "日记", "user-setting-diary"},
           {"收藏", "user-setting-favorite"},
           {"离线", "user-setting-offline"},
           {"关注", "user-setting-follow"}},
          {{"分享", "user-setting-share"}, {"设置", "user-setting-setting"}}};
}

// The lowest content offset a drag may reach, negative because a pull moves the content below the
// top: -154 on a screen 375 wide, -174 on one 414 wide.
double YQUserViewController::pullLimit() {
  return platform::Display::main().size().width <= kWideScreen ? -154 : -174;
}

// ---- Header, made on first use

const std::shared_ptr<platform::ImageView>& YQUserViewController::avatarView() {
  if (!avatarView_) {
    avatarView_ =
        std::make_shared<platform::ImageView>(platform::Image::named("user-default-avatar"));
    // Half of the side that the header's constraints fix, 81 / 2 = 40.5, turns the square into a
    // circle; the clipping below cuts the picture to it.
    avatarView_->layer().setCornerRadius(kAvatarSize / 2);
    avatarView_->setClipsToBounds(true);
    avatarView_->layer().setBorderWidth(2);
    avatarView_->layer().setBorderColor(Color::white());
    avatarView_->setUserInteractionEnabled(true);
    avatarView_->setName("头像");
    // The screen keeps the avatar view and the view keeps its recognizer, so a strong capture here
    // would close a cycle and the screen would never be freed.
    std::weak_ptr<YQUserViewController> weak = self();
    avatarView_->addGestureRecognizer(
        std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
          if (auto screen = weak.lock()) screen->avatarGesture();
        }));
  }
  return avatarView_;
}

const std::shared_ptr<platform::Label>& YQUserViewController::nameLabel() {
  if (!nameLabel_) {
    nameLabel_ = std::make_shared<platform::Label>();
    nameLabel_->setFont(platform::Font::system(17));
    nameLabel_->setTextColor(Color::white());
  }
  return nameLabel_;
}

const std::shared_ptr<platform::Label>& YQUserViewController::twitterLabel() {
  if (!twitterLabel_) {
    twitterLabel_ = std::make_shared<platform::Label>();
    twitterLabel_->setFont(platform::Font::system(13));
    twitterLabel_->setTextColor(Color::white());
    twitterLabel_->setTextAlignment(platform::TextAlignment::Center);
    twitterLabel_->setNumberOfLines(2);
    twitterLabel_->setLineBreakMode(platform::LineBreakMode::TruncateTail);
  }
  return twitterLabel_;
}

const std::shared_ptr<YQUserBabyBarView>& YQUserViewController::babyView() {
  if (!babyView_) babyView_ = std::make_shared<YQUserBabyBarView>();
  return babyView_;
}

const std::shared_ptr<platform::View>& YQUserViewController::tableHeaderView() {
  // Built once; later calls return the same view, so the constraints below are not added a second
  // time.
  if (tableHeaderView_) return tableHeaderView_;
  const double width = platform::Display::main().size().width;
  auto header = std::make_shared<platform::View>(platform::Rect{0, 0, width, kHeaderHeight});
  header->setBackgroundColor(Color::white());
  auto background =
      std::make_shared<platform::ImageView>(platform::Image::named("user-setting-header-bg"));
  // On a narrower screen the art keeps its size and its right edge, and what sticks out on the
  // left is clipped instead of being squeezed.
  if (width < kWideScreen) {
    background->setContentMode(platform::ContentMode::Right);
    background->setClipsToBounds(true);
  }
  auto avatar = avatarView();
  auto name = nameLabel();
  auto signature = twitterLabel();
  auto bar = babyView();
  auto line = std::make_shared<platform::View>();
  line->setBackgroundColor(yq_lineColor());
  // The order is the drawing order: the background goes in first so that the avatar and texts lie
  // over it, and the line last so that the bar does not cover it.
  for (const auto& view : std::vector<std::shared_ptr<platform::View>>{background, avatar, name,
                                                                       signature, bar, line}) {
    header->addSubview(view);
  }
  // The art runs up to the header's top, under the status bar's light texts.
  background->makeConstraints([](platform::ConstraintMaker& make) {
    make.left().right().top().equalTo(0);
    make.bottom().equalTo(-kBarHeight);
  });
  avatar->makeConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(30);
    make.centerX().equalTo(0);
    make.width().height().equalTo(kAvatarSize);
  });
  name->makeConstraints([&](platform::ConstraintMaker& make) {
    // The column hangs from the avatar: its top at 30 plus 81 of height plus 17 puts the name at
    // 128, and the signature follows 16 below the name. Moving the avatar moves both texts.
    make.top().equalTo(avatar->bottomAnchor()).offset(17);
    make.centerX().equalTo(0);
  });
  signature->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(name->bottomAnchor()).offset(16);
    make.left().equalTo(15);
    make.right().equalTo(-15);
  });
  bar->makeConstraints([](platform::ConstraintMaker& make) {
    make.left().right().bottom().equalTo(0);
    make.height().equalTo(kBarHeight);
  });
  line->makeConstraints([](platform::ConstraintMaker& make) {
    make.left().right().bottom().equalTo(0);
    make.height().equalTo(0.5);
  });
  tableHeaderView_ = header;
  return tableHeaderView_;
}

// ---- Life cycle

void YQUserViewController::viewDidLoad() {
  tableView_ = std::make_shared<platform::TableView>(style_ == YQTableViewStyle::Grouped
                                                         ? platform::TableViewStyle::Grouped
                                                         : platform::TableViewStyle::Plain);
  // The table calls back into this object for rows, taps and scrolling, so both roles are set
  // before the table has anything to show.
  tableView_->setDataSource(self());
  tableView_->setDelegate(self());
  view()->addSubview(tableView_);
  tableView_->makeConstraints([](platform::ConstraintMaker& make) { make.edges().equalTo(0); });

  tableView_->setBackgroundColor(yq_backgroundColor());
  tableView_->setShowsVerticalScrollIndicator(false);
  auto header = tableHeaderView();
  // The rows pass over the header when it is pulled.
  header->layer().setZPosition(-100);
  tableView_->setTableHeaderView(header);
  // Must be registered under the same identifier that cellForRowAtIndexPath() dequeues, since no
  // cell is created by hand there.
  tableView_->registerCellClass<platform::TableViewCell>(kCellIdentifier);

  // One weak pointer serves the refresh control and both bar callbacks, all of which are kept by
  // members of this screen and would otherwise keep it alive.
  std::weak_ptr<YQUserViewController> weak = self();
  refresh_ = std::make_shared<platform::RefreshControl>();
  refresh_->setTintColor(Color::white());
  refresh_->addTarget(
      [weak](platform::Control&) {
        if (auto screen = weak.lock()) screen->refreshUserProfile();
      },
      platform::ControlEventValueChanged);
  tableView_->addSubview(refresh_);

  babyView()->addBaby = [weak] {
    if (auto screen = weak.lock()) {
      screen->push(std::make_shared<YQBabyEditViewController>(nullptr));
    }
  };
  babyView()->selectAtIndex = [weak](int index) {
    if (auto screen = weak.lock()) screen->selectBabyAtIndex(index);
  };
  // Fills the page from stored data without waiting for the network. It runs after the table and
  // header exist, so the reload at the end of updateUserInfoView() reaches the table.
  fetchDataWithLocal();
  registerNotification();
}

void YQUserViewController::viewWillAppear(bool animated) {
  platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::LightContent,
                                                    animated);
  // The header takes the place of the navigation bar here. viewWillDisappear() brings the bar and
  // the default status bar style back, so the next screen does not inherit these settings.
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
}

void YQUserViewController::viewWillDisappear(bool animated) {
  platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::Default, animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void YQUserViewController::registerNotification() {
  std::weak_ptr<YQUserViewController> weak = self();
  platform::NotificationCenter::defaultCenter().addObserver(
      kUserInfoChangeNotification, this, [weak](const platform::Notification&) {
        auto screen = weak.lock();
        if (!screen) return;
        // The notification serves only as a signal: the user is read again from the store, so
        // whoever posts it has to save the new user first.
        screen->userModel_ = YQGlobalConfig::user();
        screen->updateUserInfoView();
      });
}

// ---- Data

void YQUserViewController::fetchDataWithLocal() {
  userModel_ = YQGlobalConfig::user();
  // When no children are stored the list becomes empty rather than keeping earlier ones, and the
  // bar is then updated with no selection.
  babies_ = YQGlobalConfig::getbabies().value_or(std::vector<std::shared_ptr<YQBabyModel>>{});
  updateUserInfoView();
  updateBabyInfoView();
}

// Can be called before the view is loaded: the list is taken over at once, while the bar is left
// alone until viewDidLoad() fills it from the same store.
void YQUserViewController::reloadBabyData() {
  babies_ = YQGlobalConfig::getbabies().value_or(std::vector<std::shared_ptr<YQBabyModel>>{});
  if (isViewLoaded()) updateBabyInfoView();
}

void YQUserViewController::updateUserInfoView() {
  // With no user or no avatar address an empty value is passed along with the default picture, so
  // the previous user's picture is not simply left without a new request.
  platform::ImageLoader::shared().setImage(avatarView(),
                                           userModel_ ? userModel_->avatar : std::nullopt,
                                           platform::Image::named("user-default-avatar"));
  nameLabel()->setText(userModel_ ? userModel_->user_name.value_or("") : "");
  // A blank line keeps the header's layout for a user without signature.
  const auto signature = userModel_ ? userModel_->signature : std::nullopt;
  twitterLabel()->setText(signature && !signature->empty() ? *signature : " ");
  // The second menu row reads 文章 or 日记 depending on the user, so the rows are reloaded with the
  // header. The table is null until viewDidLoad() has made it.
  if (tableView_) tableView_->reloadData();
}

void YQUserViewController::updateBabyInfoView() {
  // The first child flagged "1" wins and the rest are not looked at: with flags "0", "1", "1" the
  // index is 1. With no flag the index stays empty, and the bar is told so.
  std::optional<int> selected;
  for (std::size_t i = 0; i < babies_.size(); ++i) {
    if (babies_[i]->is_selected == "1") {
      selected = static_cast<int>(i);
      break;
    }
  }
  // The children go in before the index, because the index refers to a position in this new list.
  babyView()->updateWithBabies(babies_);
  babyView()->setSelectedIndex(selected);
}

// Run by the pull. Observers of the default-child change are told first, then the profile is
// requested; the spinner stops with the profile's answer and does not wait for those observers.
void YQUserViewController::refreshUserProfile() {
  platform::NotificationCenter::defaultCenter().post(kBabyDefaultChangeNotification);
  loadUserInfo();
}

void YQUserViewController::loadUserInfo() {
  if (!userApi_) userApi_ = std::make_unique<YQUserApi>();
  std::weak_ptr<YQUserViewController> weak = self();
  // Remembers who was signed in when the request left, to be compared with who is signed in when
  // the answer arrives.
  const auto signedIn = YQGlobalConfig::userId();
  userApi_->getUserProfile([weak, signedIn](std::shared_ptr<YQUserModel> user) {
    auto screen = weak.lock();
    if (!screen) return;
    // An answer for a user who has signed out since is not kept.
    if (user && YQGlobalConfig::userId() == signedIn) {
      screen->userModel_ = user;
      // Saved before the redraw below, because keysArray() takes the user from the store and not
      // from userModel_; otherwise the reloaded menu could still show the old title.
      YQGlobalConfig::saveUser(user);
    }
    // Reached for a failed or dropped answer too, so the spinner does not hang; the redraw then
    // uses the userModel_ held before.
    if (screen->refresh_) screen->refresh_->endRefreshing();
    screen->updateUserInfoView();
  });
}

void YQUserViewController::loadBabies() {
  if (!babyApi_) babyApi_ = std::make_unique<YQBabyApi>();
  std::weak_ptr<YQUserViewController> weak = self();
  const auto signedIn = YQGlobalConfig::userId();
  babyApi_->getAllBabies([weak, signedIn](std::optional<YQBabyApi::Babies> babies) {
    auto screen = weak.lock();
    // A missing answer leaves the shown and stored children as they were, and so does one that
    // arrives after the signed-in user has changed.
    if (!screen || !babies || YQGlobalConfig::userId() != signedIn) return;
    screen->babies_ = *babies;
    YQGlobalConfig::setBabies(*babies);
    screen->updateBabyInfoView();
  });
}

void YQUserViewController::selectBabyAtIndex(int index) {
  // The index comes from the bar's callback and is checked against the current list, so an
  // out-of-range one opens no sheet.
  if (index < 0 || index >= static_cast<int>(babies_.size())) return;
  // The sheet's actions hold this record itself, not the index, so they still mean the tapped
  // child if babies_ is replaced while the sheet is open.
  auto baby = babies_[index];
  auto sheet = platform::AlertController::make(baby->name, std::nullopt,
                                               platform::AlertControllerStyle::ActionSheet);
  std::weak_ptr<YQUserViewController> weak = self();
  sheet->addAction(platform::AlertAction::make(
      "查看信息", platform::AlertActionStyle::Default, [weak, baby](platform::AlertAction&) {
        auto screen = weak.lock();
        if (!screen) return;
        auto profile = std::make_shared<YQBabyProfileViewController>();
        profile->setBabyModel(baby);
        screen->push(profile);
      }));
  // The current child gets no offer to become current, so its sheet has just the profile and
  // cancel actions.
  if (baby->is_selected != "1") {
    sheet->addAction(platform::AlertAction::make(
        "设为当前宝宝", platform::AlertActionStyle::Default, [weak, baby](platform::AlertAction&) {
          if (auto screen = weak.lock()) screen->updateCurrentBaby(baby);
        }));
  }
  sheet->addAction(platform::AlertAction::make("取消", platform::AlertActionStyle::Cancel));
  present(sheet, true);
}

void YQUserViewController::updateCurrentBaby(const std::shared_ptr<YQBabyModel>& baby) {
  if (!baby) return;
  // The request carries the change; the shown record changes only when the children are
  // loaded again, so a refused change still offers "设为当前宝宝".
  auto chosen = baby->copy();
  chosen->is_selected = "1";
  if (!babyApi_) babyApi_ = std::make_unique<YQBabyApi>();
  // Kept apart so that the answer can be matched with the request: success means a record with an
  // id equal to this one. An answer without an id is refused even when this id is empty too.
  const auto babyId = chosen->baby_id;
  babyApi_->updateWithModel(chosen, [babyId](std::shared_ptr<YQBabyModel> answer) {
    if (!answer || !answer->baby_id || answer->baby_id != babyId) {
      YQTool::showMessage(kServerBusy);
      return;
    }
    // Posted only after the server has confirmed, so that observers do not act on a change that
    // was refused.
    platform::NotificationCenter::defaultCenter().post(kBabyDefaultChangeNotification);
  });
}

// ---- Sharing

void YQUserViewController::getShareAppInfo() {
  // A link and text from an earlier answer are reused without a request. If that answer had no
  // "message", the sheet is still shown, but the next tap asks the server again.
  if (shareAppUrl_ && shareAppText_) {
    showShareAppView();
    return;
  }
  if (!commonApi_) commonApi_ = std::make_unique<YQCommonApi>();
  std::weak_ptr<YQUserViewController> weak = self();
  commonApi_->getShareAppInfo([weak](nlohmann::json reply) {
    auto screen = weak.lock();
    if (!screen) return;
    // Reads an optional string field. The checks come before the access because get<std::string>()
    // throws on another type, so a null, a number or a missing key gives an empty value instead.
    auto text = [&reply](const char* key) -> std::optional<std::string> {
      if (!reply.is_object() || !reply.contains(key) || !reply[key].is_string()) {
        return std::nullopt;
      }
      return reply[key].get<std::string>();
    };
    // The one field that sharing cannot do without. Nothing is stored before this check, so a bad
    // answer leaves the fields unchanged and the next tap tries again.
    auto shareUrl = text("share_url");
    if (!shareUrl) {
      YQTool::showMessage(kServerBusy);
      return;
    }
    screen->shareAppText_ = text("message");
    screen->shareAppImageUrl_ = text("share_img");
    screen->shareAppTitle_ = text("title");
    // The app link is encoded so that its own "&" and "?" do not split the outer address. Joining
    // with "&" relies on share_url already having a query part; a link that cannot be encoded
    // leaves appurl empty.
    screen->shareAppUrl_ =
        *shareUrl + "&appurl=" + YQRequest::encodeUrlString(std::string(kAppLink)).value_or("");
    screen->showShareAppView();
  });
}

void YQUserViewController::showShareAppView() {
  // The sheet is made once and reused, so all four fields are set again before each showing.
  if (!shareAppView_) shareAppView_ = std::make_shared<YQShareAppView>(self());
  shareAppView_->setShareUrl(shareAppUrl_);
  shareAppView_->setShareImageUrl(shareAppImageUrl_);
  shareAppView_->setShareText(shareAppText_);
  shareAppView_->setShareTitle(shareAppTitle_);
  shareAppView_->show();
}

// ---- Menu

void YQUserViewController::avatarGesture() {
  push(std::make_shared<YQUserProfileViewController>());
}

// The way by which the avatar, the menu and the children's bar open screens. Outside a navigation
// controller it does nothing. The bottom bar flag is set before the push, since the push is what
// reads it.
void YQUserViewController::push(const std::shared_ptr<platform::ViewController>& screen) {
  auto nav = navigationController();
  if (!nav || !screen) return;
  screen->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(screen, true);
}

int YQUserViewController::numberOfSectionsInTableView(platform::TableView&) {
  return static_cast<int>(keysArray().size());
}

int YQUserViewController::numberOfRowsInSection(platform::TableView&, int section) {
  const auto keys = keysArray();
  return section >= 0 && section < static_cast<int>(keys.size())
             ? static_cast<int>(keys[section].size())
             : 0;
}

platform::TableViewCellPtr YQUserViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                       const IndexPath& path) {
  auto cell = table.dequeueReusableCell(kCellIdentifier, path);
  const auto keys = keysArray();
  // A path outside the menu still has to return a cell, so the dequeued one goes back without
  // being filled.
  if (path.section >= static_cast<int>(keys.size()) ||
      path.item >= static_cast<int>(keys[path.section].size())) {
    return cell;
  }
  const auto& row = keys[path.section][path.item];
  // Cells are reused between rows, so image, text, font and color are all set each time rather
  // than only when a cell is new.
  cell->setAccessoryType(platform::TableViewCellAccessoryType::DisclosureIndicator);
  cell->imageView()->setImage(platform::Image::named(row.image));
  cell->textLabel()->setText(row.title);
  cell->textLabel()->setFont(platform::Font::system(17));
  cell->textLabel()->setTextColor(kRowTitleColor);
  return cell;
}

std::optional<double> YQUserViewController::heightForFooterInSection(platform::TableView&,
                                                                     int section) {
  const bool last = section == static_cast<int>(keysArray().size()) - 1;
  // For double, min() is the smallest positive normal value, about 2.2e-308, not a negative one:
  // the footer is too thin to see without being zero. With two sections, section 0 gets this and
  // section 1 gets 20.
  return last ? 20 : std::numeric_limits<double>::min();
}

void YQUserViewController::didSelectRowAtIndexPath(platform::TableView& table,
                                                   const IndexPath& path) {
  // Comes before the range check and the action, so the highlight is gone when the user returns
  // from the pushed screen.
  table.deselectRowAtIndexPath(path, true);
  const auto keys = keysArray();
  if (path.section >= static_cast<int>(keys.size()) ||
      path.item >= static_cast<int>(keys[path.section].size())) {
    return;
  }
  runAction(keys[path.section][path.item].title);
}

void YQUserViewController::runAction(const std::string& title) {
  // The map holds functions, and a screen is created only when the matching one is called below.
  // 离线 differs from the others in returning a shared controller, so its screen is the same object
  // on each visit.
  const std::map<std::string, std::function<std::shared_ptr<platform::ViewController>()>> screens =
      {
          {"个人资料", maker<YQUserProfileViewController>()},
          {"文章", maker<YQUserArticleViewController>()},
          {"日记", maker<YQUserDiaryViewController>()},
          {"收藏", maker<YQUserFavoriteViewController>()},
          {"离线", [] { return YQUserOfflineViewController::sharedController(); }},
          {"关注", maker<YQUserFollowMainViewController>()},
          {"设置", maker<YQSysSettingViewController>()},
      };
  // Sharing has no entry in the map because it opens a sheet over this page and may need the
  // server first. A title found in neither place is ignored.
  if (title == "分享") {
    getShareAppInfo();
  } else if (auto it = screens.find(title); it != screens.end()) {
    push(it->second());
  }
}

void YQUserViewController::scrollViewDidScroll(platform::ScrollView& scrollView) {
  const double limit = pullLimit();
  // Only a drag by the finger is held back; offsets reached otherwise, such as during a bounce,
  // pass. With a limit of -154 a drag to -200 is put back to -154, and since that is not below the
  // limit, a repeated scroll callback stops here.
  if (scrollView.isDragging() && scrollView.contentOffset().y < limit) {
    scrollView.setContentOffset({0, limit});
  }
}
