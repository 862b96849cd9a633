/*
 * Shows a video content under a fixed cover and runs its playback and offline copy from one stored
 * source list. A tap on the cover makes a player in the key window, which plays the stored list or
 * starts a lookup. A lookup takes the content's own addresses or asks the cloud service; its
 * result is stored sorted and then handed to the player. An offline request uses the same list, or
 * raises a flag that the next stored list answers. Cloud answers are moved to the main queue
 * before they touch this state.
 */
#include "content/YQContentVideoDetailViewController.h"

#include "content/YQContentActions.h"
#include "content/YQDetailRowKit.h"
#include "content/YQDetailVideoContentView.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/LayoutGuide.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "player/LTIJKMediaPlayerView.h"
#include "player/YQTXYVideoPlayModel.h"

namespace {
YQDetailScreen::Rules videoRules() {
  YQDetailScreen::Rules rules;
  rules.screenClass = YQContentVideoDetailViewController::kScreenClass;
  rules.pageName = YQContentVideoDetailViewController::kPageName;
  // The write row comes to the top of the table.
  rules.commentModeScroll = platform::ScrollPosition::Top;
  // The share picture is the record's own field as it stands, with no fall back to the first
  // picture.
  rules.shareImage = YQContentShareSetup::ImageRule::ShareImageOnly;
  // The visibility call leaves the service object's overlay switch as the last call left it.
  rules.visibilityHidesProgress = false;
  // The web body's row keeps its height while the page loads again.
  rules.webBodyKeepsHeight = true;
  return rules;
}
}  // namespace

YQContentVideoDetailViewController::YQContentVideoDetailViewController(std::string contentId)
    : YQDetailScreen(std::move(contentId), videoRules()) {}

YQContentVideoDetailViewController::~YQContentVideoDetailViewController() = default;

// Only the content section is laid out here; the other sections keep the table model's rows. Row 0
// is a web or a text body depending on the record, row 1 the action row and row 2 the likes.
YQDetailRow YQContentVideoDetailViewController::rowAt(const platform::IndexPath& path) const {
  const auto model = tableModel();
  if (model.sectionKey(path.section) != YQDetailTableModel::kContent) return model.rowAt(path);
  switch (path.row()) {
    case 0:
      return model.isHtml() ? YQDetailRow::WebBody : YQDetailRow::TextBody;
    case 1:
      return YQDetailRow::Handler;
    case 2:
      return YQDetailRow::Likes;
    default:
      return YQDetailRow::None;
  }
}

int YQContentVideoDetailViewController::numberOfRowsInSection(platform::TableView& table,
                                                              int section) {
  // Must agree with the rows that rowAt names for this section: a larger count would ask for a row
  // that is None, a smaller one would hide the likes.
  if (tableModel().sectionKey(section) == YQDetailTableModel::kContent) return 3;
  return YQDetailScreen::numberOfRowsInSection(table, section);
}

// ---- Views

std::shared_ptr<platform::TableView> YQContentVideoDetailViewController::makeTableView() {
  return std::make_shared<platform::TableView>(platform::Rect{0, 0, 0, 0},
                                               platform::TableViewStyle::Plain);
}

const std::shared_ptr<YQDetailVideoContentView>&
YQContentVideoDetailViewController::videoContentView() {
  // Made on first use, so a caller may ask for the cover before the view has loaded and still get
  // the one that is later shown.
  if (!videoContentView_) videoContentView_ = std::make_shared<YQDetailVideoContentView>();
  return videoContentView_;
}

// ---- Life cycle

void YQContentVideoDetailViewController::viewDidLoad() {
  setTitle("详情");
  navigationItem()->setRightBarButtonItem(moreItem());
  view()->setBackgroundColor(yq_backgroundColor());
  auto cover = videoContentView();
  auto table = tableView();
  view()->addSubview(cover);
  view()->addSubview(table);
  auto top = topLayoutGuide();
  auto bottom = bottomLayoutGuide();
  // A 16:9 picture over the full width: a 320 point wide screen gives a cover 180 points high.
  const double coverHeight = YQDetailRowKit::screenWidth() * 9 / 16;
  cover->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(top->bottomAnchor());
    make.left().equalTo(0);
    make.right().equalTo(0);
    make.height().equalTo(coverHeight);
  });
  table->makeConstraints([&](platform::ConstraintMaker& make) {
    // The table starts where the cover ends and is its sibling, so the cover stays in place while
    // the rows scroll.
    make.top().equalTo(cover->bottomAnchor());
    make.left().equalTo(0);
    make.right().equalTo(0);
    make.bottom().equalTo(bottom->topAnchor());
  });
  installRefreshAndFooter();
  makeCloudVideoLookups();
  loadContents();
  // The screen owns the cover and the cover keeps this action, so a strong pointer here would hold
  // both in a cycle.
  std::weak_ptr<YQContentVideoDetailViewController> weak =
      std::static_pointer_cast<YQContentVideoDetailViewController>(shared_from_this());
  cover->setPlayVideoAction([weak] {
    auto self = weak.lock();
    if (!self) return;
    // The player lies exactly over the cover, in the window's coordinates (the screen's view
    // may reach under the bars, so the cover's own place in the window is taken).
    const auto& cover = self->videoContentView_;
    self->showVideoWithFrame(cover->convertRectTo(cover->bounds(), nullptr));
  });
}

