/*
 * Shows the profile held by YQGlobalConfig and lets its fields be edited. The titles from
 * keysArray are also the keys by which rows are filled and taps are routed. Avatar, roles and
 * place are written into user_ first and then sent; saveDone keeps a copy from before the change,
 * and requestDone either adopts the service's reply or puts that copy back. The name and the
 * signature are edited on another screen, which returns them through a delegate call.
 */
#include "user/YQUserProfileViewController.h"

#include "account/YQAvatarSourcePicker.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQPixelImage.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Text.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "service/YQUserApi.h"
#include "user/YQAddressViewController.h"
#include "user/YQUserProfileAvatarCell.h"
#include "user/YQUserSelectRoleView.h"
#include "user/YQUserTextViewController.h"

namespace {
constexpr double kAvatarRowHeight = 80;
constexpr double kProfileRowHeight = 50;
constexpr double kHeaderHeight = 10;
constexpr double kFooterHeight = 0.01;

// The service keeps roles as numbers.
std::string roleName(const nlohmann::json& role) {
  // Role 2 gives "爸爸". Other numbers, and values that are not integers, are shown by their own
  // description; this includes roles just picked on the card, which are held as strings until a
  // reply replaces them.
  if (role.is_number_integer()) {
    switch (role.get<int>()) {
      case 1:
        return "妈妈";
      case 2:
        return "爸爸";
      case 3:
        return "老师";
      default:
        break;
    }
  }
  return platform::Text::describe(role);
}
}  // namespace

YQUserProfileViewController::YQUserProfileViewController() = default;

YQUserProfileViewController::~YQUserProfileViewController() {
  // Observers are registered under this pointer, so they have to be removed before the address can
  // belong to another object.
  platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

std::shared_ptr<YQUserProfileViewController> YQUserProfileViewController::self() {
  return std::static_pointer_cast<YQUserProfileViewController>(shared_from_this());
}

std::vector<std::vector<std::string>> YQUserProfileViewController::keysArray() {
  // The order gives sections and rows. The avatar must stay first in the first section, because
  // heightForRowAtIndexPath finds it by position, not by title.
  return {{kAvatar, kUserName, kRole, kPlace}, {kSignature}};
}

std::string YQUserProfileViewController::roleText(const YQUserModel& user) {
  std::string text;
  // The comma goes in before each role but the first: roles 1 and 3 give "妈妈,老师", and an empty
  // list gives empty text.
  for (const auto& role : user.role) {
    if (!text.empty()) text += ",";
    text += roleName(role);
  }
  return text;
}

std::string YQUserProfileViewController::placeText(const YQUserModel& user) {
  // Without this check a user with neither value would get a detail text of two bare spaces.
  if (!user.province && !user.city) return "";
  return user.province.value_or("") + "  " + user.city.value_or("");
}

// ---- Life cycle

void YQUserProfileViewController::viewDidLoad() {
  setTitle("个人资料");
  api_ = std::make_shared<YQUserApi>();
  user_ = YQGlobalConfig::user();
  // An empty user stands in when none is stored. From here on user_ is not null, and the cells and
  // edit handlers read it without a check.
  if (!user_) user_ = std::make_shared<YQUserModel>();

  tableView_ =
      std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Plain);
  tableView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                  platform::AutoresizingFlexibleHeight);
  tableView_->setBackgroundColor(yq_backgroundColor());
  tableView_->registerCellClass<YQUserProfileAvatarCell>(
      YQUserProfileAvatarCell::reuseIdentifier());
  // Text rows need a factory because the cell must be created in the Value1 style, which has the
  // detail label that cellForRowAtIndexPath fills.
  tableView_->registerCellFactory(kTextCellIdentifier, [] {
    return std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Value1,
                                                     kTextCellIdentifier);
  });
  tableView_->setDataSource(self());
  tableView_->setDelegate(self());
  view()->addSubview(tableView_);

  // The closure holds the screen weakly, so the observer does not keep it alive, and a block still
  // queued after the screen is gone does nothing.
  std::weak_ptr<YQUserProfileViewController> weak = self();
  platform::NotificationCenter::defaultCenter().addObserver(
      YQAddressViewController::kAddressSelectedNotification, this,
      [weak](const platform::Notification& note) {
        if (note.userInfo.is_null()) return;
        // After the picker's own work on this turn, as the picker pops back here.
        platform::MainQueue::shared().async([weak, info = note.userInfo] {
          if (auto screen = weak.lock()) screen->addressSelected(info);
        });
      });
}

