/*
 * Builds a user's homepage as one table: its header view is assembled from a fixed set of
 * subviews, and its rows come from either the full list or one child's list. viewDidLoad wires the
 * table, the footer and the filter bar, then asks for the profile; the profile's arrival fills the
 * header and starts the first page of records. Whether currentBaby_ is set decides the list, the
 * pager, the sections and the cell classes, so it has to change before a reload or refresh.
 * Callbacks hold the screen weakly and do nothing once it is gone.
 */
#include "user/YQUserHomepageViewController.h"

#include <limits>

#include "content/YQContentDetailViewController.h"
#include "content/YQContentVideoDetailViewController.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "records/YQUserArticleModel.h"
#include "records/YQUserHomePageModel.h"
#include "service/YQContentApi.h"
#include "service/YQFollowApi.h"
#include "usercells/YQUserArticleRowParts.h"
#include "usercells/YQUserDiaryBabyBarView.h"
#include "usercells/YQUserHomepageBabyProfileCell.h"
#include "usercells/YQUserHomepageColumnistArticleCell.h"
#include "usercells/YQUserHomepageDiaryMediaCell.h"
#include "usercells/YQUserHomepageDiaryTextCell.h"

namespace {
constexpr double kSectionTitleHeight = 60;
// Together with the one-point gap under the bar this is the difference between the two header
// heights: 248 + 88 + 1 = 337. Change it only along with kHeaderWithBabiesHeight.
constexpr double kBarHeight = 88;
// The smallest positive height: a header or footer that does not show.
constexpr double kHidden = std::numeric_limits<double>::min();

std::shared_ptr<platform::Label> whiteLabel(double size) {
  auto l = std::make_shared<platform::Label>();
  l->setFont(platform::Font::system(size));
  l->setTextColor(platform::Color::white());
  return l;
}

// Two status values count as followed. A missing status equals neither string, so it reads as not
// followed.
bool followed(const std::optional<std::string>& status) { return status == "1" || status == "3"; }
}  // namespace

// The header's subviews are created here, once, and not per header: makeHeader moves the same
// objects from one header to the next, so their texts and the button's target survive a rebuild.
YQUserHomepageViewController::YQUserHomepageViewController(std::string userId)
    : userId_(std::move(userId)),
      babyView_(std::make_shared<YQUserDiaryBabyBarView>(true)),
      backgroundView_(
          std::make_shared<platform::ImageView>(platform::Image::named("user-setting-header-bg"))),
      lineView_(std::make_shared<platform::View>()),
      avatarView_(std::make_shared<platform::ImageView>()),
      nameLabel_(whiteLabel(17)),
      countLabel_(whiteLabel(13)),
      twitterLabel_(whiteLabel(12)),
      locationView_(
          std::make_shared<platform::ImageView>(platform::Image::named("user-homepage-location"))),
      locationLabel_(whiteLabel(13)),
      followButton_(platform::Button::make(platform::ButtonType::Custom)) {
  lineView_->setBackgroundColor(yq_lineColor());
  // Half of the 81-point side set in makeHeader, which makes the picture a circle. The two numbers
  // have to change together.
  avatarView_->layer().setCornerRadius(40.5);
  avatarView_->layer().setBorderWidth(2);
  avatarView_->layer().setBorderColor(platform::Color::white());
  avatarView_->setClipsToBounds(true);
  twitterLabel_->setNumberOfLines(1);
  twitterLabel_->setTextAlignment(platform::TextAlignment::Center);
  followButton_->layer().setCornerRadius(2);
  followButton_->setClipsToBounds(true);
  followButton_->setName("follow");
}

YQUserHomepageViewController::~YQUserHomepageViewController() = default;

// Works only while a shared_ptr owns the screen, so it must not be called from the constructor;
// wiring that needs it is done in viewDidLoad.
std::shared_ptr<YQUserHomepageViewController> YQUserHomepageViewController::self() {
  return std::static_pointer_cast<YQUserHomepageViewController>(shared_from_this());
}

