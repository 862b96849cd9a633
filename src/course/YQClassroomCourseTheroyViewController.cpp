/*
 * Shows a channel's theory: a video on top, and below it a table with the description, a book list
 * button and the courses, flat or grouped by month. viewDidLoad builds the views and lets
 * readCache choose between stored content followed by a delayed refresh and an immediate fetch.
 * Both ways fill courses_, sortByStage_ and allSections_, which the table methods read, so a
 * change to them has to be followed by a table reload. pages_ hands out the page requests and
 * decides which answers still count. When the screen disappears, its content is written back to
 * the store.
 */
#include "course/YQClassroomCourseTheroyViewController.h"

#include <array>
#include <limits>

#include "course/YQClassroomCourseTheroyCourseCell.h"
#include "course/YQClassroomCourseTheroySectionView.h"
#include "foundation/YQDBManager.h"
#include "foundation/YQScreenMakers.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/MainQueue.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextMetrics.h"
#include "service/YQClassroomApi.h"
#include "service/YQRequest.h"
#include "share/YQShareAppView.h"
#include "widgets/YQNavTitleScrollView.h"

using platform::Color;

namespace {
// The smallest positive normal double: a header or footer of this height takes practically no room
// but is not zero.
constexpr double kSmallest = std::numeric_limits<double>::min();
constexpr double kTheoryMaxTextHeight = 1000;
constexpr const char* kBookListTitle = "开启英文阅读之旅";

double theoryScreenWidth() { return platform::Display::main().size().width; }

// Shared by the drawing and the measuring in updateViews, so that the header's height fits the
// text it holds.
platform::TextAttributes theoryDescriptionAttributes() {
  platform::ParagraphStyle paragraph;
  paragraph.lineSpacing = 3;
  paragraph.lineBreakMode = platform::LineBreakMode::WordWrap;
  platform::TextAttributes attributes;
  attributes.font = yq_sub_content();
  attributes.foregroundColor = Color::white();
  attributes.paragraphStyle = paragraph;
  return attributes;
}

// One prototype row for the whole process measures every row.
YQClassroomCourseTheroyCourseCell& prototypeCell() {
  // Created at the first measurement and never placed in a table. It keeps the last course it
  // measured, so asking again for an equal course skips the refill.
  static auto cell = std::make_shared<YQClassroomCourseTheroyCourseCell>(
      platform::TableViewCellStyle::Default, YQClassroomCourseTheroyCourseCell::reuseIdentifier());
  return *cell;
}

struct Definition {
  const char* key;
  const char* label;
  int level;
};
// The order here is the order in which the sources reach the player. The key is looked up in the
// channel's video_play_url.
constexpr std::array<Definition, 3> kDefinitions{{
    {"f10", "标清", 10},
    {"f20", "高清", 20},
    {"f30", "超清", 30},
}};
}  // namespace

YQClassroomCourseTheroyViewController::YQClassroomCourseTheroyViewController(
    std::optional<std::string> channelId)
    : channel_id_(std::move(channelId)) {}

YQClassroomCourseTheroyViewController::~YQClassroomCourseTheroyViewController() {
  // Reads the member and not titleView(), which would create the view just to stop it.
  if (titleView_) titleView_->stopAnimating();
}

std::weak_ptr<YQClassroomCourseTheroyViewController>
YQClassroomCourseTheroyViewController::weakSelf() {
  // shared_from_this() throws unless a shared pointer already owns the screen, so this can't be
  // used in the constructor or destructor.
  return std::static_pointer_cast<YQClassroomCourseTheroyViewController>(shared_from_this());
}

std::string YQClassroomCourseTheroyViewController::cacheKey(const char* format) const {
  // The format must contain %@, or replace() throws. For channel 42, "channel_info_%@" becomes
  // "channel_info_42"; without a channel the key ends at the underscore.
  std::string key = format;
  key.replace(key.find("%@"), 2, channel_id_.value_or(""));
  return key;
}

