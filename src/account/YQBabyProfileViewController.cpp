/*
 * Runs the child profile screen from two loads that feed one table. viewDidLoad wires the table,
 * the pull-to-refresh control and the footer, then refreshAll restarts the paging and asks for the
 * child and the first page of records. loadBabyInfo replaces babyModel_, while finishRecords
 * merges pages into babyRecords_, and the table callbacks read both members. babyModel_ has to be
 * set before the view loads, because neither load sends a request without it. The sheet opened by
 * moreAction leads to sharing, editing or deleting, and a successful delete ends by leaving the
 * screen.
 */
#include "account/YQBabyProfileViewController.h"

#include <limits>

#include "account/YQBabyAvatarCell.h"
#include "account/YQBabyEditCell.h"
#include "account/YQBabyEditViewController.h"
#include "account/YQBabyMoreHandlerView.h"
#include "account/YQBabyReadcountCell.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQScreenMakers.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/Dates.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TextField.h"
#include "records/YQBabyModel.h"
#include "records/YQUserArticleModel.h"
#include "service/YQBabyApi.h"
#include "service/YQCommonApi.h"
#include "service/YQContentApi.h"
#include "service/YQRequest.h"
#include "share/YQShareAppView.h"
#include "usercells/YQUserDiaryMediaCell.h"
#include "usercells/YQUserDiaryTextCell.h"

namespace {
// Section numbers in display order. The table callbacks all switch on them, and
// numberOfSectionsInTableView returns their count.
constexpr int kAvatarSection = 0;
constexpr int kInfoSection = 1;
constexpr int kRecordsSection = 2;
// Position of the last entry of keysArray; the two must move together, since this row gets its own
// cell and height.
constexpr int kReadCountRow = 3;
constexpr double kInfoRowHeight = 50;
constexpr double kRecordRowHeight = 99;
constexpr double kRecordsHeaderHeight = 60;
// For a floating type min() is the smallest positive normal value, not a negative one. In UIKit a
// grouped table takes a height of 0 as a request for its default gap, so a tiny positive height is
// what hides a header or footer.
const double kHiddenHeight = std::numeric_limits<double>::min();
}  // namespace

YQBabyProfileViewController::YQBabyProfileViewController() = default;

