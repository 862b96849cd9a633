/*
 * Lists the user's reading records page by page, for all children or for one picked in the bar
 * above the table, and leads on to details, sharing and writing. currentBaby_ decides between two
 * sets of state: null means articles_ with allPages_, a child means babyArticles_ with babyPages_.
 * First load, refresh, footer and child choice all end in loadPage(), which takes a request from
 * the pager, calls the API and, if the answer still fits the choice, stores it and redraws.
 * variant_ sets the title, table style and cell classes.
 */
#include "user/YQUserTimelineViewController.h"

#include "content/YQContentDetailViewController.h"
#include "content/YQContentVideoDetailViewController.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/NotificationCenter.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/Image.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Toolbar.h"
#include "publish/YQWriteRecordNavView.h"
#include "records/YQBabyModel.h"
#include "records/YQUserArticleModel.h"
#include "service/YQCommonApi.h"
#include "service/YQContentApi.h"
#include "service/YQRequest.h"
#include "share/YQShareAppView.h"
#include "usercells/YQUserArticleMediaCell.h"
#include "usercells/YQUserArticleTextCell.h"
#include "usercells/YQUserDiaryBabyBarView.h"
#include "usercells/YQUserDiaryMediaCell.h"
#include "usercells/YQUserDiaryTextCell.h"

namespace {
constexpr double kHeaderHeight = 88;
}  // namespace

YQUserTimelineViewController::YQUserTimelineViewController(Variant variant)
    : variant_(std::move(variant)) {}