std::optional<std::string> YQClassroomCourseTheroyViewController::stageTitle(
    const std::string& stage) {
  for (int month = 0; month < 12; ++month) {
    // Compares text, not numbers: "3" gives "3-4个月" and "11" gives "11-12个月", while "03" and "12"
    // have no title.
    if (stage == std::to_string(month)) {
      return std::to_string(month) + "-" + std::to_string(month + 1) + "个月";
    }
  }
  return std::nullopt;
}

std::optional<std::string> YQClassroomCourseTheroyViewController::bookListAddress(
    const std::optional<std::string>& address, const std::optional<std::string>& stage) {
  if (!address) return std::nullopt;
  const auto value = YQRequest::encodeUrlString(stage.value_or("")).value_or("");
  // For stage 3, an address without a question mark gets "?course_stage=3" and one that has a
  // query gets "&course_stage=3". The parameter is added even when there is no stage.
  const char* joiner = address->find('?') == std::string::npos ? "?" : "&";
  return *address + joiner + "course_stage=" + value;
}

// ---- Life cycle

void YQClassroomCourseTheroyViewController::viewDidLoad() {
  setTitle(channel_theroy_name);
  // The order matters: readCache draws into the views, calls api_ without a check, and may ask
  // pages_ for a request straight away.
  setupViews();
  api_ = std::make_shared<YQClassroomApi>();
  pages_.refresh();
  readCache();
  auto weak = weakSelf();
  // The screen owns the footer, so the block holds the screen weakly; a strong pointer would keep
  // both alive for good.
  footer_ = platform::LoadMoreFooter::make([weak] {
    if (auto self = weak.lock()) self->loadCourses();
  });
  // Stays off until an answer for a page of courses has arrived, whose handler turns it on.
  footer_->setEnabled(false);
  tableView()->addSubview(footer_);
}

void YQClassroomCourseTheroyViewController::viewWillAppear(bool animated) {
  platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::LightContent,
                                                    animated);
  // The screen brings its own back button and title, so the navigation bar is hidden.
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQClassroomCourseTheroyViewController::viewDidAppear(bool) { titleView()->startAnimating(); }

void YQClassroomCourseTheroyViewController::viewWillDisappear(bool animated) {
  titleView()->stopAnimating();
  platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::Default, animated);
  // From here on fetchTheory does nothing, while loadCourses makes a new client if it is called
  // again.
  api_.reset();
  writeCache();
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

// ---- Cache

void YQClassroomCourseTheroyViewController::readCache() {
  auto& store = YQDBManager::manager();
  // Runs only while readCache itself is running, so capturing the bare this is enough. The
  // progress view is shown because there is no stored content to look at meanwhile.
  auto fetchFresh = [this] {
    api_->setShowProgressView(true);
    fetchTheory();
    loadCourses();
  };
  auto info = store.objectForKey(cacheKey("channel_info_%@"), kCacheTable).valueOrEvenIfUnknown({});
  auto cached = info.empty() ? nullptr : info.front().record<YQChannelTheoryModel>();
  if (!cached) {
    fetchFresh();
    return;
  }
  theoryModel_ = cached;
  auto sort = store.objectForKey(cacheKey("channel_sort_%@"), kCacheTable).valueOrEvenIfUnknown({});
  // Anything but a stored boolean true, including no entry at all, means a flat list.
  sortByStage_ =
      !sort.empty() && sort.front().value().is_boolean() && sort.front().value().get<bool>();
  if (sortByStage_) {
    auto stored =
        store.objectForKey(cacheKey("channel_sections_%@"), kCacheTable).valueOrEvenIfUnknown({});
    // A grouped screen without stored sections would have nothing to show, so it is fetched as if
    // nothing had been stored.
    const bool hasSection =
        !stored.empty() && stored.front().value().is_array() && !stored.front().value().empty();
    if (!hasSection) {
      fetchFresh();
      return;
    }
  }
  auto list =
      store.objectForKey(cacheKey("channel_courses_%@"), kCacheTable).valueOrEvenIfUnknown({});
  if (!list.empty()) {
    auto records = list.front().records<YQChannelTheoryCourseModel>();
    courses_.insert(courses_.end(), records.begin(), records.end());
  }
  // The sections hold the same courses as the list; grouping them again gives them back.
  if (sortByStage_) {
    // This also updates the header and reloads the table, as the other branch does itself.
    reloadAllSections();
  } else {
    updateViews();
    tableView()->reloadData();
  }
  // The strong pointer keeps the screen alive until the delay is over. By then it may have
  // disappeared and dropped api_, which is why the block checks it.
  std::shared_ptr<YQClassroomCourseTheroyViewController> self = weakSelf().lock();
  platform::MainQueue::shared().after(kRefreshDelay, [self] {
    // The stored rows are already visible, so the refresh runs without the progress view.
    if (self->api_) self->api_->setShowProgressView(false);
    self->fetchTheory();
    self->loadCourses();
  });
}

