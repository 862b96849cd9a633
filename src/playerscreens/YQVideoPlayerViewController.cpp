/*
 * Plays a list of videos in an embedded player, with the title, an offline button and a list of
 * the items below it. Row taps and the player's own album picks both go through choose, while
 * first starts and the move to the next item go through playFirstVideo and playNextVideo; all of
 * them end in playVideo, which makes the player on first use. currentIndex_ ties the list, the
 * player's albums and the delegate reports together, so it is set before playVideo runs. When an
 * item ends, the delegate is told first, and then the screen offers the next course step, closes
 * for the course report, stops, or plays on.
 */
#include "playerscreens/YQVideoPlayerViewController.h"

#include "coursesteps/YQClassroomCourseAutoSwitchDialogView.h"
#include "coursesteps/YQCourseSteps.h"
#include "foundation/YQNetMonitor.h"
#include "foundation/YQScreenMakers.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "player/YQVideoPlayerItemCell.h"
#include "playerscreens/YQCoursePageReporting.h"
#include "service/YQRequest.h"
#include "share/YQShareAppView.h"
#include "store/YQOfflineManager.h"
#include "store/YQOfflineModel.h"

using platform::ConstraintMaker;
using platform::Image;
using platform::View;

namespace {

// Names the off-screen measuring cell only; the table registers its cells under the cell class's
// own identifier.
constexpr const char* kSizingIdentifier = "PlayerVideoCell";

// Read at the moment of the call. The constraints in makeLayout therefore keep the width the
// display had when the view loaded.
double screenWidth() { return platform::Display::main().bounds().width(); }

// An absent text and an empty one count alike, so callers need a single test before using a URL.
bool hasText(const records::Text& text) { return text && !text->empty(); }

}  // namespace

// The screen has to be owned by a shared_ptr before its view loads, because makeViews and many
// later methods call shared_from_this, which throws on an object without such an owner.
std::shared_ptr<YQVideoPlayerViewController> YQVideoPlayerViewController::initWithPlayerItemLs(
    Items items, long sourceForm) {
  return std::make_shared<YQVideoPlayerViewController>(std::move(items), sourceForm);
}

YQVideoPlayerViewController::YQVideoPlayerViewController(Items items, long sourceForm)
    : playerItems_(std::move(items)), sourceFrom_(sourceForm) {}

// The player may outlive the screen if something else still holds it, so its link back to the
// screen is cut here as well as in dismiss.
YQVideoPlayerViewController::~YQVideoPlayerViewController() {
  if (videoPlayer_) videoPlayer_->setDelegate({});
}

// ---- Views

void YQVideoPlayerViewController::viewDidLoad() {
  makeViews();
  makeLayout();
}

void YQVideoPlayerViewController::makeViews() {
  auto root = view();
  root->setBackgroundColor(platform::Color::white());
  // The button handlers hold the screen weakly. The screen owns the buttons, so a strong capture
  // would form a cycle and neither would be released.
  std::weak_ptr<YQVideoPlayerViewController> weak =
      std::static_pointer_cast<YQVideoPlayerViewController>(shared_from_this());
  auto wire = [weak](platform::Button& button, void (YQVideoPlayerViewController::*action)()) {
    button.addTarget(
        [weak, action](platform::Control&) {
          if (auto self = weak.lock()) ((*self).*action)();
        },
        platform::ControlEventTouchUpInside);
  };

  videoBgView_ = std::make_shared<View>();
  videoBgView_->setBackgroundColor(platform::Color::black());
  coverView_ = std::make_shared<platform::ImageView>();
  backButton_ = platform::Button::make();
  // isPresented_ is read once here to choose the icon, so it must be set before the view loads; a
  // later change affects only how dismiss closes the screen.
  backButton_->setImage(
      Image::named(isPresented_ ? "navigation-bar-close" : "navigation-bar-back-3"));
  backButton_->layer().setZPosition(100);
  wire(*backButton_, &YQVideoPlayerViewController::backAction);
  titleLabel_ = std::make_shared<platform::Label>("   ");
  titleLabel_->setFont(platform::Font::system(17));
  titleLabel_->setTextColor(yq_titleColor());
  titleLabel_->setNumberOfLines(2);
  titleLabel_->setLineBreakMode(platform::LineBreakMode::CharWrap);
  titleLabel_->setPreferredMaxLayoutWidth(screenWidth() - 24);
  offlineButton_ = platform::Button::make();
  offlineButton_->setImage(Image::named("detail-offline"));
  wire(*offlineButton_, &YQVideoPlayerViewController::offlineAction);
  lineView_ = std::make_shared<View>();
  lineView_->setBackgroundColor(yq_lineColor());
  tableView_ = std::make_shared<platform::TableView>(platform::TableViewStyle::Grouped);
  tableView_->setBackgroundColor(platform::Color::white());
  tableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
  tableView_->setTableFooterView(std::make_shared<View>());
  tableView_->registerCellClass<YQVideoPlayerItemCell>(YQVideoPlayerItemCell::reuseIdentifier());
  auto self = std::static_pointer_cast<YQVideoPlayerViewController>(shared_from_this());
  // The aliasing constructor gives a pointer to the interface that shares the controller's
  // reference count, so no second owner is created for the same object.
  tableView_->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  tableView_->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));

  // The order is the stacking order: the back button comes last and so lies above the cover.
  // makePlayer brings it to the front again after adding the player's view.
  for (const auto& v :
       std::vector<std::shared_ptr<View>>{videoBgView_, coverView_, titleLabel_, offlineButton_,
                                          lineView_, tableView_, backButton_}) {
    root->addSubview(v);
  }
}