// ---- Life cycle

void YQUserHomepageViewController::viewDidLoad() {
  auto root = view();
  tableView_ =
      std::make_shared<platform::TableView>(root->bounds(), platform::TableViewStyle::Plain);
  tableView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                  platform::AutoresizingFlexibleHeight);
  tableView_->setBackgroundColor(platform::Color::rgb(234, 242, 246));
  tableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
  tableView_->setTableFooterView(std::make_shared<platform::View>());
  // Until the profile arrives the children are unknown, so the screen starts with the short
  // header. updateUserInfo puts a new one in its place.
  tableView_->setTableHeaderView(makeHeader(false));
  // Each identifier is tied to one class here, and cellForRowAtIndexPath uses the result of its
  // casts without a check. A changed registration needs the matching change there.
  tableView_->registerCellClass<YQUserHomepageColumnistArticleCell>(
      YQUserHomepageColumnistArticleCell::reuseIdentifier());
  tableView_->registerCellClass<YQUserHomepageDiaryMediaCell>(
      YQUserHomepageDiaryMediaCell::reuseIdentifier());
  tableView_->registerCellClass<YQUserHomepageDiaryTextCell>(
      YQUserHomepageDiaryTextCell::reuseIdentifier());
  tableView_->registerCellClass<YQUserHomepageBabyProfileCell>(
      YQUserHomepageBabyProfileCell::reuseIdentifier());
  tableView_->setDataSource(self());
  tableView_->setDelegate(self());
  root->addSubview(tableView_);

  // The screen owns the footer, the button and the bar, and they keep these closures. A strong
  // capture would form a cycle and the screen would not be freed.
  std::weak_ptr<YQUserHomepageViewController> weak = self();
  footer_ = platform::LoadMoreFooter::make([weak] {
    auto screen = weak.lock();
    if (!screen) return;
    // The list is chosen when the footer fires, not when it is made, so one footer serves both
    // lists.
    screen->currentBaby_ ? screen->loadSomeBabyArticles() : screen->loadArticles();
  });
  tableView_->addSubview(footer_);
  followButton_->addTarget(
      [weak](platform::Control&) {
        if (auto screen = weak.lock()) screen->followAction();
      },
      platform::ControlEventTouchUpInside);
  // Going back to all records reuses the rows already loaded and asks the service only when there
  // are none.
  babyView_->selectedAll = [weak] {
    auto screen = weak.lock();
    if (!screen) return;
    screen->currentBaby_ = nullptr;
    if (screen->articles_.empty()) {
      screen->refreshArticles();
    } else {
      screen->tableView_->reloadData();
    }
  };
  // Both child lists share babyArticles_, so choosing a child starts a new load even if that child
  // was shown before. The index refers to userInfo_->babies, the same list that updateUserInfo
  // hands to the bar.
  babyView_->selectedAt = [weak](int index) {
    auto screen = weak.lock();
    if (!screen || !screen->userInfo_) return;
    const auto& babies = screen->userInfo_->babies;
    if (index < 0 || index >= static_cast<int>(babies.size())) return;
    screen->currentBaby_ = babies[static_cast<std::size_t>(index)];
    screen->refreshArticles();
  };
  // Comes last because the answer goes through tableView_ and footer_, which must exist by then.
  loadUserInfo();
}