void YQClassroomCourseTheroyViewController::writeCache() {
  // Leaving before the channel's record is known must not wipe what an earlier visit stored.
  if (!theoryModel_) return;
  auto& store = YQDBManager::manager();
  // Clears the table for all channels, so it holds the content of one channel at a time. It has to
  // come before the inserts.
  store.deleteAllAtTable(kCacheTable);
  store.insertObject(YQDBObject(theoryModel_), cacheKey("channel_info_%@"), kCacheTable);
  store.insertObject(YQDBObject(courses_), cacheKey("channel_courses_%@"), kCacheTable);
  // Stored as a JSON boolean, the type readCache checks for.
  store.insertObject(YQDBObject(nlohmann::json(sortByStage_)), cacheKey("channel_sort_%@"),
                     kCacheTable);
  // Sections can remain from an earlier grouping after the list has turned flat; readCache ignores
  // them when the stored sort flag is false.
  if (allSections_) {
    auto sections = nlohmann::json::array();
    for (const auto& section : *allSections_) {
      auto ids = nlohmann::json::array();
      // Just the ids are stored, since the courses themselves are saved under their own key. A
      // course without an id is written as an empty string.
      for (const auto& course : section.courses) ids.push_back(course->course_id.value_or(""));
      sections.push_back({{"title", section.title}, {"courses", ids}});
    }
    store.insertObject(YQDBObject(sections), cacheKey("channel_sections_%@"), kCacheTable);
  }
}

// ---- Service

void YQClassroomCourseTheroyViewController::fetchTheory() {
  if (!api_) return;
  auto weak = weakSelf();
  api_->getChannelTheory(channel_id_, [weak](std::shared_ptr<YQChannelTheoryModel> theory) {
    auto self = weak.lock();
    if (!self) return;
    // The record may be null; updateViews then shows no cover and reserves no height for a
    // description.
    self->theoryModel_ = std::move(theory);
    self->updateViews();
  });
}