void YQVideoPlayerViewController::makeLayout() {
  const double W = screenWidth();
  const double statusBar = platform::Display::main().statusBarHeight();
  // The picture area is 16:9. A width of 320 gives 320 * 9 / 16 = 180.
  const double videoHeight = W * 9 / 16;
  auto bg = videoBgView_;
  auto title = titleLabel_;
  auto line = lineView_;
  // The black background also covers the status bar. With a picture height of 180 and a status bar
  // of 20 it is 200 high, and the cover, starting at 20, ends at the same lower edge.
  videoBgView_->makeConstraints([&](ConstraintMaker& make) {
    make.top().left().right().equalTo(0);
    make.height().equalTo(videoHeight + statusBar);
  });
  coverView_->makeConstraints([&](ConstraintMaker& make) {
    make.top().equalTo(statusBar);
    make.left().right().equalTo(0);
    make.height().equalTo(videoHeight);
  });
  backButton_->makeConstraints([](ConstraintMaker& make) {
    make.top().equalTo(26);
    make.left().equalTo(15);
  });
  titleLabel_->makeConstraints([bg](ConstraintMaker& make) {
    make.top().equalTo(bg->bottomAnchor()).offset(22);
    make.left().equalTo(12);
    make.right().equalTo(-12);
  });
  lineView_->makeConstraints([title](ConstraintMaker& make) {
    // The gap of 55 leaves room for the offline button, which is placed upwards from this line and
    // not downwards from the title.
    make.top().equalTo(title->bottomAnchor()).offset(55);
    make.left().right().equalTo(0);
    make.height().equalTo(0.5);
  });
  offlineButton_->makeConstraints([line](ConstraintMaker& make) {
    make.bottom().equalTo(line->topAnchor()).offset(-11);
    make.right().equalTo(-13);
  });
  tableView_->makeConstraints([line](ConstraintMaker& make) {
    make.top().equalTo(line->bottomAnchor()).offset(2);
    make.left().right().bottom().equalTo(0);
  });
}

const std::shared_ptr<platform::Button>& YQVideoPlayerViewController::shareButton() {
  if (!shareButton_) {
    shareButton_ = platform::Button::make();
    shareButton_->setImage(Image::named("detail-share"));
    std::weak_ptr<YQVideoPlayerViewController> weak =
        std::static_pointer_cast<YQVideoPlayerViewController>(shared_from_this());
    shareButton_->addTarget(
        [weak](platform::Control&) {
          if (auto self = weak.lock()) self->shareAction();
        },
        platform::ControlEventTouchUpInside);
  }
  return shareButton_;
}

// Made on first use and then kept, so shareAction must set the link, title and image again before
// each showing.
const std::shared_ptr<YQShareAppView>& YQVideoPlayerViewController::shareView() {
  if (!shareView_) shareView_ = std::make_shared<YQShareAppView>(shared_from_this());
  return shareView_;
}