void YQUserHomepageViewController::viewWillAppear(bool) {
  // The look follows the current scroll position, so coming back to a list scrolled past the
  // header shows the opaque bar at once. An offset of exactly 148 is still transparent.
  setNavigationBarTransparent(tableView_->contentOffset().y <= kTransparentOffset);
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQUserHomepageViewController::viewWillDisappear(bool) {
  // The navigation bar is shared with the other screens of the stack, so the opaque look is put
  // back before another one shows.
  setNavigationBarTransparent(false);
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

void YQUserHomepageViewController::setNavigationBarTransparent(bool transparent) {
  // Leaving, the screen may already be off the stack: the bar it showed under is kept.
  if (auto nav = navigationController()) navigationBar_ = nav->navigationBar();
  // The bar is held weakly so that this screen does not prolong its life. Nothing is held if the
  // screen was not yet inside a navigation controller, and then there is nothing to style.
  auto bar = navigationBar_.lock();
  if (!bar) return;
  // Both branches set the same four properties, so neither look leaves a trace in the other. A
  // property added to one branch needs its counterpart in the other.
  if (transparent) {
    bar->setBackgroundImage(platform::Image::withColor(platform::Color::clear()));
    bar->setShadowImage(platform::Image::withColor(platform::Color::clear()));
    bar->setBarTint(platform::Color::white());
    bar->setTranslucent(true);
  } else {
    bar->setBackgroundImage(nullptr);
    bar->setShadowImage(nullptr);
    bar->setBarTint(platform::Color::rgb(51, 51, 51));
    bar->setTranslucent(false);
  }
}

void YQUserHomepageViewController::scrollViewDidScroll(platform::ScrollView& scrollView) {
  const auto offset = scrollView.contentOffset();
  // The header never moves down from the top.
  if (offset.y < 0) {
    // Only the vertical part is clamped: an offset of (0, -30) becomes (0, 0). The bar is left as
    // it is on this path.
    scrollView.setContentOffset({offset.x, 0});
    return;
  }
  setNavigationBarTransparent(offset.y <= kTransparentOffset);
}

// ---- Header

std::shared_ptr<platform::View> YQUserHomepageViewController::makeHeader(bool withBabies) {
  // Makes a new container on each call and re-pins the shared subviews to it. Callers must hand
  // the result to the table, because the previous header has lost its subviews by then.
  const double width = platform::Display::main().size().width;
  auto header = std::make_shared<platform::View>(
      platform::Rect{0, 0, width, withBabies ? kHeaderWithBabiesHeight : kHeaderHeight});
  // The background goes in first so that it lies beneath the avatar, the labels and the button.
  for (const std::shared_ptr<platform::View>& view :
       {std::shared_ptr<platform::View>(backgroundView_), lineView_,
        std::shared_ptr<platform::View>(avatarView_), std::shared_ptr<platform::View>(nameLabel_),
        std::shared_ptr<platform::View>(countLabel_),
        std::shared_ptr<platform::View>(twitterLabel_),
        std::shared_ptr<platform::View>(locationView_),
        std::shared_ptr<platform::View>(locationLabel_),
        std::shared_ptr<platform::View>(followButton_)}) {
    header->addSubview(view);
  }
  if (withBabies) {
    header->addSubview(babyView_);
  } else {
    // The bar may still sit in an earlier header; a user without children must not keep it.
    babyView_->removeFromSuperview();
  }
  auto background = backgroundView_;
  auto avatar = avatarView_;
  auto name = nameLabel_;
  auto count = countLabel_;
  auto place = locationView_;
  // The art runs up under the see-through bar, so that the bar's white back button reads on it.
  background->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.left().right().top().equalTo(header);
    // With the bar, the art ends 88 + 1 points above the header's bottom: 337 - 89 = 248, the full
    // height of the short header. The art and all that hangs from it therefore keep their place in
    // both variants. The constraints are remade, not added, since the old ones point at the
    // previous header.
    make.bottom().equalTo(header->bottomAnchor()).offset(withBabies ? -(kBarHeight + 1) : 0);
  });
  lineView_->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.left().right().bottom().equalTo(header);
    make.height().equalTo(0.5);
  });
  avatar->remakeConstraints([&](platform::ConstraintMaker& make) {
    // Starts a vertical chain: the avatar spans 48 to 129, the name begins at 139, the counters
    // follow the name, and the signature follows the counters. Moving the avatar moves them all.
    make.top().equalTo(header->topAnchor()).offset(48);
    make.centerX().equalTo(header->centerXAnchor());
    make.width().equalTo(81);
    make.height().equalTo(81);
  });
  name->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(avatar->bottomAnchor()).offset(10);
    make.centerX().equalTo(header->centerXAnchor());
  });
  count->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(name->bottomAnchor()).offset(9);
    make.centerX().equalTo(header->centerXAnchor());
  });
  twitterLabel_->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(count->bottomAnchor()).offset(6);
    // Pinning both sides bounds the width, so a long signature stays on its single line inside the
    // margins.
    make.left().equalTo(header->leftAnchor()).offset(30);
    make.right().equalTo(header->rightAnchor()).offset(-30);
  });
  place->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(header->leftAnchor()).offset(11);
    // Tied to the art's bottom and not the header's, as is the follow button below, so both stay
    // on the picture when the filter bar is present.
    make.bottom().equalTo(background->bottomAnchor()).offset(-6);
  });
  locationLabel_->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(place->rightAnchor()).offset(4);
    make.centerY().equalTo(place->centerYAnchor());
  });
  followButton_->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.right().equalTo(header->rightAnchor()).offset(-11);
    make.bottom().equalTo(background->bottomAnchor()).offset(-6);
    make.width().equalTo(70);
    make.height().equalTo(24);
  });
  if (withBabies) {
    babyView_->remakeConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(background->bottomAnchor());
      make.left().right().equalTo(header);
      // Leaves the last point of the header free for the thin line at its bottom.
      make.bottom().equalTo(header->bottomAnchor()).offset(-1);
    });
  }
  return header;
}