YQUserTimelineViewController::~YQUserTimelineViewController() {
  // The observer was added with this as its owner, so it has to be taken out under the same
  // pointer before the address becomes invalid.
  platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

// Works once a shared_ptr owns the screen, so it can't be called from the constructor.
std::shared_ptr<YQUserTimelineViewController> YQUserTimelineViewController::self() {
  return std::static_pointer_cast<YQUserTimelineViewController>(shared_from_this());
}

// ---- Life cycle

void YQUserTimelineViewController::viewDidLoad() {
  setTitle(variant_.title);
  std::weak_ptr<YQUserTimelineViewController> weak = self();
  shareItem_ = platform::BarButtonItem::withImage(
      platform::Image::named("navigation-bar-share")
          ->withRenderingMode(platform::ImageRenderingMode::AlwaysOriginal),
      platform::BarButtonItemStyle::Plain, [weak](platform::BarButtonItem&) {
        if (auto screen = weak.lock()) screen->shareAction();
      });
  navigationItem()->setRightBarButtonItem(shareItem_);

  tableView_ = std::make_shared<platform::TableView>(
      variant_.grouped ? platform::TableViewStyle::Grouped : platform::TableViewStyle::Plain);
  tableView_->setBackgroundColor(platform::Color::rgb(234, 242, 246));
  if (!variant_.grouped) {
    tableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
  }
  tableView_->setTableFooterView(std::make_shared<platform::View>());
  tableView_->setEstimatedRowHeight(kRowHeight);
  tableView_->setRowHeight(kRowHeight);
  tableView_->setDataSource(self());
  tableView_->setDelegate(self());
  // The identifiers registered here must be the ones textRowIdentifier() and mediaRowIdentifier()
  // return for the same variant, since cellForRowAtIndexPath() dequeues by those.
  if (variant_.articleRows) {
    tableView_->registerCellClass<YQUserArticleTextCell>(YQUserArticleTextCell::reuseIdentifier());
    tableView_->registerCellClass<YQUserArticleMediaCell>(
        YQUserArticleMediaCell::reuseIdentifier());
  } else {
    tableView_->registerCellClass<YQUserDiaryTextCell>(YQUserDiaryTextCell::reuseIdentifier());
    tableView_->registerCellClass<YQUserDiaryMediaCell>(YQUserDiaryMediaCell::reuseIdentifier());
  }

  // One footer serves both lists. It looks at currentBaby_ when it fires, not when it is made, so
  // it always continues the list that is chosen at that moment.
  footer_ = platform::LoadMoreFooter::make([weak] {
    auto screen = weak.lock();
    if (!screen) return;
    screen->currentBaby_ ? screen->loadSomeBabyArticles() : screen->loadAllBabyArticles();
  });
  tableView_->addSubview(footer_);
  babyView_ = std::make_shared<YQUserDiaryBabyBarView>(variant_.articleRows);
  babyView_->selectedAll = [weak] {
    if (auto screen = weak.lock()) screen->selectAll();
  };
  babyView_->selectedAt = [weak](int index) {
    if (auto screen = weak.lock()) screen->selectBaby(index);
  };

  // The table, footer and baby bar must exist by now: loading uses the first two and loadBabies()
  // puts the bar into the header. No child is chosen yet, so this loads the list of all children
  // and thereby makes contentApi_, which a child's list relies on.
  refreshAllArticels();
  loadBabies();
  setupNotification();
  setupViews();
}

void YQUserTimelineViewController::viewWillAppear(bool) {
  // Must use the same page name as the end call in viewWillDisappear(), so that the two form a
  // pair.
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQUserTimelineViewController::viewWillDisappear(bool) {
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

void YQUserTimelineViewController::setupViews() {
  auto root = view();
  const auto write = platform::Image::named("classroom-write-article");
  const auto imageSize = write->size();
  writeButton_ = platform::Button::make(platform::ButtonType::Custom);
  writeButton_->setImage(write->withRenderingMode(platform::ImageRenderingMode::AlwaysOriginal));
  platform::TextAttributes look;
  look.foregroundColor = platform::Color::rgb(77, 77, 77);
  look.font = platform::Font::system(15);
  writeButton_->setAttributedTitle(platform::AttributedString("阅读记录", look));
  // For an image 24 wide the button is 24 + 80 = 104 wide, the image gets a right inset of 24 and
  // the title a left inset of 40 - 24 = 16. An image wider than 40 makes the title's inset
  // negative.
  writeButton_->setFrame({0, 0, imageSize.width + 80, imageSize.height});
  writeButton_->setImageEdgeInsets({0, 0, 0, imageSize.width});
  writeButton_->setTitleEdgeInsets({0, 40 - imageSize.width, 0, 0});
  std::weak_ptr<YQUserTimelineViewController> weak = self();
  writeButton_->addTarget(
      [weak](platform::Control&) {
        if (auto screen = weak.lock()) screen->addDiary();
      },
      platform::ControlEventTouchUpInside);

  toolbar_ = std::make_shared<platform::Toolbar>();
  // The flexible spaces on both sides share the free width equally, which centres the button.
  toolbar_->setItems(
      {platform::BarButtonItem::withSystemItem(platform::BarButtonSystemItem::FlexibleSpace),
       platform::BarButtonItem::withCustomView(writeButton_),
       platform::BarButtonItem::withSystemItem(platform::BarButtonSystemItem::FlexibleSpace)});

  // Both views go into root before any constraint is made, because the constraints tie them to
  // root and the table's bottom to the toolbar's top.
  root->addSubview(tableView_);
  root->addSubview(toolbar_);
  auto bar = toolbar_;
  toolbar_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().right().bottom().equalTo(root);
    make.height().equalTo(platform::Toolbar::kHeight);
  });
  tableView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().left().right().equalTo(root);
    make.bottom().equalTo(bar->topAnchor());
  });
}

void YQUserTimelineViewController::loadBabies() {
  // No stored list and an empty one are treated alike: the table gets a blank header and the baby
  // bar is never added.
  babies_ = YQGlobalConfig::getbabies().value_or(Babies{});
  if (babies_.empty()) {
    tableView_->setTableHeaderView(std::make_shared<platform::View>());
    return;
  }
  // The header gets its size from this frame, and the bar inside is then pinned to its edges.
  auto header = std::make_shared<platform::View>(
      platform::Rect{0, 0, platform::Display::main().size().width, kHeaderHeight});
  header->setBackgroundColor(yq_backgroundColor());
  header->addSubview(babyView_);
  babyView_->makeConstraints([](platform::ConstraintMaker& make) { make.edges().equalTo(0); });
  tableView_->setTableHeaderView(header);
  babyView_->updateWithBabies(babies_);
}