void YQClassroomCourseTheroyViewController::loadCourses() {
  // An empty result means there is nothing to ask for now, so the footer stops and is switched
  // off.
  const auto request = pages_.next();
  if (!request) {
    // The first call can come from readCache, before viewDidLoad has made the footer.
    if (footer_) {
      footer_->endRefreshing();
      footer_->setEnabled(false);
    }
    return;
  }
  // Off while a page is on its way; the answer's handler turns it on again.
  bookListButton()->setEnabled(false);
  // viewWillDisappear drops the client, so a screen that is shown again needs a new one here.
  if (!api_) api_ = std::make_shared<YQClassroomApi>();
  auto weak = weakSelf();
  // The request is copied into the block because the answer has to be matched with it after this
  // method has returned.
  api_->getChannelCourses(
      channel_id_, request->cursor,
      [weak, request = *request](YQBaseApi::OptionalList<YQChannelTheoryCourseModel> list,
                                 std::string next, std::string sort) {
        auto self = weak.lock();
        if (!self) return;
        // Without a list (a failure, or the call cancelled on leaving) the screen keeps its
        // rows, cursor and grouping, so a failed refresh neither empties it nor caches an empty
        // list. A page without a next cursor is the last one: never ask with a made-up cursor.
        const auto cursor = !list ? std::nullopt
                            : next.empty() || next == "(null)"
                                ? std::optional<std::string>(YQPagedLoading::kEnd)
                                : std::optional(next);
        // A next value of "25" is passed on as it is, an empty one or "(null)" becomes kEnd, and a
        // missing list passes no cursor.
        const auto answer = self->pages_.take(request, cursor);
        // An answer that is not current is dropped whole: rows, grouping, footer and button stay
        // as they are.
        if (!answer.current) return;
        if (list) {
          // Old rows go only once their replacement is here; the answer for a following page is
          // added below them.
          if (answer.replaces) self->courses_.clear();
          self->courses_.insert(self->courses_.end(), list->begin(), list->end());
          // Set before the reload, because the table methods choose between list and sections by
          // this flag. The latest page decides.
          self->sortByStage_ = sort == "1";
          if (self->sortByStage_) {
            self->reloadAllSections();
          } else {
            self->updateViews();
            self->tableView()->reloadData();
          }
        }
        if (self->footer_) {
          self->footer_->endRefreshing();
          // Turned on even after the last page; the next pull then finds no request and switches
          // it off.
          self->footer_->setEnabled(true);
        }
        self->bookListButton()->setEnabled(true);
      });
}

// Goes through the months in order and keeps the list's order within each. Stages "3", "0", "3"
// give "0-1个月" with one course and "3-4个月" with two. A course whose stage is not "0" to "11" stays
// in courses_ but gets no row while grouped. Everything is regrouped each time, since a new page
// can add to an earlier month.
void YQClassroomCourseTheroyViewController::reloadAllSections() {
  std::vector<Section> sections;
  for (int month = 0; month < 12; ++month) {
    const auto stage = std::to_string(month);
    // The title can be read without a check because stageTitle covers the same months 0 to 11.
    Section section{*stageTitle(stage), {}};
    for (const auto& course : courses_) {
      if (course->course_stage == stage) section.courses.push_back(course);
    }
    if (!section.courses.empty()) sections.push_back(std::move(section));
  }
  allSections_ = std::move(sections);
  updateViews();
  tableView()->reloadData();
}

// ---- Views

const std::shared_ptr<platform::Button>& YQClassroomCourseTheroyViewController::backButton() {
  // Like the other view accessors below, creates its view on the first call and returns the same
  // one afterwards, so callers need not care which is used first.
  if (!backButton_) {
    backButton_ = platform::Button::make();
    backButton_->setImage(platform::Image::named("navigation-bar-back-2"));
    backButton_->setContentEdgeInsets({3, 3, 3, 3});
    auto weak = weakSelf();
    backButton_->addTarget(
        [weak](platform::Control&) {
          if (auto self = weak.lock()) self->backAction();
        },
        platform::ControlEventTouchUpInside);
  }
  return backButton_;
}

const std::shared_ptr<YQNavTitleScrollView>& YQClassroomCourseTheroyViewController::titleView() {
  if (!titleView_) {
    titleView_ = std::make_shared<YQNavTitleScrollView>();
    titleView_->setBackgroundColor(Color::clear());
    titleView_->setTitle(channel_theroy_name);
  }
  return titleView_;
}

const std::shared_ptr<platform::View>& YQClassroomCourseTheroyViewController::videoView() {
  if (!videoView_) {
    videoView_ = std::make_shared<platform::View>();
    videoView_->setBackgroundColor(Color::white(1, 0.6));
    videoView_->layer().setCornerRadius(20);
    videoView_->setClipsToBounds(true);
  }
  return videoView_;
}

const std::shared_ptr<platform::ImageView>&
YQClassroomCourseTheroyViewController::videoCoverView() {
  if (!videoCoverView_) {
    videoCoverView_ = std::make_shared<platform::ImageView>();
    videoCoverView_->layer().setCornerRadius(20);
    videoCoverView_->setClipsToBounds(true);
  }
  return videoCoverView_;
}