void YQUserHomepageViewController::updateUserInfo() {
  // Redraws the whole header from userInfo_, after the profile arrives and after a follow or
  // unfollow. Without a profile it changes nothing. The table must already exist.
  if (!userInfo_) return;
  const auto& info = *userInfo_;
  const bool withBabies = !info.babies.empty();
  // The header is replaced as a whole because its height depends on the children: 337 with them,
  // 248 without.
  tableView_->setTableHeaderView(makeHeader(withBabies));
  if (withBabies) {
    babyView_->updateWithBabies(info.babies);
    // A redraw after a follow keeps the chosen child highlighted.
    for (std::size_t i = 0; currentBaby_ && i < info.babies.size(); ++i) {
      // Compares pointers, not ids. This holds because currentBaby_ was taken from the babies of
      // the profile in hand. With no child chosen the loop does not run.
      if (info.babies[i] == currentBaby_) babyView_->setSelectedIndex(static_cast<int>(i));
    }
  }
  platform::ImageLoader::shared().setImage(avatarView_, info.avatar,
                                           platform::Image::named("user-homepage-avatar"));
  // A missing name becomes blank text, not empty text, so that the line keeps its height and the
  // counters hanging from it do not jump up.
  nameLabel_->setText(info.user_name.value_or("  "));
  countLabel_->setText("文章" + YQUserArticleRowParts::count(info.contentCount, "0") + "  粉丝" +
                       YQUserArticleRowParts::count(info.followCount, "0"));
  twitterLabel_->setText(info.signature.value_or("  "));
  // A missing part becomes empty while the two separating spaces stay, so a lone city is shown
  // after two spaces.
  locationLabel_->setText(info.province.value_or("") + "  " + info.city.value_or(""));
  updateFollowButtonWithFollow(followed(info.friend_status));
  tableView_->layoutIfNeeded();
}

void YQUserHomepageViewController::updateFollowButtonWithFollow(bool follow) {
  // Both titles begin with a one-character ASCII sign, which the range {0, 1} below enlarges from
  // 13 to 18 points. A title without such a sign would get its first letter enlarged.
  const std::string title = follow ? "- 取消关注" : "+ 关注";
  platform::TextAttributes whole;
  whole.foregroundColor = platform::Color::white();
  whole.font = platform::Font::system(13);
  platform::AttributedString text(title, whole);
  // Copied from the whole title's attributes so that the sign keeps the white colour and differs
  // in font alone.
  platform::TextAttributes sign = whole;
  sign.font = platform::Font::system(18);
  text.addAttributes(sign, {0, 1});
  followButton_->setAttributedTitle(text);
  followButton_->setBackgroundColor(follow ? platform::Color::rgb(179, 179, 179)
                                           : platform::Color::rgb(240, 104, 105));
}