// ---- Life cycle

void YQVideoPlayerViewController::viewWillAppear(bool animated) {
  auto& app = platform::Application::shared();
  app.setStatusBarStyle(platform::StatusBarStyle::LightContent, animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
  if (!backwardFlag_) return;
  // Back from the shop page.
  backwardFlag_ = false;
  // With something playable the player goes on. Otherwise the screen was only offering the
  // purchase, so it closes what it presents, or itself if it was presented, or else pops from the
  // navigation stack, all without animation.
  if (hasPlayableItem()) {
    if (videoPlayer_) videoPlayer_->play();
  } else if (presentedViewController()) {
    presentedViewController()->dismiss(false);
  } else if (isPresented_) {
    dismiss(false);
  } else if (auto nav = navigationController()) {
    nav->popViewController(false);
  }
}

// Playing starts here and not in viewWillAppear because playFirstVideo does nothing unless this
// screen is the one displayed. It runs at each appearance.
void YQVideoPlayerViewController::viewDidAppear(bool animated) {
  platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::LightContent,
                                                    animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  reloadPlayItems();
}

void YQVideoPlayerViewController::viewWillDisappear(bool animated) {
  platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::Default, animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

// backwardFlag_ is set when the shop page is pushed. In that case the player is only paused, so
// that viewWillAppear can let it go on; on any other departure the playback is cancelled.
void YQVideoPlayerViewController::viewDidDisappear(bool) {
  if (!videoPlayer_) return;
  if (backwardFlag_) {
    videoPlayer_->pause();
  } else {
    videoPlayer_->cancelPlay();
  }
}

// ---- Playing

void YQVideoPlayerViewController::reloadPlayItems() {
  // The table exists only after makeViews, so a call before the view has loaded must stop here;
  // viewDidAppear calls again later.
  if (!isViewLoaded()) return;
  // A list of one item or none offers no choice, so the table is hidden and not reloaded.
  tableView_->setHidden(playerItems_.size() <= 1);
  if (!tableView_->isHidden()) tableView_->reloadData();
  playFirstVideo();
}

bool YQVideoPlayerViewController::isDisplayed() {
  auto shown = YQScreenMakers::currentDisplayController();
  if (!shown) return false;
  if (shown.get() == this) return true;
  // Presented in a navigation controller of its own, the shell reports that controller.
  auto nav = std::dynamic_pointer_cast<platform::NavigationController>(shown);
  return nav && nav->topViewController().get() == this;
}

// This is the gate for indexes: it rejects those out of range, null entries and items marked
// invisible. playVideo does no such check itself, so callers must pass an index that has been
// through here.
bool YQVideoPlayerViewController::isPlayable(long index) const {
  return index >= 0 && index < static_cast<long>(playerItems_.size()) &&
         playerItems_[static_cast<std::size_t>(index)] &&
         !playerItems_[static_cast<std::size_t>(index)]->invisible;
}

bool YQVideoPlayerViewController::hasPlayableItem() const {
  for (long i = 0; i < static_cast<long>(playerItems_.size()); ++i) {
    if (isPlayable(i)) return true;
  }
  return false;
}

// Starts the list over. If nothing is playable, the buy message appears and closes the screen when
// cancelled. If item 0 is locked, the search begins after it: with items locked, open, open,
// playNextVideo tries index 1 first and plays it.
void YQVideoPlayerViewController::playFirstVideo() {
  if (playerItems_.empty()) return;
  // Takes back an earlier refusal of the next-step dialog, even when the screen is not displayed
  // and nothing starts.
  shouldAutoTransform_ = true;
  if (!isDisplayed()) return;
  if (!hasPlayableItem()) {
    showBuyMessageForAllInVisible(true);
  } else if (isPlayable(0)) {
    currentIndex_ = 0;
    playVideo(0);
  } else {
    currentIndex_ = 0;
    playNextVideo();
  }
}

// Searches forward and wraps around. With three items and index 2 current, step 1 gives (2 + 1) %
// 3 = 0. A single playable item comes round to itself and repeats. For an empty list the loop body
// never runs, so there is no division by zero.
void YQVideoPlayerViewController::playNextVideo() {
  const long count = static_cast<long>(playerItems_.size());
  // Each item is looked at once at most, the current one last.
  for (long step = 1; step <= count; ++step) {
    const long index = (currentIndex_ + step) % count;
    if (isPlayable(index)) {
      // Must come before playVideo, which hands currentIndex_ to the player as the album index.
      currentIndex_ = index;
      playVideo(index);
      return;
    }
  }
}

// Collects the item's sources from the lowest level to the highest. playVideo relies on this order
// when it takes the first or the last one.
std::vector<DUDurodiVideoModel> YQVideoPlayerViewController::sourcesOfItem(
    const YQPlayerModel& item) {
  std::vector<DUDurodiVideoModel> sources;
  const struct {
    const records::Text& url;
    const char* label;
    std::int64_t level;
  } definitions[] = {{item.video_url_f10, "标清", 10},
                     {item.video_url_f20, "高清", 20},
                     {item.video_url_f30, "超清", 30}};
  for (const auto& d : definitions) {
    if (hasText(d.url)) sources.push_back({d.level, d.label, d.url});
  }
  // The f0 address is a last resort: it is used only when none of the three others has text, and
  // only if it contains ".mp4". The result may therefore be empty.
  if (sources.empty() && hasText(item.video_url_f0) &&
      item.video_url_f0->find(".mp4") != std::string::npos) {
    sources.push_back({1, "原始", item.video_url_f0});
  }
  return sources;
}

// Expects a playable index that is already stored in currentIndex_.
void YQVideoPlayerViewController::playVideo(long index) {
  const auto& item = playerItems_[static_cast<std::size_t>(index)];
  // At most one item may carry the playing flag, so all are cleared before the new one is set.
  // Null entries are allowed in the list and skipped.
  for (const auto& each : playerItems_) {
    if (each) each->playing = false;
  }
  item->playing = true;
  titleLabel_->setText(item->title.value_or(""));
  if (!videoPlayer_) makePlayer();
  const auto sources = sourcesOfItem(*item);
  videoPlayer_->setVideoTitle(item->title);
  videoPlayer_->setSources(sources);
  videoPlayer_->setCurrentAlbumIndex(currentIndex_);
  // An empty list starts nothing; without this test the Wi-Fi choice would be index -1. With three
  // sources, Wi-Fi picks index 2, the highest level, and any other connection picks index 0, the
  // lowest.
  if (!sources.empty()) {
    const bool wifi = YQNetMonitor::manager().isReachableViaWiFi();
    videoPlayer_->playSourceAtIndex(wifi ? static_cast<long>(sources.size()) - 1 : 0);
  }
  // Binds the rows to their items again now that the playing flags have moved.
  tableView_->reloadData();
}

void YQVideoPlayerViewController::makePlayer() {
  // The cover's frame comes from constraints and is valid only after a layout pass. Without this
  // the player could be created with an empty or outdated frame.
  view()->layoutIfNeeded();
  videoPlayer_ = DUDurodiVideoPlayer::initWithFrame(coverView_->frame());
  auto self = std::static_pointer_cast<YQVideoPlayerViewController>(shared_from_this());
  videoPlayer_->setDelegate(std::shared_ptr<DUDurodiVideoPlayerDelegate>(self, this));
  videoPlayer_->setHideCloseButton(true);
  videoPlayer_->setAutoPlaying(true);
  videoPlayer_->setHideTopViewWhenOutFullScreen();
  view()->addSubview(videoPlayer_->view());
  view()->bringSubviewToFront(backButton_);
  // One album is made per item in the same order, so an album index is also an index into
  // playerItems_. setCurrentAlbumIndex and videoPlayerDidSelectAlbumsAtIndex both depend on that.
  DUDurodiAlbumsList albums;
  for (const auto& item : playerItems_) {
    auto album = std::make_shared<DUDurodiAlbumsModel>();
    album->title = item->title;
    album->locked = item->invisible;
    albums.push_back(album);
  }
  videoPlayer_->setAlbums(albums);
  // The token is passed along with the observer and dropped in dismiss together with the player.
  fullScreenObservation_ = std::make_shared<int>(0);
  std::weak_ptr<YQVideoPlayerViewController> weak = self;
  videoPlayer_->isFullScreenMode.observe(fullScreenObservation_, [weak](bool full, bool) {
    if (auto screen = weak.lock()) screen->backButton_->setHidden(full);
  });
}

// An index out of range is ignored. An item that cannot be played brings up the buy message
// without closing the screen, and currentIndex_ stays on the item chosen before.
void YQVideoPlayerViewController::choose(long index) {
  if (index < 0 || index >= static_cast<long>(playerItems_.size())) return;
  if (!isPlayable(index)) {
    showBuyMessageForAllInVisible(false);
    return;
  }
  currentIndex_ = index;
  playVideo(index);
}

// The delegate is held weakly and locked for the length of the call, so it cannot vanish during
// the message. If it is already gone, the message is dropped.
void YQVideoPlayerViewController::tellDelegate(
    const std::function<void(YQVideoPlayerViewControllerDelegate&)>& message) {
  if (auto d = delegate_.lock()) message(*d);
}

// ---- Player reports

void YQVideoPlayerViewController::videoPlayerDidBeginPlay(DUDurodiVideoPlayer&) {
  // The index can lie outside the list, for example 0 with an empty list. The item is then copied
  // as a shared_ptr, which keeps it alive even if the delegate replaces the list.
  if (currentIndex_ >= static_cast<long>(playerItems_.size())) return;
  auto item = playerItems_[static_cast<std::size_t>(currentIndex_)];
  tellDelegate([&](YQVideoPlayerViewControllerDelegate& d) {
    d.videoPlayerViewControllerBeginPlayItme(*this, item);
  });
}

void YQVideoPlayerViewController::videoPlayer(DUDurodiVideoPlayer& player, bool playingState) {
  // Only a stop is reported, with the position reached; the start has its own report in
  // videoPlayerDidBeginPlay.
  if (playingState || currentIndex_ >= static_cast<long>(playerItems_.size())) return;
  auto item = playerItems_[static_cast<std::size_t>(currentIndex_)];
  const double position = player.currentTime.get();
  tellDelegate([&](YQVideoPlayerViewControllerDelegate& d) {
    d.videoPlayerViewControllerPausePlayItme(*this, item, position);
  });
}

void YQVideoPlayerViewController::videoPlayerDidSelectAlbumsAtIndex(DUDurodiVideoPlayer&,
                                                                    long index) {
  choose(index);
}

void YQVideoPlayerViewController::videoPlayerDidEndPlay(DUDurodiVideoPlayer& player) {
  const long count = static_cast<long>(playerItems_.size());
  if (currentIndex_ >= count) return;
  // The delegate, or dismiss further down, may release the last outside reference to the screen;
  // this one keeps it alive until the method returns.
  auto keep = shared_from_this();
  auto item = playerItems_[static_cast<std::size_t>(currentIndex_)];
  // The end goes out through the same message as a pause, with the full length in place of the
  // position.
  const double duration = player.duration();
  tellDelegate([&](YQVideoPlayerViewControllerDelegate& d) {
    d.videoPlayerViewControllerPausePlayItme(*this, item, duration);
  });
  // The dialog waits for the last item: with three items it needs currentIndex_ >= 2. It also
  // needs the course page as source, a next step, and no earlier refusal; otherwise the checks
  // below decide.
  if (sourceFrom_ == kFromCoursePage && nextAutoSwitchProgress_ != YQCourseSteps::kNothing &&
      shouldAutoTransform_ && currentIndex_ >= count - 1) {
    showAutoSwitchDialog();
    return;
  }
  // With no next step, playing goes on only if the delegate is a course page that does not want
  // its report shown now. With a different delegate or none, it stops here.
  if (nextAutoSwitchProgress_ == YQCourseSteps::kNothing) {
    // The local shared_ptr keeps the delegate alive, so the raw coursePage pointer stays valid
    // after dismiss has closed the screen.
    auto delegate = delegate_.lock();
    auto* coursePage = dynamic_cast<YQCoursePageReporting*>(delegate.get());
    if (!coursePage) return;
    if (coursePage->judgeShouldDisPlayCourseReport()) {
      dismiss();
      coursePage->disPlayCourseReport();
      return;
    }
  }
  playNextVideo();
}

// Used before the dialog and the buy alert, so that neither is shown while the player fills the
// screen.
void YQVideoPlayerViewController::leaveFullScreen() {
  if (videoPlayer_ && videoPlayer_->isFullScreenMode.get()) videoPlayer_->fullScreenMode();
}

void YQVideoPlayerViewController::showAutoSwitchDialog() {
  leaveFullScreen();
  if (!autoSwitchDialogView_) {
    autoSwitchDialogView_ = std::make_shared<YQClassroomCourseAutoSwitchDialogView>();
  }
  autoSwitchDialogView_->setSwitchProgress(nextAutoSwitchProgress_);
  std::weak_ptr<YQVideoPlayerViewController> weak =
      std::static_pointer_cast<YQVideoPlayerViewController>(shared_from_this());
  // Refusing holds until playFirstVideo sets the flag again. Since the dialog comes after the last
  // item, playNextVideo then wraps to the start: from index 2 of three it tries index 0.
  autoSwitchDialogView_->didCancel = [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->shouldAutoTransform_ = false;
    self->playNextVideo();
  };
  // The screen closes first and then tells the delegate, which can move to the next step without
  // this screen in the way. The locked self keeps the object alive between the two calls.
  autoSwitchDialogView_->didAutoSwitch = [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->dismiss();
    self->tellDelegate([&](YQVideoPlayerViewControllerDelegate& d) {
      d.videoPlayerViewControllerShouldAutoTransform(*self);
    });
  };
  autoSwitchDialogView_->show();
}

// closes is true when no item at all can be played, so that cancelling leaves the screen. It is
// false when the user picked one locked item among others, and the screen then stays.
void YQVideoPlayerViewController::showBuyMessageForAllInVisible(bool closes) {
  leaveFullScreen();
  auto alert = platform::AlertController::make(
      "提示", "很抱歉，该资源需要你购买绘本《" + bookname_.value_or("") + "》才可使用");
  std::weak_ptr<YQVideoPlayerViewController> weak =
      std::static_pointer_cast<YQVideoPlayerViewController>(shared_from_this());
  alert->addAction(platform::AlertAction::make("取消", platform::AlertActionStyle::Cancel,
                                               [weak, closes](platform::AlertAction&) {
                                                 auto self = weak.lock();
                                                 if (self && closes) self->dismiss();
                                               }));
  alert->addAction(platform::AlertAction::make(
      "去daz购买", platform::AlertActionStyle::Default, [weak, closes](platform::AlertAction&) {
        auto self = weak.lock();
        if (!self) return;
        auto nav = self->navigationController();
        auto& maker = YQScreenMakers::webPage();
        if (self->buyUrl_ && nav && maker) {
          nav->pushViewController(maker(self->buyUrl_, std::nullopt), true);
          // Makes viewDidDisappear pause instead of cancel, and makes viewWillAppear decide on
          // return whether to go on or leave.
          self->backwardFlag_ = true;
        } else if (!self->buyUrl_ && closes) {
          self->dismiss();
        }
      }));
  present(alert, true);
}

// ---- Actions

void YQVideoPlayerViewController::backAction() { dismiss(); }

// Takes the player down and then leaves the way the screen came: dismissed if presented, otherwise
// popped. On a second call the player is already gone, so only the closing part runs.
void YQVideoPlayerViewController::dismiss() {
  auto keep = shared_from_this();
  if (videoPlayer_) {
    auto player = videoPlayer_;
    player->dismiss();
    player->cancelPlay();
    // The delegate is cleared after the two stopping calls, so a report made during them can still
    // reach this screen.
    player->setDelegate({});
    player->view()->removeFromSuperview();
    videoPlayer_.reset();
    fullScreenObservation_.reset();
  }
  if (isPresented_) {
    dismiss(true);
  } else if (auto nav = navigationController()) {
    nav->popViewController(true);
  }
}

// Takes the first address with text from the highest level down: with f20 and f10 filled, f20 is
// stored. This is independent of the quality now playing. If all three are empty, remote stays
// empty and the model is asked to build a record without it.
void YQVideoPlayerViewController::offlineAction() {
  if (currentIndex_ < 0 || currentIndex_ >= static_cast<long>(playerItems_.size())) return;
  const auto& item = playerItems_[static_cast<std::size_t>(currentIndex_)];
  records::Text remote;
  for (const auto* url : {&item->video_url_f30, &item->video_url_f20, &item->video_url_f10}) {
    if (hasText(*url)) {
      remote = *url;
      break;
    }
  }
  auto record = YQOfflineModel::initWithPlayerModel(*item, remote);
  if (!record || !record->offline_key) return;
  // The message appears only when the manager reports that it added the record.
  if (YQOfflineManager::manager().addObject(record, *record->offline_key)) {
    YQTool::showCompleteMessage(kOfflineAddedMessage, nullptr);
  }
}

void YQVideoPlayerViewController::shareAction() {
  if (currentIndex_ < 0 || currentIndex_ >= static_cast<long>(playerItems_.size())) return;
  const auto& item = playerItems_[static_cast<std::size_t>(currentIndex_)];
  // The app link travels as the value of a parameter inside the share address. It is encoded
  // because its own "&" would otherwise end that value and start a new parameter.
  const auto appLink = YQRequest::encodeUrlString(
      "syw://yw/content/detail?id=" + item->content_id.value_or("") + "&type=2");
  auto panel = shareView();
  // The parameter is joined with "&", which presumes that share_url already carries a query. If
  // the encoding yields nothing, appurl is sent empty.
  panel->setShareUrl(item->share_url.value_or("") + "&appurl=" + appLink.value_or(""));
  panel->setShareTitle(item->title);
  panel->setShareImageUrl(item->cover_url);
  panel->show();
}

// ---- List

int YQVideoPlayerViewController::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(playerItems_.size());
}

platform::TableViewCellPtr YQVideoPlayerViewController::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& path) {
  // The cast result is used without a test, so makeViews must keep registering
  // YQVideoPlayerItemCell under this identifier.
  auto cell = std::dynamic_pointer_cast<YQVideoPlayerItemCell>(
      table.dequeueReusableCell(YQVideoPlayerItemCell::reuseIdentifier(), path));
  cell->setModel(playerItems_[static_cast<std::size_t>(path.row())]);
  // Rows count from 0 and the shown number from 1, so row 0 is shown as 1.
  cell->setIndex(path.row() + 1);
  return cell;
}