const std::shared_ptr<platform::Button>& YQClassroomCourseTheroyViewController::playButton() {
  if (!playButton_) {
    playButton_ = platform::Button::make();
    playButton_->setImage(platform::Image::named("classroom-course-section-video-play"));
    auto weak = weakSelf();
    playButton_->addTarget(
        [weak](platform::Control&) {
          if (auto self = weak.lock()) self->playAction();
        },
        platform::ControlEventTouchUpInside);
  }
  return playButton_;
}

const std::shared_ptr<platform::TableView>& YQClassroomCourseTheroyViewController::tableView() {
  if (!tableView_) {
    tableView_ =
        std::make_shared<platform::TableView>(platform::Rect{}, platform::TableViewStyle::Grouped);
    tableView_->setBackgroundColor(Color::clear());
    tableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    tableView_->setTableFooterView(std::make_shared<platform::View>());
    // cellForRowAtIndexPath asks for rows by this identifier and expects this class.
    tableView_->registerCellClass<YQClassroomCourseTheroyCourseCell>(
        YQClassroomCourseTheroyCourseCell::reuseIdentifier());
    auto self = std::static_pointer_cast<YQClassroomCourseTheroyViewController>(shared_from_this());
    tableView_->setDataSource(self);
    tableView_->setDelegate(self);
  }
  return tableView_;
}

const std::shared_ptr<platform::View>& YQClassroomCourseTheroyViewController::tableHeaderView() {
  if (!tableHeaderView_) {
    tableHeaderView_ = std::make_shared<platform::View>();
    tableHeaderView_->setBackgroundColor(Color::clear());
  }
  return tableHeaderView_;
}

const std::shared_ptr<platform::Label>& YQClassroomCourseTheroyViewController::descLabel() {
  if (!descLabel_) {
    descLabel_ = std::make_shared<platform::Label>();
    descLabel_->setFont(yq_sub_content());
    descLabel_->setNumberOfLines(0);
    descLabel_->setLineBreakMode(platform::LineBreakMode::WordWrap);
    descLabel_->setPreferredMaxLayoutWidth(theoryScreenWidth() - 22);
  }
  return descLabel_;
}

const std::shared_ptr<platform::View>& YQClassroomCourseTheroyViewController::bookListView() {
  if (!bookListView_) {
    bookListView_ = std::make_shared<platform::View>();
    bookListView_->setBackgroundColor(Color::rgb(146, 204, 90));
    bookListView_->layer().setCornerRadius(16);
  }
  return bookListView_;
}

const std::shared_ptr<platform::Button>& YQClassroomCourseTheroyViewController::bookListButton() {
  if (!bookListButton_) {
    bookListButton_ = platform::Button::make();
    bookListButton_->setBackgroundColor(Color::rgb(113, 164, 61));
    bookListButton_->layer().setCornerRadius(15);
    bookListButton_->setClipsToBounds(true);
    bookListButton_->setTitle(kBookListTitle);
    bookListButton_->setTitleColor(Color::rgb(255, 234, 0));
    bookListButton_->titleLabel()->setFont(yq_content());
    bookListButton_->setImage(platform::Image::named("classroom-course-map-theroyfinger"));
    bookListButton_->setImageEdgeInsets({0, 0, 0, 15});
    auto weak = weakSelf();
    bookListButton_->addTarget(
        [weak](platform::Control&) {
          if (auto self = weak.lock()) self->buyBookAction();
        },
        platform::ControlEventTouchUpInside);
  }
  return bookListButton_;
}

const std::shared_ptr<YQShareAppView>& YQClassroomCourseTheroyViewController::shareView() {
  if (!shareView_) shareView_ = std::make_shared<YQShareAppView>(shared_from_this());
  return shareView_;
}