// ---- Profile and follows

void YQUserHomepageViewController::loadUserInfo() {
  if (!contentApi_) contentApi_ = std::make_shared<YQContentApi>();
  std::weak_ptr<YQUserHomepageViewController> weak = self();
  contentApi_->getUserHomePageWithId(userId_,
                                     [weak](const std::shared_ptr<YQUserHomePageModel>& record) {
                                       auto screen = weak.lock();
                                       // A record without a user id is treated like no answer: the
                                       // header stays as it was and no load of records is started
                                       // from here.
                                       if (!screen || !record || !record->user_id) return;
                                       screen->userInfo_ = record;
                                       screen->updateUserInfo();
                                       // The records follow the profile because its is_columnist
                                       // value decides the cell class and the row height of the
                                       // full list.
                                       screen->refreshArticles();
                                     });
}

void YQUserHomepageViewController::followAction() {
  // Decided by the status held at the time of the tap, which the two methods below update, so one
  // button target covers both directions.
  if (userInfo_ && followed(userInfo_->friend_status)) {
    unfollowUser();
  } else {
    followUser();
  }
}

void YQUserHomepageViewController::followUser() {
  // Nothing on screen changes until the service confirms; a failure shows a message and leaves the
  // button as it was.
  if (!followApi_) followApi_ = std::make_shared<YQFollowApi>();
  std::weak_ptr<YQUserHomepageViewController> weak = self();
  followApi_->followWithId(userInfo_ ? userInfo_->user_id : std::nullopt, [weak](bool success) {
    auto screen = weak.lock();
    if (!screen) return;
    if (!success) {
      YQTool::showMessage("关注失败");
      return;
    }
    // The held record is patched instead of loading the profile again, and the redraw takes the
    // button's state from it. A status of "3" that goes through an unfollow and a follow ends as
    // "1"; followed() accepts both.
    screen->userInfo_->friend_status = "1";
    screen->updateUserInfo();
    YQTool::showMessage("关注成功");
  });
}

void YQUserHomepageViewController::unfollowUser() {
  // Mirrors followUser: the status is changed after a confirmed answer, and updateUserInfo then
  // draws the button from it.
  if (!followApi_) followApi_ = std::make_shared<YQFollowApi>();
  std::weak_ptr<YQUserHomepageViewController> weak = self();
  followApi_->unfollowWithId(userInfo_ ? userInfo_->user_id : std::nullopt, [weak](bool success) {
    auto screen = weak.lock();
    if (!screen) return;
    if (!success) {
      YQTool::showMessage("取消失败");
      return;
    }
    screen->userInfo_->friend_status = "0";
    screen->updateUserInfo();
    YQTool::showMessage("取消成功");
  });
}

// ---- Lists

void YQUserHomepageViewController::refreshArticles() {
  // Resets the active list's pager before loading, so that the next request is for the first page.
  // The other list and its pager are not touched.
  if (currentBaby_) {
    babyPages_.refresh();
    // The child's card and title show at once; the records follow with the first page.
    babyArticles_.clear();
    tableView_->reloadData();
    loadSomeBabyArticles();
  } else {
    // Unlike a child's list, the full list is not cleared here: the same user's rows can stay
    // visible while the first page is on its way.
    allPages_.refresh();
    tableView_->reloadData();
    loadArticles();
  }
  // Undoes the switch-off that loadPage makes at the end of all records.
  footer_->setEnabled(true);
}

void YQUserHomepageViewController::loadArticles() { loadPage(false); }

