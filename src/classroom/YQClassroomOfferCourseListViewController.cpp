/*
 * Lays the contents of a course out as a horizontal strip of video, audio and article pages, above
 * a bar that acts on the page in view. Scrolling sets currentPage_, and the bar's actions find
 * their content through it, while a tap inside a page carries its own content in a callback.
 * Unread contents are reported as progress, and an accepted report marks the page read and posts a
 * notification. Addresses of cloud videos arrive later: source_ keeps them by vid and
 * mvsSourceChanged wakes the action that waits for them.
 */
#include "classroom/YQClassroomOfferCourseListViewController.h"

#include <algorithm>
#include <cmath>

#include "classroom/YQClassroomOfferCourseArticleView.h"
#include "classroom/YQClassroomOfferCourseAudioView.h"
#include "classroom/YQClassroomOfferCourseVideoView.h"
#include "content/YQContentDetailViewController.h"
#include "content/YQContentVideoSources.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQNetMonitor.h"
#include "foundation/YQTool.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Weakly.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageControl.h"
#include "player/DUDurodiVideoPlayer.h"
#include "player/YQTXYViewModel.h"
#include "publish/YQWriteRecordNavView.h"
#include "records/YQBabyModel.h"
#include "records/YQCourseContentModel.h"
#include "service/YQClassroomApi.h"
#include "service/YQRequest.h"
#include "share/YQShareAppView.h"
#include "store/YQOfflineManager.h"
#include "store/YQOfflineModel.h"

using platform::Color;

namespace {
constexpr const char* kVideo = "2";
constexpr const char* kAudio = "3";
constexpr const char* kArticle = "4";

bool isType(const YQCourseContentModel& content, const char* type) {
  return content.content_type == type;
}
// A content of any other type, or with none, gets no page and is left out of the strip.
bool hasPage(const YQCourseContentModel& content) {
  return isType(content, kVideo) || isType(content, kAudio) || isType(content, kArticle);
}
bool isOpen(const YQCourseContentModel& content) { return content.is_visible == 1; }
bool isUnread(const YQCourseContentModel& content) { return content.is_read == 0; }

// An address entry of `video_play_url`, when it holds a text.
std::optional<std::string> playURL(const YQCourseContentModel& content, const char* key) {
  const auto& urls = content.video_play_url;
  if (!urls.is_object()) return std::nullopt;
  const auto entry = urls.find(key);
  // Checked before the read, because get<std::string>() throws on an entry that is not a string.
  if (entry == urls.end() || !entry->is_string()) return std::nullopt;
  return entry->get<std::string>();
}

// The source of a cloud video that goes offline: the first original or high one.
std::optional<std::string> offlineSource(const std::vector<DUDurodiVideoModel>& sources) {
  // The first match in list order wins, not the better of the two names: if 高清 stands before 原始,
  // 高清 is taken. With neither present there is no address, and the callers add nothing.
  for (const auto& source : sources) {
    if (source.type == "原始" || source.type == "高清") return source.sourceURL;
  }
  return std::nullopt;
}

std::shared_ptr<platform::Button> barButton(const std::string& title, const std::string& image,
                                            const std::string& name) {
  auto button = platform::Button::make();
  button->setImage(platform::Image::named(image));
  platform::TextAttributes attributes;
  attributes.font = platform::Font::system(17);
  attributes.foregroundColor = Color::white();
  button->setAttributedTitle(platform::AttributedString(title, attributes));
  button->setName(name);
  return button;
}

// Progress reports outlive the list: the classroom home still hears of one that the service
// accepts after the pages have gone.
class ProgressApi : public YQClassroomApi {
 public:
  // With this off, destroying the controller and its api_ leaves a sent report running, so its
  // callback has to cope with a controller that no longer exists.
  ProgressApi() { cancelsOnDestruction_ = false; }
};

void setActive(platform::Button& button, bool active) {
  button.setEnabled(active);
  button.setAlpha(active ? 1 : YQClassroomOfferCourseListViewController::kDisabledAlpha);
}
}  // namespace

YQClassroomOfferCourseListViewController::YQClassroomOfferCourseListViewController(
    std::optional<std::string> courseId, std::optional<std::string> courseName)
    : courseId_(std::move(courseId)), courseName_(std::move(courseName)) {
  // The views exist from construction on, because setContents may run before viewDidLoad and
  // already fills the scroll view and the page control.
  makeViews();
}