// Adds the views to their parents first, since the constraints refer to siblings, and leaves the
// table header's inner constraints to updateViews, which sets them again whenever the content
// changes.
void YQClassroomCourseTheroyViewController::setupViews() {
  auto root = view();
  if (backgroundColor) root->setBackgroundColor(*backgroundColor);
  root->addSubview(backButton());
  root->addSubview(titleView());
  root->addSubview(videoView());
  videoView()->addSubview(videoCoverView());
  videoView()->addSubview(playButton());
  root->addSubview(tableView());
  tableHeaderView()->addSubview(descLabel());
  tableHeaderView()->addSubview(bookListView());
  bookListView()->addSubview(bookListButton());

  const double width = theoryScreenWidth();
  // A 16:9 picture inside side margins of 10, plus a little for the frame: a width of 375 gives
  // 199.6875 + 4, and 320 gives 168.75 + 3.
  const double videoHeight = (width - 20) * 9 / 16 + (width < 375 ? 3 : 4);
  backButton()->makeConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(26);
    make.left().equalTo(12);
  });
  titleView()->makeConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(26);
    make.left().equalTo(55);
    make.right().equalTo(-55);
    make.height().equalTo(30);
  });
  videoView()->makeConstraints([videoHeight](platform::ConstraintMaker& make) {
    make.top().equalTo(67.5);
    make.left().equalTo(10);
    make.right().equalTo(-10);
    make.height().equalTo(videoHeight);
  });
  videoCoverView()->makeConstraints([](platform::ConstraintMaker& make) {
    // Leaves 4 points of the translucent videoView visible around the cover as a frame.
    make.edges().insets({4, 4, 4, 4});
  });
  auto cover = videoCoverView();
  playButton()->makeConstraints(
      [cover](platform::ConstraintMaker& make) { make.center().equalTo(cover); });
  auto video = videoView();
  tableView()->makeConstraints([video](platform::ConstraintMaker& make) {
    make.top().equalTo(video->bottomAnchor()).offset(20);
    make.left().equalTo(0);
    make.right().equalTo(0);
    make.bottom().equalTo(0);
  });
  updateViews();
}

// The header follows the description and the button's title; set again so the table takes its
// new height.
void YQClassroomCourseTheroyViewController::updateViews() {
  // Runs at setup, after a cached read, after each new channel record and after each accepted
  // list, so it must be repeatable and must work without a record.
  const auto& theory = theoryModel_;
  platform::ImageLoader::shared().setImage(videoCoverView(),
                                           theory ? theory->video_cover : std::nullopt);
  const auto introduce = theory ? theory->introduce : std::nullopt;
  const bool hasDescription = !YQTool::isEmptyString(introduce);
  if (hasDescription) {
    descLabel()->setAttributedText(
        platform::AttributedString(*introduce, theoryDescriptionAttributes()));
  }
  // Without a name from the service the button keeps the title it already has.
  if (theory && !YQTool::isEmptyString(theory->booklist_name)) {
    bookListButton()->setTitle(*theory->booklist_name);
  }
  const double width = theoryScreenWidth();
  double descHeight = 0;
  if (hasDescription) {
    auto box = platform::TextMetrics::boundingSize(
        platform::AttributedString(*introduce, theoryDescriptionAttributes()), yq_sub_content(),
        width - 22);
    descHeight = std::min(box.height, kTheoryMaxTextHeight);
  }
  const auto title = bookListButton()->title();
  const double titleWidth =
      YQTool::isEmptyString(title) ? 0 : platform::TextMetrics::width(*title, yq_content());
  // With a description 50 high the header is 120 high, or 114 when grouped. The button's row takes
  // 30 and the gap above it 17, which leaves 23 or 17 below.
  const double height = (sortByStage_ ? 34 : 40) + descHeight + 30;
  tableHeaderView()->setFrame({0, 0, width, height});

  auto label = descLabel();
  auto button = bookListButton();
  // Remade, not added to, because this method runs many times and the button's width changes with
  // its title.
  descLabel()->remakeConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(0);
    make.left().equalTo(12);
    make.right().equalTo(-12);
  });
  bookListView()->remakeConstraints([label, button](platform::ConstraintMaker& make) {
    make.top().equalTo(label->bottomAnchor()).offset(17);
    make.left().equalTo(12);
    make.height().equalTo(30);
    // The frame takes its width from the button: a title 120 wide gives a button of 180 and, with
    // one point on each side, a frame of 182.
    make.right().equalTo(button->rightAnchor()).offset(1);
  });
  bookListButton()->remakeConstraints([titleWidth](platform::ConstraintMaker& make) {
    make.left().equalTo(1);
    make.top().equalTo(1);
    make.bottom().equalTo(-1);
    make.width().equalTo(titleWidth + 60);
  });
  tableView()->setTableHeaderView(tableHeaderView());
}