void YQUserHomepageViewController::loadSomeBabyArticles() { loadPage(true); }

void YQUserHomepageViewController::loadPage(bool ofBaby) {
  // Shared by both lists. The pager hands out the next request or none; the answer is checked
  // against the current choice and the pager's latest request before it reaches a list.
  auto& pages = ofBaby ? babyPages_ : allPages_;
  const auto request = pages.next();
  if (!request) {
    // The footer may have started this load, so it has to be stopped even though nothing is sent.
    footer_->endRefreshing();
    // At the end of all records the footer stays off until the next reload; a child's stays on.
    if (!ofBaby) footer_->setEnabled(false);
    return;
  }
  if (!contentApi_) contentApi_ = std::make_shared<YQContentApi>();
  // The id is copied when the request is sent, because currentBaby_ may be another child by the
  // time the answer comes.
  const auto babyId = ofBaby && currentBaby_ ? currentBaby_->baby_id : std::nullopt;
  std::weak_ptr<YQUserHomepageViewController> weak = self();
  // The request is captured by value, since the local one is gone when the answer arrives, and
  // takeInto needs it to tell the latest load from older ones.
  auto done = [weak, ofBaby, babyId, request = *request](const Articles& items,
                                                         const std::string& next) {
    auto screen = weak.lock();
    if (!screen) return;
    // Only the latest load of the list, for the choice still made: an earlier answer (another
    // child, or one from before a refresh) would put its records under the wrong choice.
    const bool chosen = ofBaby ? screen->currentBaby_ && screen->currentBaby_->baby_id == babyId
                               : !screen->currentBaby_;
    if (!chosen) return;
    auto& pages = ofBaby ? screen->babyPages_ : screen->allPages_;
    // Checks the request and stores the items in one step. When it refuses, the footer keeps
    // running, as a newer load may still be under way.
    if (!pages.takeInto(ofBaby ? screen->babyArticles_ : screen->articles_, request, items, next))
      return;
    screen->footer_->endRefreshing();
    screen->tableView_->reloadData();
  };
  if (ofBaby) {
    contentApi_->getArticlesWithUserId(userId_, babyId, request->cursor, done);
  } else {
    contentApi_->getArticlesWithUserId(userId_, request->cursor, done);
  }
}

// ---- Table

bool YQUserHomepageViewController::isColumnist() const {
  // False until the profile is there and when the field is missing, so the diary cells are the
  // default.
  return userInfo_ && userInfo_->is_columnist == "1";
}

std::shared_ptr<YQUserArticleModel> YQUserHomepageViewController::recordAt(
    const platform::IndexPath& path) const {
  // With a child chosen, section 0 holds the child card, which has no record. The null result lets
  // cells, heights and taps share this one lookup.
  if (currentBaby_ && path.section != 1) return nullptr;
  const auto& list = currentBaby_ ? babyArticles_ : articles_;
  if (path.row() < 0 || path.row() >= static_cast<int>(list.size())) return nullptr;
  return list[static_cast<std::size_t>(path.row())];
}

int YQUserHomepageViewController::numberOfSectionsInTableView(platform::TableView&) {
  // The section and row counts, the cells and the headers all rest on the same layout: card in
  // section 0 and records in section 1 for a child, records alone in section 0 otherwise.
  return currentBaby_ ? 2 : 1;
}

int YQUserHomepageViewController::numberOfRowsInSection(platform::TableView&, int section) {
  // The card counts as one row even while babyArticles_ is empty, which is what keeps it visible
  // during a load.
  if (currentBaby_) return section == 0 ? 1 : static_cast<int>(babyArticles_.size());
  return static_cast<int>(articles_.size());
}