YQClassroomOfferCourseListViewController::~YQClassroomOfferCourseListViewController() {
  // Clears the handler set in showVideoWithCourse, in case the player is still held elsewhere
  // after the controller ends.
  if (videoPlayer_) videoPlayer_->setBackButtonAction(nullptr);
}

void YQClassroomOfferCourseListViewController::makeViews() {
  scrollView_ = std::make_shared<platform::ScrollView>();
  scrollView_->setPagingEnabled(true);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  pageControl_ = std::make_shared<platform::PageControl>();
  pageControl_->setHidesForSinglePage(true);
  bottomView_ = std::make_shared<platform::View>();
  bottomView_->setBackgroundColor(Color::white().withAlpha(0.3));
  offlineButton_ = barButton("  离线", "classroom-offline", "离线");
  writeButton_ = barButton("  记录", "navigation-write-white", "记录");
  shareButton_ = barButton("  分享", "classroom-share", "分享");
}

void YQClassroomOfferCourseListViewController::viewDidLoad() {
  auto root = view();
  root->setBackgroundColor(Color::clear());
  const bool narrow = platform::Display::main().size().width < 375;
  auto top = topLayoutGuide();
  auto bottom = bottomLayoutGuide();
  root->addSubview(scrollView_);
  // The pointer shares ownership with the controller but points to its delegate base.
  // shared_from_this needs a controller already owned by a shared_ptr, so this can't move into the
  // constructor.
  scrollView_->setDelegate(std::shared_ptr<platform::ScrollViewDelegate>(
      shared_from_this(), static_cast<platform::ScrollViewDelegate*>(this)));
  // The strip has no height of its own: it takes what the top offset, the page control and the 59
  // point bar leave over.
  scrollView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(top->bottomAnchor()).offset(68);
    make.left().right().equalTo(0);
  });
  root->addSubview(pageControl_);
  pageControl_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(scrollView_->bottomAnchor());
    make.left().right().equalTo(0);
  });
  root->addSubview(bottomView_);
  bottomView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(pageControl_->bottomAnchor()).offset(narrow ? 5 : 15);
    make.left().right().equalTo(0);
    make.bottom().equalTo(bottom->topAnchor());
    make.height().equalTo(59);
  });
  const std::vector<std::pair<std::shared_ptr<platform::Button>,
                              void (YQClassroomOfferCourseListViewController::*)()>>
      buttons = {{offlineButton_, &YQClassroomOfferCourseListViewController::offlineAction},
                 {writeButton_, &YQClassroomOfferCourseListViewController::writeRecordAction},
                 {shareButton_, &YQClassroomOfferCourseListViewController::shareAction}};
  std::shared_ptr<platform::Button> previous;
  for (const auto& entry : buttons) {
    const auto& button = entry.first;
    const auto action = entry.second;  // a plain copy: a lambda may not capture a binding
    bottomView_->addSubview(button);
    button->addTarget(
        platform::weakly(this, [action](YQClassroomOfferCourseListViewController& self,
                                        platform::Control&) { (self.*action)(); }),
        platform::ControlEventTouchUpInside);
    button->makeConstraints([&](platform::ConstraintMaker& make) {
      // Each later button is as wide as the one before it, so all three end up equal. On a 375
      // wide screen that is (375 - 2 * 21 - 2 * 20) / 3, about 97.7 each.
      if (previous) {
        make.left().equalTo(previous->rightAnchor()).offset(20);
        make.width().equalTo(previous);
      } else {
        make.left().equalTo(21);
      }
      make.centerY().equalTo(0);
    });
    previous = button;
  }
  // Closes the row on the right; without this edge the equal widths would have nothing to fill.
  shareButton_->makeConstraints(
      [&](platform::ConstraintMaker& make) { make.right().equalTo(-21); });
  // loadVodVideoWithVid does nothing until this exists. The refill below then lays out any
  // contents that were set before the view loaded.
  txyViewModel_ = YQTXYViewModel::make();
  updateScrollViewContent();
}