void YQUserTimelineViewController::setupNotification() {
  std::weak_ptr<YQUserTimelineViewController> weak = self();
  // Whoever posts this makes the screen reload whichever list is chosen at that time. The weak
  // pointer keeps the notification center from holding the screen alive.
  platform::NotificationCenter::defaultCenter().addObserver(kNewContentNotification, this,
                                                            [weak](const platform::Notification&) {
                                                              if (auto screen = weak.lock())
                                                                screen->refreshAllArticels();
                                                            });
}

// ---- Lists

void YQUserTimelineViewController::refreshAllArticels() {
  // Restarts the chosen list alone; the other one keeps its records and its place in the pages.
  if (currentBaby_) {
    babyPages_.refresh();
    loadSomeBabyArticles();
  } else {
    allPages_.refresh();
    loadAllBabyArticles();
  }
}

void YQUserTimelineViewController::loadAllBabyArticles() { loadPage(false); }

void YQUserTimelineViewController::loadSomeBabyArticles() { loadPage(true); }

// Loads the next page of one list. Every early return stands before the counter and the scroll
// lock, so a call that sends nothing can't leave the table frozen or make a running load look
// outdated.
void YQUserTimelineViewController::loadPage(bool ofBaby) {
  auto& pages = ofBaby ? babyPages_ : allPages_;
  if (pages.isAtEnd()) {
    // No request follows at the end of the list, so no answer would stop the footer's spinner.
    footer_->endRefreshing();
    return;
  }
  if (!ofBaby && !contentApi_) contentApi_ = std::make_shared<YQContentApi>();
  // A child's list uses the object that the first load of all children made.
  if (!contentApi_) return;
  // The id is copied now so that the answer can be compared with the child chosen when it arrives.
  const auto babyId = ofBaby && currentBaby_ ? currentBaby_->baby_id : std::nullopt;
  if (ofBaby && !babyId) return;
  const auto request = pages.next();
  if (!request) return;

  // Counts the loads of both lists together. Say load 4 is for all children and a tap on a child
  // starts load 5: answer 4 finds 4 != 5, leaves the scroll lock alone and is dropped because a
  // child is now chosen; answer 5 unlocks the table and fills it.
  const int load = ++lastLoad_;
  if (variant_.holdsScrollWhileLoading) tableView_->setScrollEnabled(false);
  std::weak_ptr<YQUserTimelineViewController> weak = self();
  // The block outlives this call, so it takes copies of the request and the id, and finds the
  // pager again through the screen instead of capturing the local reference.
  auto done = [weak, ofBaby, load, babyId, request = *request](const Articles& items,
                                                               const std::string& next) {
    auto screen = weak.lock();
    if (!screen) return;
    // Comes before the check of the choice on purpose. If the user goes back to all children and
    // that list is already filled, no new load starts, so the child's answer must still unlock
    // scrolling even though its records are dropped.
    if (load == screen->lastLoad_) screen->tableView_->setScrollEnabled(true);
    // Only the latest load of the list, for the choice still made: an earlier answer (another
    // child, or one from before a refresh) would put its records under the wrong choice.
    const bool chosen = ofBaby ? screen->currentBaby_ && screen->currentBaby_->baby_id == babyId
                               : !screen->currentBaby_;
    if (!chosen) return;
    auto& pages = ofBaby ? screen->babyPages_ : screen->allPages_;
    // The pager gets the request along with the answer and decides whether they still belong
    // together. On false the footer and the table stay untouched.
    if (!pages.takeInto(ofBaby ? screen->babyArticles_ : screen->articles_, request, items, next))
      return;
    screen->footer_->endRefreshing();
    screen->reloadData();
  };
  if (ofBaby) {
    contentApi_->getCurrentUserArticlesWithBabyId(babyId, request->cursor, done);
  } else {
    contentApi_->getCurrentUserArticlesWithIndex(request->cursor, done);
  }
}