// ---- Table

std::shared_ptr<YQChannelTheoryCourseModel> YQClassroomCourseTheroyViewController::courseAt(
    const platform::IndexPath& indexPath) const {
  // The one place that turns an index path into a course, for both the shown rows and their
  // measurement. A position past the end gives null, which the cell accepts.
  if (sortByStage_) {
    if (!allSections_ || indexPath.section >= static_cast<int>(allSections_->size())) {
      return nullptr;
    }
    const auto& list = (*allSections_)[indexPath.section].courses;
    return indexPath.row() < static_cast<int>(list.size()) ? list[indexPath.row()] : nullptr;
  }
  // A flat list has a single section, so the section number plays no part.
  return indexPath.row() < static_cast<int>(courses_.size()) ? courses_[indexPath.row()] : nullptr;
}

int YQClassroomCourseTheroyViewController::numberOfSectionsInTableView(platform::TableView&) {
  if (!sortByStage_) return 1;
  return allSections_ ? static_cast<int>(allSections_->size()) : 0;
}

int YQClassroomCourseTheroyViewController::numberOfRowsInSection(platform::TableView&,
                                                                 int section) {
  // Has to count from the same collection courseAt reads, or rows would come up without a course.
  if (!sortByStage_) return static_cast<int>(courses_.size());
  if (!allSections_ || section >= static_cast<int>(allSections_->size())) return 0;
  return static_cast<int>((*allSections_)[section].courses.size());
}

platform::TableViewCellPtr YQClassroomCourseTheroyViewController::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<YQClassroomCourseTheroyCourseCell>(
      table.dequeueReusableCell(YQClassroomCourseTheroyCourseCell::reuseIdentifier(), indexPath));
  cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  // Skips the refill when the row already holds an equal course.
  cell->setCourse(courseAt(indexPath));
  return cell;
}

std::optional<double> YQClassroomCourseTheroyViewController::heightForRowAtIndexPath(
    platform::TableView&, const platform::IndexPath& indexPath) {
  auto& cell = prototypeCell();
  // Fills the prototype as the real row will be filled and lets its constraints work out the
  // height at the screen's width. A content height of 251 gives a row of 252.
  cell.setCourse(courseAt(indexPath));
  return cell.contentView()->systemLayoutSizeFitting(theoryScreenWidth()).height + 1;
}

std::optional<double> YQClassroomCourseTheroyViewController::heightForHeaderInSection(
    platform::TableView&, int) {
  // The heading's tag is 40 high and centred, so 80 leaves 20 points above and below it.
  return sortByStage_ ? 80 : kSmallest;
}

std::optional<double> YQClassroomCourseTheroyViewController::heightForFooterInSection(
    platform::TableView&, int) {
  return kSmallest;
}

platform::ViewPtr YQClassroomCourseTheroyViewController::viewForHeaderInSection(
    platform::TableView&, int section) {
  // Grouped sections get a new heading view on each call; a flat list gets an empty clear one.
  if (sortByStage_ && allSections_ && section < static_cast<int>(allSections_->size())) {
    auto heading = std::make_shared<YQClassroomCourseTheroySectionView>();
    heading->setDateString((*allSections_)[section].title);
    return heading;
  }
  auto empty = std::make_shared<platform::View>();
  empty->setBackgroundColor(Color::clear());
  return empty;
}

// ---- Video