void YQClassroomOfferCourseListViewController::setContents(
    const std::vector<std::shared_ptr<YQCourseContentModel>>& contents) {
  // The lengths are compared too, and two null entries count as equal. When nothing differs, the
  // pages, the scroll position and the earlier content objects all stay, and the new objects are
  // dropped.
  const bool same =
      std::equal(contents.begin(), contents.end(), contents_.begin(), contents_.end(),
                 [](const auto& a, const auto& b) { return a && b ? a->isEqual(*b) : a == b; });
  if (same) return;
  contents_ = contents;
  updateScrollViewContent();
}

void YQClassroomOfferCourseListViewController::updateScrollViewContent() {
  // Taken as a copy, since removeFromSuperview changes the list that is being walked.
  const auto old = scrollView_->subviews();
  for (const auto& page : old) page->removeFromSuperview();
  // These three lists share one index, so they are emptied and filled together; currentPage_ and
  // markRead rely on that.
  pageViews_.clear();
  pages_.clear();
  pagedContents_.clear();
  currentPage_ = 0;
  const double width = platform::Display::main().size().width;
  platform::ViewPtr previous;
  for (const auto& content : contents_) {
    // Skipped contents take no index. Of a video, a content without a page and an article, the
    // article is page 1 here, though it stands at 2 in contents_.
    if (!content || !hasPage(*content)) continue;
    auto page = makePage(content);
    scrollView_->addSubview(page.view);
    page.view->makeConstraints([&](platform::ConstraintMaker& make) {
      make.top().bottom().equalTo(0);
      // One screen width per page; scrollViewDidScroll divides by the same width to find the page,
      // so the two must change together.
      make.width().equalTo(width);
      // As high as the strip, so the caption stands at its foot.
      make.height().equalTo(scrollView_);
      if (previous) {
        make.left().equalTo(previous->rightAnchor());
      } else {
        make.left().equalTo(0);
      }
    });
    previous = page.view;
    pageViews_.push_back(page.view);
    pages_.push_back(std::move(page));
    pagedContents_.push_back(content);
  }
  if (previous) {
    // Ties the last page to the right edge, which gives the strip its scrollable width: three
    // pages on a 375 wide screen make 1125.
    previous->makeConstraints([](platform::ConstraintMaker& make) { make.right().equalTo(0); });
  }
  scrollView_->setContentOffset({0, 0});
  pageControl_->setNumberOfPages(static_cast<int>(pageViews_.size()));
  pageControl_->setHidden(pageViews_.size() == 1);
  pageControl_->setCurrentPage(0);
  updateBottomView();
}

// Builds the page for one content and pairs it with a closure that marks it read, so markRead
// needs no knowledge of the page's type. The callbacks capture the content itself and so don't
// depend on which page is current.
YQClassroomOfferCourseListViewController::Page YQClassroomOfferCourseListViewController::makePage(
    const std::shared_ptr<YQCourseContentModel>& content) {
  if (isType(*content, kVideo)) {
    auto page = std::make_shared<YQClassroomOfferCourseVideoView>();
    page->updateWithContentModel(content);
    page->setPlayAction(platform::weakly(
        this, [content](YQClassroomOfferCourseListViewController& self,
                        const platform::Rect& frame) { self.videoPlay(content, frame); }));
    return {page, [page] { page->updateReadedState(true); }};
  }
  if (isType(*content, kAudio)) {
    auto page = std::make_shared<YQClassroomOfferCourseAudioView>();
    page->setCourseName(courseName_);
    page->updateWithCourseModel(content);
    page->setPlayAction(platform::weakly(
        this,
        [content](YQClassroomOfferCourseListViewController& self) { self.audioPlay(content); }));
    std::weak_ptr<YQClassroomOfferCourseAudioView> weak = page;
    // Holds the audio page weakly, so the call does nothing once that page has gone.
    return {page, [weak] {
              if (auto shown = weak.lock()) shown->updateReadedState(true);
            }};
  }
  auto page = std::make_shared<YQClassroomOfferCourseArticleView>();
  page->updateWithContentModel(content);
  page->setReadAllAction(platform::weakly(
      this, [content](YQClassroomOfferCourseListViewController& self) { self.readAll(content); }));
  return {page, [page] { page->updateReadedState(true); }};
}