platform::TableViewCellPtr YQUserHomepageViewController::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& path) {
  if (currentBaby_ && path.section == 0) {
    auto card = std::dynamic_pointer_cast<YQUserHomepageBabyProfileCell>(
        table.dequeueReusableCell(YQUserHomepageBabyProfileCell::reuseIdentifier(), path));
    card->updateWithModel(currentBaby_);
    return card;
  }
  const auto record = recordAt(path);
  // Columnist cells appear in the full list alone; a child's records use the diary cells even for
  // a columnist.
  if (!currentBaby_ && isColumnist()) {
    auto cell = std::dynamic_pointer_cast<YQUserHomepageColumnistArticleCell>(
        table.dequeueReusableCell(YQUserHomepageColumnistArticleCell::reuseIdentifier(), path));
    cell->updateWithModel(record);
    return cell;
  }
  // Only type "5" gets the text cell. A missing type, or a missing record, falls to the media
  // cell. Both are handled through their common base, so they are filled the same way.
  const bool text = record && record->content_type == "5";
  auto cell = std::dynamic_pointer_cast<YQTimeLineCell>(
      table.dequeueReusableCell(text ? YQUserHomepageDiaryTextCell::reuseIdentifier()
                                     : YQUserHomepageDiaryMediaCell::reuseIdentifier(),
                                path));
  cell->updateWithModel(record);
  return cell;
}

std::optional<double> YQUserHomepageViewController::heightForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& path) {
  // Has to branch exactly as cellForRowAtIndexPath does, or a row would get the height of another
  // cell class.
  if (currentBaby_ && path.section == 0) return YQUserHomepageBabyProfileCell::kRowHeight;
  if (!currentBaby_ && isColumnist()) {
    // Columnist rows are measured per record against the table's current width; the card and the
    // diary rows have fixed heights.
    return YQUserHomepageColumnistArticleCell::heightForModel(recordAt(path),
                                                              table.frame().size.width);
  }
  return YQTimeLineCell::kRowHeight;
}

std::optional<double> YQUserHomepageViewController::heightForHeaderInSection(platform::TableView&,
                                                                             int section) {
  // Must match viewForHeaderInSection, which returns a view for this same case alone.
  return currentBaby_ && section == 1 ? kSectionTitleHeight : kHidden;
}

std::optional<double> YQUserHomepageViewController::heightForFooterInSection(platform::TableView&,
                                                                             int) {
  return kHidden;
}

platform::ViewPtr YQUserHomepageViewController::viewForHeaderInSection(platform::TableView&,
                                                                       int section) {
  if (!currentBaby_ || section != 1) return nullptr;
  auto header = std::make_shared<platform::View>(
      platform::Rect{0, 0, platform::Display::main().size().width, kSectionTitleHeight});
  auto title = std::make_shared<platform::Label>();
  title->setText("宝宝学习记录");
  title->setFont(platform::Font::system(20));
  title->setTextColor(platform::Color::rgb(26, 26, 26));
  title->setTextAlignment(platform::TextAlignment::Center);
  header->addSubview(title);
  // The title is already inside the header here, as a constraint between two views needs them in
  // one hierarchy.
  title->makeConstraints([&](platform::ConstraintMaker& make) { make.center().equalTo(header); });
  return header;
}

void YQUserHomepageViewController::didSelectRowAtIndexPath(platform::TableView& table,
                                                           const platform::IndexPath& path) {
  // Done before the record check, so that the highlight also fades on the child card, which opens
  // nothing.
  table.deselectRowAtIndexPath(path, true);
  const auto record = recordAt(path);
  if (!record) return;
  const std::string id = record->content_id.value_or("");
  std::shared_ptr<platform::ViewController> detail;
  // Only type "2" opens the video screen. Other types, and a missing one, go to the general detail
  // screen with the type converted by YQGlobalConfig.
  if (record->content_type == "2") {
    detail = std::make_shared<YQContentVideoDetailViewController>(id);
  } else {
    detail = std::make_shared<YQContentDetailViewController>(
        YQGlobalConfig::contentType(record->content_type), id);
  }
  if (auto nav = navigationController()) nav->pushViewController(detail, true);
}