void YQContentVideoDetailViewController::didLoadContent() {
  // Reads the loaded record without a check, so it must run only once detailModel_ is set.
  videoContentView()->setCoverUrl(detailModel_->cover_middle);
}

void YQContentVideoDetailViewController::stopMedia() {
  // The pointer is kept after the dismissal; only a failed lookup clears it.
  if (playerView_) playerView_->dismiss();
}

// ---- The video

void YQContentVideoDetailViewController::showVideoWithFrame(const platform::Rect& frame) {
  // Each play request makes a new player, with its title and options set before it joins the
  // window. The frame is in window coordinates because the window, not the screen's view, becomes
  // its parent.
  playerView_ = LTIJKMediaPlayerView::initWithFrame(frame);
  playerView_->setHideTopPanel(true);
  playerView_->setShouldAutoplay(true);
  playerView_->setVideoTitle(detailModel_ ? detailModel_->title : std::nullopt);
  playerView_->setPauseInBackground(true);
  if (auto window = platform::Application::shared().keyWindow()) window->addSubview(playerView_);
  // A stored but empty list counts as no list, so the next play request looks the sources up
  // again.
  if (source_ && !source_->empty()) {
    playVideoWithSource(*source_);
  } else {
    lookUpSources();
  }
}

void YQContentVideoDetailViewController::playVideoWithSource(const List& list) {
  // A lookup started for an offline copy also ends here; if no player was ever made, the list is
  // stored and nothing plays. The empty check also keeps the index below from becoming -1.
  if (list.empty() || !playerView_) return;
  playerView_->setSources(list);
  // The last entry, whatever the network.
  playerView_->playSourceAtIndex(static_cast<long>(list.size()) - 1);
}

void YQContentVideoDetailViewController::lookUpSources() {
  // Without a loaded record the choice falls to the file id lookup, which then returns at its own
  // check.
  if (detailModel_ && detailModel_->is_mvs == "1") {
    loadMVSVideo();
  } else {
    loadVodVideo();
  }
}

void YQContentVideoDetailViewController::storeSource(List list) {
  // Stored in level order, whatever order the lookup gave. An empty list is stored too, which
  // still marks the lookup as completed.
  source_ = YQContentVideoSources::sorted(std::move(list));
  if (!offlineWaiting_) return;
  // Cleared before either outcome, so one request is answered by one stored list and later lookups
  // do not start the copy again.
  offlineWaiting_ = false;
  if (source_->empty()) {
    YQTool::showMessage(kNoOfflineSourceMessage);
  } else {
    addVideoOffline();
  }
}

void YQContentVideoDetailViewController::lookupFailed() {
  YQTool::showMessage(kLookupFailedMessage);
  if (playerView_) playerView_->dismiss();
  // With the pointer cleared, a list that arrives later finds no player and is not played.
  playerView_.reset();
}

void YQContentVideoDetailViewController::loadMVSVideo() {
  if (!detailModel_) return;
  // The content's own addresses are used only when "f10" is among them, and then no cloud call is
  // made. A record with just "f20" and "f30" goes on to the lookup by path.
  if (YQContentVideoSources::hasLowDefinition(detailModel_->video_play_url)) {
    auto list = YQContentVideoSources::fromPlayURLs(detailModel_->video_play_url);
    if (!list.empty()) storeSource(list);
    playVideoWithSource(list);
    return;
  }
  if (!lookups_.byPath) return;
  // The answer and the wait keep the screen until they have run.
  auto self = std::static_pointer_cast<YQContentVideoDetailViewController>(shared_from_this());
  lookups_.byPath(detailModel_->resource_path.value_or(""),
                  [self](std::shared_ptr<YQTXYVideoPlayModel> model) {
                    // The answer may come on any thread; everything after it runs on the main.
                    platform::MainQueue::shared().async([self, model] {
                      if (!model) {
                        self->lookupFailed();
                        return;
                      }
                      auto list = YQContentVideoSources::fromPlayModel(*model);
                      self->storeSource(list);
                      self->playVideoWithSource(list);
                    });
                  });
}

void YQContentVideoDetailViewController::loadVodVideo() {
  // An empty file id or an unset lookup ends the request silently: no message is shown, and a
  // waiting offline request goes on waiting.
  if (!detailModel_ || YQTool::isEmptyString(detailModel_->vid) || !lookups_.byFileId) return;
  auto self = std::static_pointer_cast<YQContentVideoDetailViewController>(shared_from_this());
  lookups_.byFileId(detailModel_->vid, [self](nlohmann::json answer) {
    platform::MainQueue::shared().async([self, answer = std::move(answer)] {
      auto list = YQContentVideoSources::fromPlaySet(answer);
      // No list means an answer without a "code" entry and counts as a failure. An answer with a
      // code but no usable items gives an empty list, which is stored without the failure message.
      if (!list) {
        self->lookupFailed();
        return;
      }
      self->storeSource(*list);
      self->playVideoWithSource(*list);
    });
  });
}

void YQContentVideoDetailViewController::canAddOffline() {
  if (source_ && !source_->empty()) {
    addVideoOffline();
    return;
  }
  // Waits for the next stored list (a failed lookup leaves it waiting), then looks up.
  offlineWaiting_ = true;
  lookUpSources();
}

void YQContentVideoDetailViewController::addVideoOffline() {
  // Guards the dereference below: source_ has no value until a first lookup has completed.
  if (!source_) return;
  actions().addVideoOffline(*source_,
                            YQContentActions::OfflineSourceRule::OriginalHighOrAnyAddress);
}