void YQClassroomOfferCourseListViewController::scrollViewDidScroll(
    platform::ScrollView& scrollView) {
  const float width = static_cast<float>(platform::Display::main().size().width);
  // Rounds down, so a page counts only when it has reached the left edge: with a width of 375,
  // offset 374 is page 0 and 375 is page 1. A pull to the left of the start, say -10, gives -1 and
  // is ignored below, which keeps the current page and bar as they are.
  const long page =
      static_cast<long>(std::floor(static_cast<float>(scrollView.contentOffset().x) / width));
  if (page < 0 || page >= static_cast<long>(pagedContents_.size())) return;
  currentPage_ = page;
  pageControl_->setCurrentPage(static_cast<int>(page));
  updateBottomView();
}

// Gives null when there are no pages, so callers have to check before they use it.
std::shared_ptr<YQCourseContentModel> YQClassroomOfferCourseListViewController::currentContent()
    const {
  if (currentPage_ < 0 || currentPage_ >= static_cast<long>(pagedContents_.size())) return nullptr;
  return pagedContents_[currentPage_];
}

void YQClassroomOfferCourseListViewController::updateBottomView() {
  writeButton_->setEnabled(true);
  auto content = currentContent();
  // Without a page the offline button stays enabled, but offlineAction returns at once when there
  // is no content.
  if (!content) {
    setActive(*offlineButton_, true);
    return;
  }
  // An open content can be shared and, unless it is an article, stored offline; a closed one
  // allows neither. offlineAction and shareAction test this again themselves.
  if (isOpen(*content)) {
    setActive(*offlineButton_, !isType(*content, kArticle));
    setActive(*shareButton_, true);
  } else {
    setActive(*offlineButton_, false);
    setActive(*shareButton_, false);
  }
}

// ---- Page actions

void YQClassroomOfferCourseListViewController::videoPlay(
    const std::shared_ptr<YQCourseContentModel>& content, const platform::Rect& beginFrame) {
  showVideoWithCourse(*content, beginFrame);
  if (isUnread(*content)) updateCourseProgressWithContent(content);
  platform::NotificationCenter::defaultCenter().post(
      YQClassroomOfferCourseAudioView::kShouldPauseNotification, {{"contentId", ""}});
}

void YQClassroomOfferCourseListViewController::audioPlay(
    const std::shared_ptr<YQCourseContentModel>& content) {
  // Sent with the content's own id, so the tapped page is spared while the audio pages of other
  // contents pause.
  platform::NotificationCenter::defaultCenter().post(
      YQClassroomOfferCourseAudioView::kShouldPauseNotification,
      {{"contentId", content->content_id.value_or("")}});
  if (isUnread(*content)) updateCourseProgressWithContent(content);
}

void YQClassroomOfferCourseListViewController::readAll(
    const std::shared_ptr<YQCourseContentModel>& content) {
  // The report does not depend on navigation: without a navigation controller the content is still
  // reported, only no detail page opens.
  if (isUnread(*content)) updateCourseProgressWithContent(content);
  if (auto nav = navigationController()) {
    nav->pushViewController(
        std::make_shared<YQContentDetailViewController>(2, content->content_id.value_or("")), true);
  }
}

// ---- Video

void YQClassroomOfferCourseListViewController::showVideoWithCourse(
    const YQCourseContentModel& content, const platform::Rect& beginFrame) {
  // The player is made on the first video and reused afterwards, so beginFrame has an effect only
  // that first time.
  if (!videoPlayer_) videoPlayer_ = DUDurodiVideoPlayer::initWithFrame(beginFrame);
  // The handler is stored in the player itself; a strong pointer in it would make the player own
  // itself and never be freed.
  std::weak_ptr<DUDurodiVideoPlayer> player = videoPlayer_;
  videoPlayer_->setBackButtonAction([player] {
    if (auto shown = player.lock()) shown->dismiss();
  });
  // "0" marks a video whose addresses must be looked up by its vid. Any other value, or none,
  // means that the content carries them in video_play_url.
  if (content.is_mvs == "0") {
    const auto vid = content.vid.value_or("");
    const auto stored = source_.find(vid);
    if (stored != source_.end() && !stored->second.empty()) {
      playVideoWithSource(stored->second);
      return;
    }
    // The wait is set up before the request, so an answer that comes back at once still finds its
    // observer.
    waitForSources(vid, platform::weakly(this, [](YQClassroomOfferCourseListViewController& self,
                                                  const Sources& sources) {
                     self.playVideoWithSource(sources);
                   }));
    loadVodVideoWithVid(content.vid);
    return;
  }
  auto sources = YQContentVideoSources::fromPlayURLs(content.video_play_url);
  if (sources.empty()) {
    YQTool::showMessage(kUnplayableMessage);
    return;
  }
  // Sorted first, because playVideoWithSource chooses by position in the list.
  playVideoWithSource(YQTXYViewModel::sortSource(std::move(sources)));
}