void YQUserProfileViewController::viewWillAppear(bool) {
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQUserProfileViewController::viewWillDisappear(bool) {
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

// ---- Avatar

void YQUserProfileViewController::checkCaptureAccessForCamera() {
  YQAvatarSourcePicker::checkCaptureAccessForCamera(self(), self());
}

void YQUserProfileViewController::showPickerControllerWithType(platform::ImagePickerSource type) {
  YQAvatarSourcePicker::showPickerControllerWithType(self(), self(), type);
}

void YQUserProfileViewController::imagePickerDidFinishPicking(
    platform::ImagePickerController& picker, const platform::PickedMedia& media) {
  std::weak_ptr<YQUserProfileViewController> weak = self();
  // The name is taken now, because the media is a reference and the image comes through a
  // callback. The picker is dismissed without waiting for that callback.
  const auto name = media.file.filename().string();
  YQAvatarSourcePicker::pickedImage(
      media, kAvatarMaxWidth, [weak, name](std::shared_ptr<YQPixelImage> image) {
        auto screen = weak.lock();
        if (!screen || !image) return;
        // Two forms are kept: the pixels are what gets uploaded, the image is what the row shows.
        // The table is not reloaded at this point; that happens when the upload answers.
        screen->avatarPixels_ = std::move(image);
        const auto& pixels = *screen->avatarPixels_;
        screen->avatarImage_ = std::make_shared<platform::Image>(
            platform::Size{pixels.width(), pixels.height()}, pixels.scale(), name);
        screen->uploadAvatar();
      });
  picker.dismiss(true);
}

void YQUserProfileViewController::uploadAvatar() {
  // Saving takes two requests: the first uploads the picture and returns its address, the second
  // stores that address in the profile. A failure of either drops avatarImage_, so the row shows
  // the saved avatar again.
  if (!avatarPixels_) return;
  std::weak_ptr<YQUserProfileViewController> weak = self();
  api_->uploadAvatar(avatarPixels_, [weak](std::shared_ptr<YQAvatarModel> avatar) {
    auto screen = weak.lock();
    if (!screen) return;
    if (!avatar || !avatar->url) {
      YQTool::showMessage("头像保存失败");
      // The row goes back to the saved avatar.
      screen->avatarImage_ = nullptr;
      screen->tableView_->reloadData();
      return;
    }
    // The copy has to be made before user_ is changed, otherwise putting it back after a failure
    // would restore the new address.
    auto before = std::make_shared<YQUserModel>(*screen->user_);
    screen->user_->avatar = avatar->url;
    // The flag true makes requestDone drop the picked picture on failure too. After a success the
    // picture stays and is shown in preference to the address.
    screen->api_->updateAvatarUrl(screen->user_->avatar, screen->saveDone(before, true));
    screen->tableView_->reloadData();
  });
}

// ---- Name and signature

void YQUserProfileViewController::openEditor(const std::string& key) {
  auto editor = std::make_shared<YQUserTextViewController>();
  editor->setKey(key);
  editor->setDelegate(self());
  // Any key but kUserName is treated as the signature, so callers must pass one of these two;
  // didSelectRowAtIndexPath does.
  editor->setOriginalValue(key == kUserName ? user_->user_name : user_->signature);
  if (auto nav = navigationController()) nav->pushViewController(editor, true);
}

void YQUserProfileViewController::didUserTextViewControllerEndEditingWithKey(
    const std::string& key, const std::string& value) {
  // Only takes over the value and redraws. No request is sent from here, and an unknown key
  // changes nothing.
  if (key == kUserName) user_->user_name = value;
  if (key == kSignature) user_->signature = value;
  tableView_->reloadData();
}

// ---- Roles

void YQUserProfileViewController::chooseRoles() {
  auto card = std::make_shared<YQUserSelectRoleView>();
  std::weak_ptr<YQUserProfileViewController> weak = self();
  card->setSelectedRoles([weak](std::vector<std::string> roles) {
    auto screen = weak.lock();
    // An empty choice sends nothing and changes nothing.
    if (!screen || roles.empty()) return;
    // Copied before the roles are replaced, for the way back after a failure. The row is redrawn
    // by requestDone, not here.
    auto before = std::make_shared<YQUserModel>(*screen->user_);
    screen->user_->role = records::JsonList(roles.begin(), roles.end());
    screen->api_->updateRoles(roles, screen->saveDone(before, false));
  });
  card->show();
}

// ---- Place

void YQUserProfileViewController::chooseAddress() {
  auto picker = std::make_shared<YQAddressViewController>(0);
  // The choice does not come back through this object: it arrives as the notification observed
  // since viewDidLoad and ends in addressSelected.
  picker->setPopViewController(self());
  if (auto nav = navigationController()) nav->pushViewController(picker, true);
}

void YQUserProfileViewController::addressSelected(const nlohmann::json& userInfo) {
  auto province = YQAddressViewController::provinceOf(userInfo);
  auto city = YQAddressViewController::cityOf(userInfo);
  // A place needs both parts; with one missing, neither the user nor the service is changed.
  if (!province || !city) return;
  auto before = std::make_shared<YQUserModel>(*user_);
  // The ids, not the names, go into user_ and to the service. The table is redrawn in requestDone,
  // when the reply or the earlier copy has taken their place.
  user_->province = province->province_id;
  user_->city = city->city_id;
  api_->updateProvince(user_->province, user_->city, saveDone(before, false));
}

// ---- Saving

std::function<void(std::shared_ptr<YQUserModel>)> YQUserProfileViewController::saveDone(
    std::shared_ptr<YQUserModel> before, bool avatar) {
  // The returned callback owns the copy until the answer comes but holds the screen weakly, so a
  // late answer to a closed screen is dropped.
  std::weak_ptr<YQUserProfileViewController> weak = self();
  return [weak, before, avatar](std::shared_ptr<YQUserModel> reply) {
    if (auto screen = weak.lock()) screen->requestDone(reply, before, avatar);
  };
}

void YQUserProfileViewController::requestDone(const std::shared_ptr<YQUserModel>& reply,
                                              const std::shared_ptr<YQUserModel>& before,
                                              bool avatar) {
  // A reply counts as saved only if it carries a user id. It then replaces user_ as a whole, not
  // just the edited field.
  if (reply && reply->user_id) {
    // Stored before the notification is posted, so that an observer reading the user from
    // YQGlobalConfig gets the new one.
    YQGlobalConfig::saveUser(reply);
    user_ = reply;
    platform::NotificationCenter::defaultCenter().post(
        YQUserTextViewController::kUserInfoChangeNotification);
  } else {
    YQTool::showMessage("保存失败");
    // No row shows a value the service did not keep.
    user_ = before;
    if (avatar) avatarImage_ = nullptr;
  }
  tableView_->reloadData();
}

// ---- Table

int YQUserProfileViewController::numberOfSectionsInTableView(platform::TableView&) {
  return static_cast<int>(keysArray().size());
}

int YQUserProfileViewController::numberOfRowsInSection(platform::TableView&, int section) {
  return static_cast<int>(keysArray().at(static_cast<std::size_t>(section)).size());
}

platform::TableViewCellPtr YQUserProfileViewController::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& path) {
  // Looks the title up by position as didSelectRowAtIndexPath does, so a row's content and its
  // action cannot drift apart when keysArray is reordered.
  const auto title =
      keysArray()[static_cast<std::size_t>(path.section)][static_cast<std::size_t>(path.row())];
  if (title == kAvatar) {
    auto cell = std::dynamic_pointer_cast<YQUserProfileAvatarCell>(
        table.dequeueReusableCell(YQUserProfileAvatarCell::reuseIdentifier(), path));
    cell->textLabel()->setText(title);
    // A picked picture takes precedence over the saved address while avatarImage_ is set.
    cell->showAvatar(avatarImage_, user_->avatar);
    return cell;
  }
  auto cell = table.dequeueReusableCell(kTextCellIdentifier, path);
  cell->setAccessoryType(platform::TableViewCellAccessoryType::DisclosureIndicator);
  cell->textLabel()->setText(title);
  cell->textLabel()->setFont(platform::Font::system(16));
  cell->textLabel()->setTextColor(yq_titleColor());
  // Starts empty and is set on the label in every case, so a reused cell cannot keep the text of
  // the row it showed before.
  std::string detail;
  if (title == kUserName) detail = user_->user_name.value_or("");
  if (title == kRole) detail = roleText(*user_);
  if (title == kPlace) detail = placeText(*user_);
  if (title == kSignature) detail = user_->signature.value_or("");
  auto detailLabel = cell->detailTextLabel();
  detailLabel->setText(detail);
  detailLabel->setFont(platform::Font::system(14));
  detailLabel->setTextColor(yq_contentColor());
  return cell;
}

std::optional<double> YQUserProfileViewController::heightForRowAtIndexPath(
    platform::TableView&, const platform::IndexPath& path) {
  return path.section == 0 && path.row() == 0 ? kAvatarRowHeight : kProfileRowHeight;
}

std::optional<double> YQUserProfileViewController::heightForHeaderInSection(platform::TableView&,
                                                                            int) {
  return kHeaderHeight;
}

std::optional<double> YQUserProfileViewController::heightForFooterInSection(platform::TableView&,
                                                                            int) {
  return kFooterHeight;
}

platform::ViewPtr YQUserProfileViewController::viewForHeaderInSection(platform::TableView&, int) {
  // Coloured like the table, so the 10-point header reads as a gap between the groups.
  auto header = std::make_shared<platform::View>();
  header->setBackgroundColor(yq_backgroundColor());
  return header;
}

void YQUserProfileViewController::didSelectRowAtIndexPath(platform::TableView& table,
                                                          const platform::IndexPath& path) {
  table.deselectRowAtIndexPath(path, true);
  const auto title =
      keysArray()[static_cast<std::size_t>(path.section)][static_cast<std::size_t>(path.row())];
  if (title == kAvatar) {
    YQAvatarSourcePicker::showSourceSheet(self(), self());
  } else if (title == kUserName || title == kSignature) {
    // The title doubles as the editor's key and comes back with the edited value, which is how the
    // delegate call knows the field.
    openEditor(title);
  } else if (title == kRole) {
    chooseRoles();
  } else if (title == kPlace) {
    chooseAddress();
  }
}