YQBabyProfileViewController::~YQBabyProfileViewController() {
  // setupNotification registered with this pointer as the key. Without the removal the centre
  // would keep an entry for a destroyed screen.
  platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

// Works only while a shared_ptr owns the screen, so nothing that calls it may run from the
// constructor or destructor.
std::shared_ptr<YQBabyProfileViewController> YQBabyProfileViewController::strongSelf() {
  return std::static_pointer_cast<YQBabyProfileViewController>(shared_from_this());
}

std::vector<std::map<std::string, std::string>> YQBabyProfileViewController::keysArray() const {
  // The order is the row order of the info section, and cellForRowAtIndexPath picks the value by
  // the same index. The last entry has no image because its row is drawn by the reading-count
  // cell, which reads neither key.
  return {{{"title", "宝宝昵称"}, {"image", "baby-nickname"}},
          {{"title", "宝宝生日"}, {"image", "baby-birthday"}},
          {{"title", "宝宝性别"}, {"image", "baby-sex"}},
          {{"title", "阅读量"}}};
}

// ---- Parts, made on first use

const std::shared_ptr<platform::TableView>& YQBabyProfileViewController::tableView() {
  // Always grouped.
  if (!tableView_) {
    tableView_ = std::make_shared<platform::TableView>(platform::TableViewStyle::Grouped);
  }
  return tableView_;
}

const std::shared_ptr<platform::BarButtonItem>& YQBabyProfileViewController::moreItem() {
  if (!moreItem_) {
    // The screen owns the item and the item owns this handler, so a strong pointer here would keep
    // both alive for good.
    std::weak_ptr<YQBabyProfileViewController> weak = strongSelf();
    moreItem_ = platform::BarButtonItem::withImage(platform::Image::named("navigation-bar-more"),
                                                   platform::BarButtonItemStyle::Plain,
                                                   [weak](platform::BarButtonItem& item) {
                                                     if (auto screen = weak.lock())
                                                       screen->moreAction(item);
                                                   });
  }
  return moreItem_;
}

const std::shared_ptr<YQShareAppView>& YQBabyProfileViewController::shareView() {
  if (!shareView_) shareView_ = std::make_shared<YQShareAppView>(strongSelf());
  return shareView_;
}

YQBabyApi& YQBabyProfileViewController::babyApi() {
  if (!babyApi_) babyApi_ = std::make_shared<YQBabyApi>();
  return *babyApi_;
}

YQContentApi& YQBabyProfileViewController::contentApi() {
  if (!contentApi_) contentApi_ = std::make_shared<YQContentApi>();
  return *contentApi_;
}

YQCommonApi& YQBabyProfileViewController::commonApi() {
  if (!commonApi_) commonApi_ = std::make_shared<YQCommonApi>();
  return *commonApi_;
}

// ---- Life cycle

void YQBabyProfileViewController::viewDidLoad() {
  setTitle("宝宝信息");
  navigationItem()->setRightBarButtonItem(moreItem());
  auto self = strongSelf();
  std::weak_ptr<YQBabyProfileViewController> weak = self;
  auto table = tableView();
  table->setBackgroundColor(yq_backgroundColor());
  table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
  // Each identifier that cellForRowAtIndexPath dequeues is registered here with the class it is
  // cast to. A new kind of cell needs both places changed.
  table->registerCellClass<YQBabyEditCell>(YQBabyEditCell::reuseIdentifier());
  table->registerCellClass<YQBabyAvatarCell>(YQBabyAvatarCell::reuseIdentifier());
  table->registerCellClass<YQBabyReadcountCell>(YQBabyReadcountCell::reuseIdentifier());
  table->registerCellClass<YQUserDiaryMediaCell>(YQUserDiaryMediaCell::reuseIdentifier());
  table->registerCellClass<YQUserDiaryTextCell>(YQUserDiaryTextCell::reuseIdentifier());
  table->setDataSource(self);
  table->setDelegate(self);
  view()->addSubview(table);
  table->makeConstraints([&](platform::ConstraintMaker& make) { make.edges().equalTo(0); });

  refresh_ = std::make_shared<platform::RefreshControl>();
  // Pulling down reloads the child and restarts the records from the first page; the footer below
  // only asks for the next page.
  refresh_->addTarget(
      [weak](platform::Control&) {
        if (auto screen = weak.lock()) screen->refreshAll();
      },
      platform::ControlEventValueChanged);
  table->addSubview(refresh_);
  footer_ = platform::LoadMoreFooter::make([weak] {
    if (auto screen = weak.lock()) screen->loadBabyRecords();
  });
  table->addSubview(footer_);

  // Runs once the table, the refresh control and the footer exist, since the answers reload the
  // first and stop the other two.
  refreshAll();
  setupNotification();
}

void YQBabyProfileViewController::viewWillAppear(bool) {
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQBabyProfileViewController::viewWillDisappear(bool) {
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

void YQBabyProfileViewController::setupNotification() {
  std::weak_ptr<YQBabyProfileViewController> weak = strongSelf();
  // The centre outlives the screen, so the callback holds it weakly and does nothing once it is
  // gone.
  platform::NotificationCenter::defaultCenter().addObserver(kInfoChangeNotification, this,
                                                            [weak](const platform::Notification&) {
                                                              if (auto screen = weak.lock())
                                                                screen->updateBabyInfo();
                                                            });
}

void YQBabyProfileViewController::updateBabyInfo() {
  // One turn later; only the child reloads.
  std::weak_ptr<YQBabyProfileViewController> weak = strongSelf();
  platform::MainQueue::shared().async([weak] {
    if (auto screen = weak.lock()) screen->loadBabyInfo();
  });
}

// ---- Loads

void YQBabyProfileViewController::refreshAll() {
  // Has to come before loadBabyRecords: a list that had reached its end would otherwise return
  // there without a request, and an unfinished one would go on from its old cursor.
  recordPages_.refresh();
  loadBabyInfo();
  loadBabyRecords();
}

void YQBabyProfileViewController::loadBabyInfo() {
  if (!babyModel_) return;
  // The answer keeps the screen until it arrives, and no longer: the finished request stays
  // with its API object, which the screen owns.
  auto keep = std::make_shared<std::shared_ptr<YQBabyProfileViewController>>(strongSelf());
  // The callback shares a holder that contains the strong pointer. The extra level lets a lambda
  // that isn't mutable empty it, which breaks the chain from screen to API object to request to
  // callback and back to the screen.
  babyApi().getWithBabyId(babyModel_->baby_id, [keep](std::shared_ptr<YQBabyModel> baby) {
    // From here only the local pointer keeps the screen, until the callback returns. If the
    // callback ran again it would find the holder empty and stop at the next line.
    auto self = std::move(*keep);
    if (!self) return;
    // An answer without a child, or with a child that has no id, counts as a failure, and the
    // child already on screen stays.
    if (!baby || !baby->baby_id) {
      YQTool::showMessage("获取宝宝信息失败");
      return;
    }
    self->babyModel_ = baby;
    // The whole table reloads because the new child can change the avatar row's height as well as
    // every info row.
    self->tableView()->reloadData();
  });
}

void YQBabyProfileViewController::loadBabyRecords() {
  // No request goes out after the last page, so no answer would come to stop the footer; it is
  // stopped here.
  if (recordPages_.isAtEnd()) {
    if (footer_) footer_->endRefreshing();
    return;
  }
  if (!babyModel_) return;
  // The request value travels with the callback, so that finishRecords can tell a first page from
  // a later one and an outdated answer from a current one.
  const auto request = *recordPages_.next();
  // Unlike loadBabyInfo, this load doesn't keep the screen alive; an answer for a closed screen is
  // dropped.
  std::weak_ptr<YQBabyProfileViewController> weak = strongSelf();
  contentApi().getCurrentUserArticlesWithBabyId(
      babyModel_->baby_id, recordPages_.cursorText(),
      [weak, request](std::vector<std::shared_ptr<YQUserArticleModel>> records, std::string next) {
        if (auto screen = weak.lock()) screen->finishRecords(request, std::move(records), next);
      });
}

void YQBabyProfileViewController::finishRecords(
    const YQPagedLoading::Request& request,
    std::vector<std::shared_ptr<YQUserArticleModel>> records, std::string next) {
  // A later page that failed (nothing and the first cursor) keeps the list and its cursor, so
  // the next trigger asks for the same page again.
  const bool laterPageFailed = !request.firstPage && records.empty() && next == "0";
  // For example, a later page with no records and cursor "0" is a failure and keeps the list. A
  // later page with no records and "-1" is a normal end of the list and takes the other branch, as
  // does an empty first page.
  if (laterPageFailed) {
    // An answer to a request before the latest refresh changes nothing.
    if (!recordPages_.take(request, std::nullopt).current) return;
  } else {
    // When takeInto refuses the answer, the table and both spinners stay as they are. The records
    // and the cursor are moved from here and can't be used below.
    if (!recordPages_.takeInto(babyRecords_, request, std::move(records), std::move(next))) return;
    // Without a child the table reports no sections, so there would be no records section to
    // reload.
    if (babyModel_) tableView()->reloadSections({kRecordsSection});
  }
  // Reached after a failed later page too, so the footer can be triggered again. An outdated
  // answer has returned above and leaves the spinners to the newer request.
  if (footer_) footer_->endRefreshing();
  if (refresh_) refresh_->endRefreshing();
}

// ---- Table

int YQBabyProfileViewController::numberOfSectionsInTableView(platform::TableView&) {
  // Reporting no sections before a child is set is what lets cellForRowAtIndexPath use babyModel_
  // without checking it.
  return babyModel_ ? 3 : 0;
}

int YQBabyProfileViewController::numberOfRowsInSection(platform::TableView&, int section) {
  if (section == kAvatarSection) return 1;
  if (section == kInfoSection) return static_cast<int>(keysArray().size());
  return static_cast<int>(babyRecords_.size());
}

platform::TableViewCellPtr YQBabyProfileViewController::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& path) {
  if (path.section == kAvatarSection) {
    // The cast gives null if the identifier was registered for another class, and the result is
    // used unchecked, so the registration in viewDidLoad must match.
    auto cell = std::dynamic_pointer_cast<YQBabyAvatarCell>(
        table.dequeueReusableCell(YQBabyAvatarCell::reuseIdentifier(), path));
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    cell->updateWithAvatarUrl(babyModel_->avatar, nullptr);
    return cell;
  }
  if (path.section == kInfoSection) {
    if (path.row() == kReadCountRow) {
      auto cell = std::dynamic_pointer_cast<YQBabyReadcountCell>(
          table.dequeueReusableCell(YQBabyReadcountCell::reuseIdentifier(), path));
      cell->updateWithBaby(babyModel_);
      return cell;
    }
    // Copies the entry: keysArray returns a temporary that is gone after this line, and the
    // lookups by key below need a map that isn't const.
    auto row = keysArray()[path.row()];
    auto cell = std::dynamic_pointer_cast<YQBabyEditCell>(
        table.dequeueReusableCell(YQBabyEditCell::reuseIdentifier(), path));
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    auto field = cell->textField();
    // The values are only shown here; changing them goes through the edit screen that the sheet
    // opens.
    field->setEnabled(false);
    cell->setLeftImage(platform::Image::named(row["image"]));
    field->setPlaceholder(row["title"]);
    // Stays empty when the name or birthday is missing or the sex is neither "1" nor "2". The
    // field then shows its placeholder, the row's title.
    std::string text;
    if (path.row() == 0) {
      text = babyModel_->name.value_or("");
    } else if (path.row() == 1) {
      if (babyModel_->birthday) {
        text = platform::Dates::format(babyModel_->birthday->secondsSince1970, "yyyy-MM-dd");
      }
    } else if (babyModel_->sex == "1") {
      text = "男";
    } else if (babyModel_->sex == "2") {
      text = "女";
    }
    // Set even when empty, because a reused cell would otherwise keep the text of the row it
    // showed before.
    field->setText(text);
    return cell;
  }
  const auto& record = babyRecords_[path.row()];
  // Type "5" gets the text cell; every other type falls through to the media cell.
  if (record->content_type == "5") {
    auto cell = std::dynamic_pointer_cast<YQUserDiaryTextCell>(
        table.dequeueReusableCell(YQUserDiaryTextCell::reuseIdentifier(), path));
    cell->contentView()->setBackgroundColor(yq_backgroundColor());
    cell->updateWithModel(record);
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<YQUserDiaryMediaCell>(
      table.dequeueReusableCell(YQUserDiaryMediaCell::reuseIdentifier(), path));
  cell->contentView()->setBackgroundColor(yq_backgroundColor());
  cell->updateWithModel(record);
  return cell;
}

std::optional<double> YQBabyProfileViewController::heightForRowAtIndexPath(
    platform::TableView&, const platform::IndexPath& path) {
  if (path.section == kAvatarSection) {
    // Passes the same avatar and null second argument as the cell's update, so that the height is
    // worked out from what the cell shows.
    return YQBabyAvatarCell::rowHeight(babyModel_ ? babyModel_->avatar : std::nullopt, nullptr);
  }
  if (path.section == kInfoSection) {
    return path.row() == kReadCountRow ? YQBabyReadcountCell::kRowHeight : kInfoRowHeight;
  }
  return kRecordRowHeight;
}

std::optional<double> YQBabyProfileViewController::heightForHeaderInSection(platform::TableView&,
                                                                            int section) {
  return section == kRecordsSection ? kRecordsHeaderHeight : kHiddenHeight;
}

std::optional<double> YQBabyProfileViewController::heightForFooterInSection(platform::TableView&,
                                                                            int) {
  return kHiddenHeight;
}

platform::ViewPtr YQBabyProfileViewController::viewForHeaderInSection(platform::TableView&,
                                                                      int section) {
  if (section != kRecordsSection) return nullptr;
  const double width = platform::Display::main().size().width;
  auto header = std::make_shared<platform::View>(platform::Rect{0, 0, width, kRecordsHeaderHeight});
  auto title = std::make_shared<platform::Label>();
  // The title takes the upper 50 of the header's 60 points, which leaves a gap of 10 above the
  // first record. The one-point line is added after it and lies along the top edge.
  title->setFrame({0, 0, width, 50});
  title->setText("宝宝学习记录");
  title->setTextAlignment(platform::TextAlignment::Center);
  title->setFont(platform::Font::system(17));
  title->setTextColor(yq_themeColor());
  auto line = std::make_shared<platform::View>(platform::Rect{0, 0, width, 1});
  line->setBackgroundColor(yq_themeColor());
  header->addSubview(title);
  header->addSubview(line);
  return header;
}

void YQBabyProfileViewController::didSelectRowAtIndexPath(platform::TableView& table,
                                                          const platform::IndexPath& path) {
  // Done before any check, so that rows which open nothing lose their highlight too.
  table.deselectRowAtIndexPath(path, true);
  // The bound matters because a refresh can replace the records with a shorter list.
  if (path.section != kRecordsSection || path.row() >= static_cast<int>(babyRecords_.size())) {
    return;
  }
  const auto& record = babyRecords_[path.row()];
  auto& maker = YQScreenMakers::contentDetail();
  // An empty maker means that no detail screen can be built, and the tap has no further effect.
  // The same holds below when the maker returns null or the screen isn't in a navigation
  // controller.
  if (!maker) return;
  auto detail =
      maker(YQGlobalConfig::contentType(record->content_type), record->content_id.value_or(""));
  if (auto nav = navigationController(); nav && detail) nav->pushViewController(detail, true);
}

// ---- The sheet and its actions

void YQBabyProfileViewController::moreAction(platform::BarButtonItem&) {
  auto sheet = std::make_shared<YQBabyMoreHandlerView>();
  // All three actions hold the screen weakly, so an open sheet doesn't keep it alive.
  std::weak_ptr<YQBabyProfileViewController> weak = strongSelf();
  sheet->setShareAction([weak] {
    if (auto screen = weak.lock()) screen->loadShareUserInfo();
  });
  sheet->setDeleteAction([weak] {
    if (auto screen = weak.lock()) screen->confirmDelete();
  });
  sheet->setEditAction([weak] {
    auto screen = weak.lock();
    if (!screen) return;
    if (auto nav = screen->navigationController()) {
      // Reads babyModel_ when the button is tapped, not when the sheet opens, so a child reloaded
      // in between is the one that gets edited.
      nav->pushViewController(std::make_shared<YQBabyEditViewController>(screen->babyModel_), true);
    }
  });
  sheet->show();
}

void YQBabyProfileViewController::loadShareUserInfo() {
  // Once a reply has filled both values, later shares reuse it without a request. A reply without
  // "message" leaves shareText_ empty, so the next share asks again.
  if (shareUrl_ && shareText_) {
    showShareView();
    return;
  }
  if (!babyModel_) return;
  std::weak_ptr<YQBabyProfileViewController> weak = strongSelf();
  commonApi().getShareUserInfoWithBabyId(babyModel_->baby_id, [weak](nlohmann::json reply) {
    auto screen = weak.lock();
    if (!screen) return;
    // The object check comes first because looking up a key in another kind of JSON value, as
    // text() does below, would throw.
    if (!reply.is_object() || !reply.contains("share_url")) {
      YQTool::showMessage("服务异常，请稍后尝试");
      return;
    }
    auto text = [&](const char* key) -> Text {
      if (!reply.contains(key) || reply[key].is_null()) return std::nullopt;
      return platform::Text::describe(reply[key]);
    };
    screen->shareText_ = text("message");
    screen->shareImageUrl_ = text("share_img");
    screen->shareTitle_ = text("title");
    // The application link of this profile, in the form the link router opens.
    const std::string appLink =
        "syw://yw/user/profile?user_id=" + YQGlobalConfig::userId().value_or("") +
        "&baby_id=" + screen->babyModel_->baby_id.value_or("");
    // The application link carries its own "?" and "&", so it is encoded to stay one value. Left
    // raw, its "&baby_id=" would be read as a parameter of the share address.
    screen->shareUrl_ = text("share_url").value_or("") +
                        "&appurl=" + YQRequest::encodeUrlString(appLink).value_or("");
    screen->showShareView();
  });
}

void YQBabyProfileViewController::showShareView() {
  auto panel = shareView();
  // The panel is kept between shares, so all four values are set again each time before it is
  // shown; a value the reply lacked is passed on as empty.
  panel->setShareImageUrl(shareImageUrl_);
  panel->setShareText(shareText_);
  panel->setShareUrl(shareUrl_);
  panel->setShareTitle(shareTitle_);
  panel->show();
}

void YQBabyProfileViewController::confirmDelete() {
  // Also covers deleteBaby, which reads the child's id without a check of its own and is reached
  // from this alert.
  if (!babyModel_) return;
  auto alert = platform::AlertController::make(
      "确定要删除" + babyModel_->name.value_or("") + "的信息吗？", std::nullopt);
  std::weak_ptr<YQBabyProfileViewController> weak = strongSelf();
  alert->addAction(platform::AlertAction::make("删除", platform::AlertActionStyle::Default,
                                               [weak](platform::AlertAction&) {
                                                 if (auto screen = weak.lock())
                                                   screen->deleteBaby();
                                               }));
  alert->addAction(
      platform::AlertAction::make("取消", platform::AlertActionStyle::Cancel, nullptr));
  present(alert, true);
}

void YQBabyProfileViewController::deleteBaby() {
  std::weak_ptr<YQBabyProfileViewController> weak = strongSelf();
  babyApi().deleteWithBabyId(babyModel_->baby_id, [weak](bool deleted) {
    if (!weak.lock()) return;
    if (!deleted) {
      YQTool::showMessage("删除失败");
      return;
    }
    // The rest waits until the message has finished. The notification goes out before the screen
    // is looked up, so its observers hear of the deletion even if the screen was closed while the
    // message was showing.
    YQTool::showMessage("已删除宝宝信息", [weak] {
      platform::NotificationCenter::defaultCenter().post(kDeleteNotification);
      auto screen = weak.lock();
      if (!screen) return;
      if (auto nav = screen->navigationController()) nav->popViewController(true);
    });
  });
}