void YQClassroomOfferCourseListViewController::playVideoWithSource(const Sources& sources) {
  // The empty check also protects the index below, which would be -1 on Wi-Fi for an empty list.
  if (!videoPlayer_ || sources.empty()) return;
  videoPlayer_->setVideoTitle(courseName_);
  videoPlayer_->setSources(sources);
  if (!videoPlayer_->isShowInWindowMode()) videoPlayer_->showInWindowWithFullScreen();
  const bool wifi = YQNetMonitor::manager().isReachableViaWiFi();
  // Takes the last source on Wi-Fi and the first one otherwise: of four sources, index 3 or index
  // 0. The choice therefore rests on the order that sortSource gives.
  videoPlayer_->playSourceAtIndex(wifi ? static_cast<long>(sources.size()) - 1 : 0);
}

void YQClassroomOfferCourseListViewController::waitForSources(
    const std::string& vid, std::function<void(const Sources&)> then) {
  // Only one action waits at a time: a new wait replaces the earlier one, whose action then never
  // runs. The wait is also for a single change, after which the observer removes itself and runs
  // `then` only if this vid has sources.
  if (waitObservation_) mvsSourceChanged.removeObservation(*waitObservation_);
  waitObservation_ = mvsSourceChanged.observe([this, vid, then](bool, bool) {
    if (waitObservation_) mvsSourceChanged.removeObservation(*waitObservation_);
    waitObservation_.reset();
    const auto stored = source_.find(vid);
    if (stored != source_.end() && !stored->second.empty()) then(stored->second);
  });
}

void YQClassroomOfferCourseListViewController::loadVodVideoWithVid(
    const std::optional<std::string>& vid) {
  // Returns silently without a vid or before viewDidLoad has made the view model; a wait set up
  // just before then stays until it is replaced or the flag changes.
  if (!vid || vid->empty() || !txyViewModel_) return;
  txyViewModel_->videoPlayInfoWithFileId(
      vid, platform::weakly(this, [vid = *vid](YQClassroomOfferCourseListViewController& self,
                                               nlohmann::json answer) {
        auto sources = YQContentVideoSources::fromPlaySet(answer);
        // A failed lookup stores nothing and leaves the flag alone, so the next attempt asks the
        // service again.
        if (!sources) {
          YQTool::showMessage(kLookupFailedMessage);
          return;
        }
        // Stored before the flag is set, since the observer in waitForSources reads source_ as
        // soon as it hears of the change.
        self.source_[vid] = YQTXYViewModel::sortSource(std::move(*sources));
        self.mvsSourceChanged = true;
      }));
}

// ---- Bottom bar

void YQClassroomOfferCourseListViewController::offlineAction() {
  auto content = currentContent();
  // Only an open audio or video goes offline, whatever the buttons show.
  if (!content || isType(*content, kArticle) || !isOpen(*content)) return;
  const auto key = content->content_id.value_or("");
  // A content already stored gets only a message, so a second tap adds no second record.
  if (YQOfflineManager::manager().isExistObject(key)) {
    YQTool::showCompleteMessage(kStoredMessage, nullptr);
    return;
  }
  if (isType(*content, kAudio)) {
    if (YQTool::isEmptyString(content->radio_url)) return;
    // Storing an audio also reports it as progress, whatever its is_read says; the video branches
    // below pass false and don't report.
    addOffline(content, content->radio_url, true);
    return;
  }
  if (content->is_mvs == "0") {
    const auto vid = content->vid.value_or("");
    const auto stored = source_.find(vid);
    // The same stored sources serve playback and offline use, so a video that has been looked up
    // for one needs no second request for the other.
    if (stored != source_.end() && !stored->second.empty()) {
      if (auto address = offlineSource(stored->second)) addOffline(content, address, false);
      return;
    }
    waitForSources(vid,
                   platform::weakly(this, [content](YQClassroomOfferCourseListViewController& self,
                                                    const Sources& sources) {
                     if (auto address = offlineSource(sources)) {
                       self.addOffline(content, address, false);
                     }
                   }));
    loadVodVideoWithVid(content->vid);
    return;
  }
  // "f0" is preferred and "f30" is used only when the first holds no text; with neither, nothing
  // is added.
  auto address = playURL(*content, "f0");
  if (!address) address = playURL(*content, "f30");
  if (address) addOffline(content, address, false);
}