void YQUserTimelineViewController::reloadData() {
  // The empty state is attached here, not in viewDidLoad(), so its text does not appear while the
  // very first page is still loading. It is taken off again as soon as the shown list has records.
  tableView_->setEmptyDataSetSource(shownArticles().empty() ? self() : nullptr);
  tableView_->reloadData();
}

void YQUserTimelineViewController::selectAll() {
  currentBaby_ = nullptr;
  // The records of all children are kept while a single child is shown, so going back redraws them
  // without a request. An empty list is asked for again from its first page.
  if (articles_.empty()) {
    refreshAllArticels();
  } else {
    reloadData();
  }
}

void YQUserTimelineViewController::selectBaby(int index) {
  // The index comes from the bar, which was filled from babies_; anything outside that list is
  // ignored.
  if (index < 0 || index >= static_cast<int>(babies_.size())) return;
  // Set before the refresh, which reads it to pick the list. All children share babyArticles_ and
  // babyPages_, so each choice starts over, even for the child already chosen.
  currentBaby_ = babies_[static_cast<std::size_t>(index)];
  // The rows drawn before stay until the child's first page arrives, but the list they would
  // open is no longer theirs: taps on them open nothing meanwhile.
  babyArticles_.clear();
  refreshAllArticels();
}

// ---- Table

int YQUserTimelineViewController::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(shownArticles().size());
}

std::string YQUserTimelineViewController::textRowIdentifier() const {
  return variant_.articleRows ? YQUserArticleTextCell::reuseIdentifier()
                              : YQUserDiaryTextCell::reuseIdentifier();
}

std::string YQUserTimelineViewController::mediaRowIdentifier() const {
  return variant_.articleRows ? YQUserArticleMediaCell::reuseIdentifier()
                              : YQUserDiaryMediaCell::reuseIdentifier();
}

platform::TableViewCellPtr YQUserTimelineViewController::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& path) {
  const auto& shown = shownArticles();
  // A row the shown list does not hold (its page has not arrived) shows blank.
  const auto record = path.row() >= 0 && path.row() < static_cast<int>(shown.size())
                          ? shown[static_cast<std::size_t>(path.row())]
                          : nullptr;
  // Type "5" gets the text cell. Every other type gets the media cell, and so does a missing
  // record.
  const bool text = record && record->content_type == "5";
  auto cell = table.dequeueReusableCell(text ? textRowIdentifier() : mediaRowIdentifier(), path);
  if (!variant_.articleRows) cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  // The cell's class depends on the variant, so both bases are tried; a cast that does not fit
  // gives null and is skipped. The record may be null here, which is how a blank row is drawn.
  if (auto row = std::dynamic_pointer_cast<YQUserArticleCell>(cell)) row->updateWithModel(record);
  if (auto row = std::dynamic_pointer_cast<YQTimeLineCell>(cell)) row->updateWithModel(record);
  return cell;
}

std::optional<double> YQUserTimelineViewController::heightForHeaderInSection(platform::TableView&,
                                                                             int) {
  if (variant_.grouped) return 8;
  return std::nullopt;
}