void YQClassroomCourseTheroyViewController::playAction() {
  // The first tap sets the video up and starts it; later taps resume the existing player.
  if (!videoPlayer()) {
    prepareForPlay();
  } else {
    videoPlayer()->play();
  }
}

void YQClassroomCourseTheroyViewController::prepareForPlay() {
  auto weak = weakSelf();
  YQInlineVideo::Reports reports;
  // Hides the play button while the video runs and brings it back when it stops. The weak pointer
  // keeps the report from holding the screen.
  reports.playingChanged = [weak](bool playing) {
    if (auto screen = weak.lock()) screen->playButton()->setHidden(playing);
  };
  video_.makeOver(*videoCoverView(), view(), weak, std::move(reports));

  std::vector<DUDurodiVideoModel> sources;
  // Looking up a key with at() throws on JSON that is not an object. Without usable addresses the
  // player is still started, with an empty list.
  if (theoryModel_ && theoryModel_->video_play_url.is_object()) {
    const auto& urls = theoryModel_->video_play_url;
    for (const auto& definition : kDefinitions) {
      // A missing definition is left out, so a video with f10 and f30 offers two sources, still in
      // rising order.
      if (!urls.contains(definition.key)) continue;
      const auto& value = urls.at(definition.key);
      DUDurodiVideoModel source;
      source.type = definition.label;
      source.typeLevel = definition.level;
      // get<std::string>() throws for other types, so a value that is not a string is passed as
      // its JSON text.
      source.sourceURL = value.is_string() ? value.get<std::string>() : value.dump();
      sources.push_back(std::move(source));
    }
  }
  video_.play(channel_theroy_name, sources);
}

void YQClassroomCourseTheroyViewController::videoPlayerDidEndPlay(DUDurodiVideoPlayer& player) {
  // A video that ends inside the page needs no change, so the mode is touched only in full screen.
  if (player.isFullScreenMode) player.fullScreenMode();
}

void YQClassroomCourseTheroyViewController::pause() {
  // Before the first tap on the play button there is no player to pause.
  if (videoPlayer()) videoPlayer()->pause();
}

void YQClassroomCourseTheroyViewController::removeObservers() { video_.stopReports(); }

// ---- Actions

void YQClassroomCourseTheroyViewController::backAction() {
  // Ends the video before the screen starts to leave.
  video_.cancel();
  if (auto nav = navigationController()) nav->popViewController(true);
}

void YQClassroomCourseTheroyViewController::buyBookAction() {
  auto button = bookListButton();
  // Keeps a quick second tap from opening the page twice. The timer holds the button and not the
  // screen, and it is set before the early returns, so the button comes back even when no page
  // opens.
  button->setEnabled(false);
  platform::MainQueue::shared().after(kBookListPause, [button] { button->setEnabled(true); });
  if (!theoryModel_ || !theoryModel_->booklist_url) return;
  auto address = bookListAddress(theoryModel_->booklist_url, channel_course_stage);
  auto& maker = YQScreenMakers::webPage();
  // Gives up quietly when there is no page maker, and below when the maker returns no page.
  if (!maker) return;
  auto page = maker(address, std::nullopt);
  if (!page) return;
  auto weak = weakSelf();
  // The share button sits on the opened page but calls back to this screen, whose record holds
  // what is to be shared. If the screen is gone, the tap does nothing.
  page->navigationItem()->setRightBarButtonItem(platform::BarButtonItem::withImage(
      platform::Image::named("navigation-bar-share"), platform::BarButtonItemStyle::Plain,
      [weak](platform::BarButtonItem&) {
        if (auto self = weak.lock()) self->shareBookListAction();
      }));
  if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void YQClassroomCourseTheroyViewController::shareBookListAction() {
  if (!theoryModel_) return;
  auto share = shareView();
  // The share view is kept between uses, so these fields are set afresh each time before it is
  // shown.
  share->shareTitle = theoryModel_->booklist_name;
  share->shareText = "阅读书单";
  share->shareUrl = theoryModel_->share_url;
  share->shareImageUrl = theoryModel_->booklist_cover;
  share->show();
}