std::optional<double> YQVideoPlayerViewController::heightForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& path) {
  // One measuring cell serves all calls and all screens of this class. It gets the same model and
  // number as the real row, so that the fitted height matches what will be displayed.
  static const auto sizing = std::make_shared<YQVideoPlayerItemCell>(
      platform::TableViewCellStyle::Default, kSizingIdentifier);
  sizing->setModel(playerItems_[static_cast<std::size_t>(path.row())]);
  sizing->setIndex(path.row() + 1);
  // Before the first layout the table's width is 0, and fitting text to that would give a useless
  // height, so the screen's width stands in.
  const double width = table.frame().width() > 0 ? table.frame().width() : screenWidth();
  // One point is added to the fitted height: content of 80 gives a row of 81.
  return sizing->contentView()->systemLayoutSizeFitting(width).height + 1;
}

std::optional<double> YQVideoPlayerViewController::heightForHeaderInSection(platform::TableView&,
                                                                            int) {
  return kHeaderHeight;
}

std::optional<double> YQVideoPlayerViewController::heightForFooterInSection(platform::TableView&,
                                                                            int) {
  return kFooterHeight;
}

platform::ViewPtr YQVideoPlayerViewController::viewForHeaderInSection(platform::TableView&, int) {
  auto header = std::make_shared<View>(platform::Rect{0, 0, screenWidth(), kHeaderHeight});
  // The number counts all items, including the locked ones.
  auto label =
      std::make_shared<platform::Label>("全部视频(" + std::to_string(playerItems_.size()) + ")");
  label->setFont(platform::Font::system(17));
  label->setTextColor(yq_titleColor());
  header->addSubview(label);
  label->makeConstraints([](ConstraintMaker& make) {
    make.top().equalTo(22);
    make.centerX().equalTo(0);
  });
  return header;
}

void YQVideoPlayerViewController::didSelectRowAtIndexPath(platform::TableView&,
                                                          const platform::IndexPath& path) {
  choose(path.row());
}