void YQUserTimelineViewController::didSelectRowAtIndexPath(platform::TableView& table,
                                                           const platform::IndexPath& path) {
  table.deselectRowAtIndexPath(path, true);
  const auto& shown = shownArticles();
  // Rows drawn earlier can outnumber the current list, so the row is checked before it is used as
  // an index.
  if (path.row() < 0 || path.row() >= static_cast<int>(shown.size())) return;
  const auto& record = *shown[static_cast<std::size_t>(path.row())];
  const std::string id = record.content_id.value_or("");
  std::shared_ptr<platform::ViewController> detail;
  // Type "2" has a screen of its own that needs just the id. The other types share one screen,
  // which is told the converted type as well.
  if (record.content_type == "2") {
    detail = std::make_shared<YQContentVideoDetailViewController>(id);
  } else {
    detail = std::make_shared<YQContentDetailViewController>(
        YQGlobalConfig::contentType(record.content_type), id);
  }
  if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

// ---- Empty state

platform::ImagePtr YQUserTimelineViewController::imageForEmptyDataSet(platform::ScrollView&) {
  return platform::Image::named("user-diary-no-data");
}

std::optional<platform::AttributedString> YQUserTimelineViewController::titleForEmptyDataSet(
    platform::ScrollView&) {
  platform::ParagraphStyle paragraph;
  paragraph.alignment = platform::TextAlignment::Center;
  paragraph.lineBreakMode = platform::LineBreakMode::CharWrap;
  platform::TextAttributes look;
  look.font = platform::Font::system(17);
  look.foregroundColor = yq_titleColor();
  look.paragraphStyle = paragraph;
  return platform::AttributedString("宝宝还没有学习日记，\n点击下方记录按钮，开始记录吧！", look);
}

double YQUserTimelineViewController::verticalOffsetForEmptyDataSet(platform::ScrollView&) {
  // Without children there is no baby bar above the table, and the empty state is shifted by -100;
  // with the bar it stays at 0.
  return babies_.empty() ? -100 : 0;
}

std::optional<platform::Color> YQUserTimelineViewController::backgroundColorForEmptyDataSet(
    platform::ScrollView&) {
  if (variant_.emptyStateBackground) return yq_backgroundColor();
  return std::nullopt;
}

// ---- Share and compose

void YQUserTimelineViewController::shareAction() { loadShareUserInfo(); }

void YQUserTimelineViewController::loadShareUserInfo() {
  // Once a link and a text are stored, later taps open the share view without a request. An answer
  // without "message" leaves shareText_ unset, so the next tap asks again.
  if (shareUrl_ && shareText_) {
    showShareView();
    return;
  }
  if (!commonApi_) commonApi_ = std::make_shared<YQCommonApi>();
  std::weak_ptr<YQUserTimelineViewController> weak = self();
  commonApi_->getShareUserInfoWithBabyId(std::nullopt, [weak](const nlohmann::json& answer) {
    auto screen = weak.lock();
    if (!screen) return;
    // Nothing is stored on this path, so the next tap sends a new request.
    if (!answer.is_object() || !answer.contains("share_url")) {
      YQTool::showMessage("服务异常，请稍后尝试");
      return;
    }
    // Reads one field as text. A missing or null field gives nullopt, a string is taken as it is,
    // and any other value is written as JSON, so the number 12 becomes "12".
    auto text = [&](const char* key) -> std::optional<std::string> {
      const auto it = answer.find(key);
      if (it == answer.end() || it->is_null()) return std::nullopt;
      return it->is_string() ? it->get<std::string>() : it->dump();
    };
    screen->shareText_ = text("message");
    screen->shareImageUrl_ = text("share_img");
    screen->shareTitle_ = text("title");
    const std::string link =
        "syw://yw/user/profile?user_id=" + YQGlobalConfig::userId().value_or("");
    // The app link becomes the value of a parameter in another URL. It is encoded because its own
    // "?" and "=" would otherwise mix with the outer query. The "&" continues a query, so
    // share_url is expected to have one already.
    screen->shareUrl_ =
        text("share_url").value_or("") + "&appurl=" + YQRequest::encodeUrlString(link).value_or("");
    screen->showShareView();
  });
}

void YQUserTimelineViewController::showShareView() {
  // The view is kept between taps, so all four values are handed over each time; an unset one
  // replaces what an earlier call left.
  if (!shareView_) shareView_ = std::make_shared<YQShareAppView>(self());
  shareView_->setShareImageUrl(shareImageUrl_);
  shareView_->setShareText(shareText_);
  shareView_->setShareUrl(shareUrl_);
  shareView_->setShareTitle(shareTitle_);
  shareView_->show();
}

void YQUserTimelineViewController::addDiary() {
  // Made at the first tap and not in viewDidLoad(), so a screen on which nobody writes never
  // builds the menu.
  if (!writeRecordView_) writeRecordView_ = std::make_shared<YQWriteRecordNavView>(self());
  // The menu is kept between taps: it is told the chosen child, or that none is chosen.
  writeRecordView_->setRelateBabyId(currentBaby_ ? currentBaby_->baby_id : std::nullopt);
  writeRecordView_->show();
}