void YQClassroomOfferCourseListViewController::addOffline(
    const std::shared_ptr<YQCourseContentModel>& content, const std::optional<std::string>& address,
    bool reportProgress) {
  auto record = YQOfflineModel::initWithCourseContent(*content, address);
  // If the manager refuses the record, there is neither a message nor a progress report.
  if (!YQOfflineManager::manager().addObject(record, content->content_id.value_or(""))) return;
  YQTool::showCompleteMessage(kAddedMessage, nullptr);
  if (reportProgress) updateCourseProgressWithContent(content);
}

void YQClassroomOfferCourseListViewController::writeRecordAction() {
  // Made once and reused, so the book's id and name have to be set again before each show.
  if (!writeRecordView_)
    writeRecordView_ = std::make_shared<YQWriteRecordNavView>(shared_from_this());
  auto content = currentContent();
  if (!content) return;
  writeRecordView_->setIsbn_id(content->isbn_id);
  writeRecordView_->setBookname(content->bookname);
  writeRecordView_->show();
}

void YQClassroomOfferCourseListViewController::shareAction() {
  if (!shareView_) shareView_ = std::make_shared<YQShareAppView>(shared_from_this());
  auto content = currentContent();
  if (!content || !isOpen(*content)) return;
  // This link has its own "?" and "&", as in "?id=12&type=3". It is encoded below so that it stays
  // one value of appurl and doesn't split into parameters of the share address.
  const std::string appLink = "syw://yw/content/detail?id=" + content->content_id.value_or("") +
                              "&type=" + content->content_type.value_or("");
  // Joined with "&", which presumes that share_url already carries a query.
  shareView_->setShareUrl(content->share_url.value_or("") +
                          "&appurl=" + YQRequest::encodeUrlString(appLink).value_or(""));
  shareView_->setShareText(YQTool::isEmptyString(content->summary)
                               ? std::optional<std::string>(kDefaultShareText)
                               : content->summary);
  shareView_->setShareTitle(content->title);
  shareView_->setShareImageUrl(content->cover_middle);
  shareView_->show();
}

// ---- Progress

void YQClassroomOfferCourseListViewController::updateCourseProgressWithContent(
    const std::shared_ptr<YQCourseContentModel>& content) {
  auto baby = YQGlobalConfig::getCurrentBaby();
  // A report needs both a course and a current baby with an id; without them nothing is sent and
  // the page stays as it is.
  if (!courseId_ || !baby || !baby->baby_id) return;
  if (!api_) api_ = std::make_unique<ProgressApi>();
  // The report may be answered after the controller has gone, so the callback holds it weakly and
  // keeps its own copies of the content and the course id.
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  api_->updateProgressWithCourseId(
      courseId_, baby->baby_id, content->content_id,
      [weak, content, courseId = *courseId_](bool success, nlohmann::json reply) {
        // A refused or failed report changes nothing: the page is not marked and no notification
        // goes out.
        if (!success) return;
        if (auto self =
                std::static_pointer_cast<YQClassroomOfferCourseListViewController>(weak.lock()))
          self->markRead(*content);
        // Posted also when the list has gone: the classroom home still counts it.
        nlohmann::json info = reply.is_object() ? reply : nlohmann::json::object();
        // A reply that is not an object was replaced by an empty one above, since a text key on an
        // array would throw. The course id is written last and so overrides one in the reply.
        info["course_id"] = courseId;
        platform::NotificationCenter::defaultCenter().post(kProgressNotification, info);
      });
}

void YQClassroomOfferCourseListViewController::markRead(const YQCourseContentModel& content) {
  for (std::size_t i = 0; i < pagedContents_.size() && i < pages_.size(); ++i) {
    // Compared by isEqual and not by pointer, because the strip may have been rebuilt with new
    // objects while the report was under way. The first equal content is marked; if none is left,
    // nothing happens.
    if (pagedContents_[i]->isEqual(content)) {
      pages_[i].markRead();
      return;
    }
  }
}
