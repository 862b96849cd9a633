/*
 * Plays a list of audio items with cover, lyrics and controls, and decides what follows when an
 * item ends or fails. start picks the first playable item, playMusic hands it to the player, and
 * the player's states come back through jarvisAudioPlayerDidStateChange, from where the screen
 * plays on, offers the next course step or stops. These paths share playerItems_ and
 * currentIndex_; items marked invisible are locked and passed over. Stored handlers hold the
 * screen weakly, and closed_ keeps start from running on a closed screen.
 */
#include "playerscreens/YQMusicPlayerViewController.h"

#include <algorithm>
#include <cstdio>

#include "coursesteps/YQClassroomCourseAutoSwitchDialogView.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQScreenMakers.h"
#include "foundation/YQTool.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/media/AudioSession.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/RemoteCommand.h"
#include "platform/net/NetworkActivity.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/BlurView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Slider.h"
#include "player/YQLRCLoader.h"
#include "player/YQMusicPlayerControlView.h"
#include "player/YQMusicPlayerCoverView.h"
#include "player/YQMusicPlayerLrcView.h"
#include "player/YQMusicPlayerMusicListView.h"
#include "player/YQPlayerModel.h"
#include "playerscreens/YQCoursePageReporting.h"
#include "store/YQOfflineManager.h"
#include "store/YQOfflineModel.h"

using platform::Color;
using platform::ConstraintMaker;
using platform::Control;
using platform::Image;

namespace {

constexpr int kNothingFollows = 4;  // the course step after which no step follows

// Turns a handler's weak reference into a strong one for as long as the handler runs. The result
// is null once the screen is gone, so callers test it first. The static cast holds because the
// references passed in come from this class's own weak_from_this.
std::shared_ptr<YQMusicPlayerViewController> lockScreen(
    const std::weak_ptr<platform::ViewController>& weak) {
  return std::static_pointer_cast<YQMusicPlayerViewController>(weak.lock());
}

platform::TextAttributes titleAttributes(const Color& color) {
  platform::TextAttributes attributes;
  attributes.font = platform::Font::system(17);
  attributes.foregroundColor = color;
  return attributes;
}

}  // namespace

std::shared_ptr<YQMusicPlayerViewController> YQMusicPlayerViewController::initWithPlayerItemLs(
    Items items, long sourceFrom) {
  return std::make_shared<YQMusicPlayerViewController>(std::move(items), sourceFrom);
}

YQMusicPlayerViewController::YQMusicPlayerViewController(Items items, long sourceFrom)
    : playerItems_(std::move(items)), sourceFrom_(sourceFrom) {}

// Reads player_ directly: player() would make a missing player and call shared_from_this, which
// throws during destruction.
YQMusicPlayerViewController::~YQMusicPlayerViewController() {
  platform::NotificationCenter::defaultCenter().removeObserversOf(this);
  removeLockScreen();
  if (player_) player_->cancelPlay();
}

std::shared_ptr<YQMusicPlayerViewController> YQMusicPlayerViewController::self() {
  return std::static_pointer_cast<YQMusicPlayerViewController>(shared_from_this());
}

// ---- Parts, made on first use

const std::shared_ptr<DUDurodiAudioPlayer>& YQMusicPlayerViewController::player() {
  if (!player_) {
    // The aliasing shared_ptr points at this object's delegate part but shares the screen's
    // ownership count, so a weak reference taken from it expires with the screen. The screen must
    // already be owned by a shared_ptr at the first call.
    player_ = DUDurodiAudioPlayer::initWithDelegate(
        std::shared_ptr<DUDurodiAudioPlayerDelegate>(self(), this));
  }
  return player_;
}

const std::shared_ptr<YQMusicPlayerCoverView>& YQMusicPlayerViewController::coverView() {
  if (!coverView_) coverView_ = YQMusicPlayerCoverView::make();
  return coverView_;
}

const std::shared_ptr<YQMusicPlayerLrcView>& YQMusicPlayerViewController::lrcView() {
  if (!lrcView_) {
    lrcView_ = YQMusicPlayerLrcView::make();
    // The cover is what shows first; lrcAction swaps the two.
    lrcView_->setHidden(true);
  }
  return lrcView_;
}

const std::shared_ptr<YQMusicPlayerControlView>& YQMusicPlayerViewController::controlView() {
  if (controlView_) return controlView_;
  controlView_ = YQMusicPlayerControlView::make();
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  // Ties a control's events to a member function. The handler keeps a weak reference and a member
  // pointer, so the control view owned by the screen does not own the screen in return.
  auto on = [weak](const std::shared_ptr<Control>& control, unsigned events,
                   void (YQMusicPlayerViewController::*action)(Control&)) {
    control->addTarget(
        [weak, action](Control& sender) {
          if (auto screen = lockScreen(weak)) ((*screen).*action)(sender);
        },
        events);
  };
  const unsigned up = platform::ControlEventTouchUpInside;
  on(controlView_->loopButton(), up, &YQMusicPlayerViewController::loopAction);
  on(controlView_->forwardButton(), up, &YQMusicPlayerViewController::forwardAction);
  on(controlView_->playButton(), up, &YQMusicPlayerViewController::playAction);
  on(controlView_->backwardButton(), up, &YQMusicPlayerViewController::backwardAction);
  on(controlView_->listButton(), up, &YQMusicPlayerViewController::showListAction);
  const auto slider = controlView_->dateSlider();
  on(slider, platform::ControlEventTouchDown,
     &YQMusicPlayerViewController::playSliderBeginScrubbing);
  on(slider, platform::ControlEventValueChanged, &YQMusicPlayerViewController::playSliderScrub);
  // Lifting the finger outside the slider and a cancelled touch end the scrub too; otherwise the
  // willSeekToTime sent on touch down would have no matching endSeekToTime.
  on(slider,
     platform::ControlEventTouchUpInside | platform::ControlEventTouchUpOutside |
         platform::ControlEventTouchCancel,
     &YQMusicPlayerViewController::playSliderEndScrubbing);
  return controlView_;
}

const std::shared_ptr<YQMusicPlayerMusicListView>& YQMusicPlayerViewController::musicListView() {
  if (!musicListView_) {
    musicListView_ = YQMusicPlayerMusicListView::initWithDelegate(
        std::shared_ptr<YQMusicPlayerMusicListViewDelegate>(self(), this));
  }
  return musicListView_;
}

const std::shared_ptr<YQClassroomCourseAutoSwitchDialogView>&
YQMusicPlayerViewController::autoSwitchDialogView() {
  if (!autoSwitchDialogView_) {
    autoSwitchDialogView_ = std::make_shared<YQClassroomCourseAutoSwitchDialogView>();
  }
  return autoSwitchDialogView_;
}

// ---- Building

void YQMusicPlayerViewController::viewDidLoad() {
  buildViews();
  observeState();
  observeNotifications();
}

void YQMusicPlayerViewController::buildViews() {
  auto root = view();
  std::weak_ptr<platform::ViewController> weak = weak_from_this();

  backgroundView_ =
      std::make_shared<platform::ImageView>(Image::named("classroom-default-background-image"));
  backgroundView_->setClipsToBounds(true);
  auto blur = std::make_shared<platform::BlurView>(platform::BlurStyle::Dark);
  backgroundView_->addSubview(blur);
  // Keeps the blurred picture behind its sibling views whatever their order.
  backgroundView_->layer().setZPosition(-100);
  root->addSubview(backgroundView_);
  root->addSubview(coverView());
  root->addSubview(lrcView());

  lrcButton_ = platform::Button::make();
  lrcButton_->setImage(Image::named("music-player-lrc"));
  lrcButton_->setImage(Image::named("music-player-lrc-close"), platform::ControlStateSelected);
  lrcButton_->setContentEdgeInsets({2, 5, 0, 5});
  lrcButton_->addTarget(
      [weak](Control& sender) {
        if (auto screen = lockScreen(weak)) screen->lrcAction(sender);
      },
      platform::ControlEventTouchUpInside);
  root->addSubview(lrcButton_);
  offlineButton_ = platform::Button::make();
  offlineButton_->setImage(Image::named("music-player-offline"));
  offlineButton_->addTarget(
      [weak](Control& sender) {
        if (auto screen = lockScreen(weak)) screen->offlineAction(sender);
      },
      platform::ControlEventTouchUpInside);
  root->addSubview(offlineButton_);
  root->addSubview(controlView());

  auto top = topLayoutGuide();
  auto bottom = bottomLayoutGuide();
  // Runs from the top of the upper guide to the bottom of the lower one, so the picture also lies
  // under the bars, while the cover starts below the upper guide.
  backgroundView_->makeConstraints([&](ConstraintMaker& make) {
    make.top().equalTo(top->topAnchor());
    make.bottom().equalTo(bottom->bottomAnchor());
    make.left().right().equalTo(0);
  });
  blur->makeConstraints([](ConstraintMaker& make) { make.edges().equalTo(0); });
  auto cover = coverView_;
  coverView_->makeConstraints([&](ConstraintMaker& make) {
    make.top().equalTo(top->bottomAnchor());
    make.left().right().equalTo(0);
  });
  // The lyrics take exactly the cover's place, which lets lrcAction fade one into the other.
  lrcView_->makeConstraints([&](ConstraintMaker& make) { make.edges().equalTo(cover); });
  auto lrc = lrcButton_;
  lrcButton_->makeConstraints([&](ConstraintMaker& make) {
    make.top().equalTo(cover->bottomAnchor());
    make.right().equalTo(-12);
  });
  auto offline = offlineButton_;
  offlineButton_->makeConstraints([&](ConstraintMaker& make) {
    make.right().equalTo(lrc->leftAnchor()).offset(-39);
    make.bottom().equalTo(lrc->bottomAnchor());
  });
  // Closes the vertical chain: cover, lyrics button, offline button on the same bottom line,
  // controls 20 below, lower guide. The cover is given no height here and takes what the others
  // leave.
  controlView_->makeConstraints([&](ConstraintMaker& make) {
    make.top().equalTo(offline->bottomAnchor()).offset(20);
    make.left().right().equalTo(0);
    make.bottom().equalTo(bottom->bottomAnchor());
  });

  // The icon is chosen once, so isPresented_ has to be set before the view loads. The way of
  // closing is decided later, when close reads it again.
  backItem_ = platform::BarButtonItem::withImage(
      Image::named(isPresented_ ? "navigation-bar-close" : "navigation-bar-back-2"),
      platform::BarButtonItemStyle::Plain, [weak](platform::BarButtonItem&) {
        if (auto screen = lockScreen(weak)) screen->dismiss();
      });
  navigationItem()->setLeftBarButtonItem(backItem_);
}

// The play button and the cover's animation follow `playing`, and the loop button follows
// `loopType`. Other methods just assign these values and leave the views to the observers.
void YQMusicPlayerViewController::observeState() {
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  loopType.observe(observations_, [weak](long type, long) {
    if (auto screen = lockScreen(weak)) screen->controlView()->loopButton()->setSelected(type == 1);
  });
  playing.observe(observations_, [weak](bool now, bool) {
    auto screen = lockScreen(weak);
    if (!screen) return;
    screen->controlView()->playButton()->setSelected(now);
    if (now) {
      screen->coverView()->beginAnimate();
    } else {
      screen->coverView()->pauseAnimate();
    }
  });
}

void YQMusicPlayerViewController::observeNotifications() {
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  auto& center = platform::NotificationCenter::defaultCenter();
  // An interruption touches the cover's animation here, not the player or `playing`. If `playing`
  // is still true when it ends, the cover moves again; had the player reported a pause meanwhile,
  // it stays still.
  center.addObserver(
      platform::AudioSession::kInterruptionNotification, this,
      [weak](const platform::Notification& note) {
        auto screen = lockScreen(weak);
        if (!screen) return;
        if (platform::AudioSession::interruptionType(note) == platform::AudioSession::Began) {
          screen->coverView()->pauseAnimate();
        } else if (screen->playing.get()) {
          screen->coverView()->beginAnimate();
        }
      });
  center.addObserver(platform::Application::kDidEnterBackgroundNotification, this,
                     [weak](const platform::Notification&) {
                       if (auto screen = lockScreen(weak)) screen->enterBackground();
                     });
  center.addObserver(platform::Application::kDidBecomeActiveNotification, this,
                     [weak](const platform::Notification&) {
                       auto screen = lockScreen(weak);
                       // Undoes the endAnimate of enterBackground when sound is still running. It
                       // tests player_ itself, so returning to the application makes no player.
                       if (screen && screen->player_ && screen->player_->isPlaying()) {
                         screen->coverView()->beginAnimate();
                       }
                     });
}

// ---- Appearance

void YQMusicPlayerViewController::applyBarLook() {
  platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::LightContent);
  auto nav = navigationController();
  if (!nav) return;
  nav->setNavigationBarHidden(false);
  auto bar = nav->navigationBar();
  bar->setBarTint(Color::white());
  bar->setTitleTextAttributes(titleAttributes(Color::white()));
  // A clear background image and an empty shadow image make the bar see-through, leaving the title
  // and the buttons over the blurred picture.
  bar->setBackgroundImage(Image::withColor(Color::clear(), {1, 1}));
  bar->setShadowImage(std::make_shared<Image>(platform::Size{0, 0}));
  bar->setTranslucent(true);
}

void YQMusicPlayerViewController::viewWillAppear(bool) {
  applyBarLook();
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
  if (!backwardFlag_) return;
  // Back from the shop page.
  backwardFlag_ = false;
  // The list may have been replaced through setPlayerItems while the shop page was up, so what can
  // be played is decided anew. If everything is still locked, the screen closes.
  if (hasVisibleItem()) {
    player()->play();
  } else {
    closeAtOnce();
  }
}

void YQMusicPlayerViewController::viewDidAppear(bool) { applyBarLook(); }

void YQMusicPlayerViewController::viewWillDisappear(bool) {
  platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::Default);
  if (auto nav = navigationController()) {
    auto bar = nav->navigationBar();
    const Color grey = Color::rgba(0.2, 0.2, 0.2, 1);
    bar->setBarTint(grey);
    bar->setTitleTextAttributes(titleAttributes(grey));
    // Null takes the clear images off again, so the bar's background returns for the next screen.
    bar->setBackgroundImage(nullptr);
    bar->setShadowImage(nullptr);
  }
  platform::StatisticsClient::shared().endLogPageView(kPageName);
  if (!player_) return;
  // backwardFlag_ separates a visit to the shop page from a real departure: the first keeps the
  // player and its position, the second gives both up.
  if (backwardFlag_) {
    player_->pause();  // resumes on the way back from the shop page
  } else {
    // A later showing starts with a fresh player.
    player_->cancelPlay();
    player_.reset();
  }
}

// ---- Starting and moving through the list

bool YQMusicPlayerViewController::isDisplayed() {
  auto& maker = YQScreenMakers::displayedScreen();
  if (!maker) return true;  // no shell to ask
  auto shown = maker();
  if (!shown) return false;
  // On the course page's path the shell reports the navigation controller presented over it.
  return shown.get() == this || shown == navigationController();
}

bool YQMusicPlayerViewController::hasVisibleItem() const {
  // Null entries count as not playable, as in playNext and playPrevious.
  return std::any_of(playerItems_.begin(), playerItems_.end(),
                     [](const auto& item) { return item && !item->invisible; });
}

std::shared_ptr<YQPlayerModel> YQMusicPlayerViewController::currentItem() const {
  // The index can lie past the end: setPlayerItems may store a shorter list without touching
  // currentIndex_. Callers get null then.
  if (currentIndex_ < 0 || currentIndex_ >= static_cast<long>(playerItems_.size())) return nullptr;
  return playerItems_[static_cast<std::size_t>(currentIndex_)];
}

// A list equal item by item, compared by value, starts playing from the top. A different one is
// merely stored and plays at the next reloadPlayItems. Two empty lists are equal too, but start
// returns at once for them.
void YQMusicPlayerViewController::setPlayerItems(Items items) {
  const bool same = items.size() == playerItems_.size() &&
                    std::equal(items.begin(), items.end(), playerItems_.begin(),
                               [](const auto& a, const auto& b) { return a && b && *a == *b; });
  if (same) {
    start();
    return;
  }
  // Pairs with the lock in enterBackground, which copies the current item while the list might be
  // exchanged.
  std::lock_guard guard(lock_);
  playerItems_ = std::move(items);
}

void YQMusicPlayerViewController::reloadPlayItems() { start(); }

void YQMusicPlayerViewController::start() {
  // The order of checks matters: an empty list, a closed screen or a hidden one ends here
  // silently, and only a displayed screen may go on to show the buying message.
  if (playerItems_.empty() || closed_) return;
  if (!isDisplayed()) return;
  view();  // the controls exist from here on
  if (!hasVisibleItem()) {
    showBuyMessageForAllInVisible(true);
    return;
  }
  failedInRow_ = 0;
  // With a single item there is nothing to move to, so both buttons are disabled.
  const bool several = playerItems_.size() > 1;
  controlView()->forwardButton()->setEnabled(several);
  controlView()->backwardButton()->setEnabled(several);
  // playNext looks from the place after currentIndex_, so with the first item locked it tries 1,
  // then 2, and so on.
  currentIndex_ = 0;
  if (playerItems_.front()->invisible) {
    playNext();
  } else {
    playMusic(playerItems_.front());
  }
}

// Callers set currentIndex_ first, since the list view marks that row at the end, and pass an item
// that is not null.
void YQMusicPlayerViewController::playMusic(const std::shared_ptr<YQPlayerModel>& item) {
  setTitle(item->title);
  platform::ImageLoader::shared().setImage(backgroundView_, item->cover_url,
                                           Image::named("classroom-default-background-image"));
  platform::ImageLoader::shared().setImage(coverView()->imageView(), item->cover_url);
  // The lyrics may come over the network: read off the main thread, kept only for this item.
  lrcSource_.clear();
  lrcView()->setLrcSource(lrcSource_);
  // Each item gets a new number, and lines are accepted only under the current one. If the first
  // item's lyrics, asked for under 1, arrive after the second item has raised the counter to 2,
  // they are dropped.
  const auto generation = ++lrcGeneration_;
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  YQLRCLoader::sharedLoader().lrcFromURL(
      item->lrc_url, [weak, generation](std::vector<std::shared_ptr<YQLRCModel>> lines) {
        auto screen = lockScreen(weak);
        if (!screen || screen->lrcGeneration_ != generation) return;
        screen->lrcSource_ = std::move(lines);
        screen->lrcView()->setLrcSource(screen->lrcSource_);
      });
  controlView()->dateLabel()->setText("00:00");
  // The length given with the item stands in until the player reports its own.
  controlView()->durationLabel()->setText(item->duration.value_or(""));
  // Set before the player reports anything, so the button and the cover react at once to the
  // choice of an item.
  playing = true;
  player()->setAutoPlay(true);
  player()->replacePlayerItemURL(item->audio_url);
  // Tests the member, because musicListView() would build a list nobody has opened.
  if (musicListView_) {
    musicListView_->setCurrentIndex(currentIndex_);
    musicListView_->reloadData();
  }
}

void YQMusicPlayerViewController::playNext() {
  const long count = static_cast<long>(playerItems_.size());
  // Each item once at most; the current one last, so a lone visible item plays again.
  for (long step = 1; step <= count; ++step) {
    // With three items and the last one current (2), the steps give 0, 1 and 2. The second modulo
    // matters for a negative sum, whose remainder is negative in C++: -4 % 3 is -1, and adding 3
    // turns it into 2.
    const long index = ((currentIndex_ + step) % count + count) % count;
    const auto& item = playerItems_[static_cast<std::size_t>(index)];
    if (item && !item->invisible) {
      currentIndex_ = index;
      playMusic(item);
      return;
    }
  }
  // Reached when the whole round found nothing playable; the message then also offers the way out
  // of the screen.
  if (count > 0) showBuyMessageForAllInVisible(true);
}

void YQMusicPlayerViewController::playPrevious() {
  const long count = static_cast<long>(playerItems_.size());
  // Goes down to the first item and, unlike playNext, does not wrap round. The minimum covers a
  // list that has shrunk: index 7 with three items starts the search at 2.
  for (long index = std::min(currentIndex_, count) - 1; index >= 0; --index) {
    const auto& item = playerItems_[static_cast<std::size_t>(index)];
    if (item && !item->invisible) {
      currentIndex_ = index;
      playMusic(item);
      return;
    }
  }
  // Nothing before it: the current item again from its start (or onwards when it is locked).
  if (auto item = currentItem(); item && !item->invisible) {
    playMusic(item);
  } else {
    playNext();
  }
}

// ---- Controls

void YQMusicPlayerViewController::loopAction(Control&) {
  loopType = loopType.get() == 1 ? 0 : 1;
  YQTool::showMessage(loopType.get() == 1 ? "单曲循环" : "列表循环");
  // Once the user has picked a loop mode, itemDidEnd stops offering the next course step and keeps
  // to the list.
  shouldAutoTransform_ = false;
}

// In this screen the forward button leads to the earlier item and the backward button to the later
// one. Both clear the failure count, so a press by the user allows a full round of attempts again.
void YQMusicPlayerViewController::forwardAction(Control&) {
  failedInRow_ = 0;
  playPrevious();
}

void YQMusicPlayerViewController::backwardAction(Control&) {
  failedInRow_ = 0;
  playNext();
}

// Leaves `playing` alone: the player's paused and resumed reports set it, so the button shows what
// the player did and not what was asked.
void YQMusicPlayerViewController::playAction(Control&) {
  if (player()->isPlaying()) {
    player()->pause();
  } else {
    player()->play();
  }
}

void YQMusicPlayerViewController::showListAction(Control&) {
  // Filled at each showing, because the items and the index may have changed since the last one.
  const auto& list = musicListView();
  list->setMusics(playerItems_);
  list->setCurrentIndex(currentIndex_);
  list->reloadData();
  list->show();
}

void YQMusicPlayerViewController::playSliderBeginScrubbing(Control&) { player()->willSeekToTime(); }

void YQMusicPlayerViewController::playSliderScrub(Control&) {
  // One seek at a time: values that arrive while a seek runs are dropped, and its completion opens
  // the way for the next. Without this a quick drag would pile up seeks.
  if (isSeeking_) return;
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  // A scrub that starts no seek (no item ready) leaves no mark behind.
  isSeeking_ = player()->seekToTime(controlView()->dateSlider()->value(), [weak] {
    if (auto screen = lockScreen(weak)) screen->isSeeking_ = false;
  });
}

void YQMusicPlayerViewController::playSliderEndScrubbing(Control&) { player()->endSeekToTime(); }

void YQMusicPlayerViewController::lrcAction(Control&) {
  auto cover = coverView();
  auto lyrics = lrcView();
  if (!showLrcView_) {
    // The incoming view is unhidden at zero alpha before the fade, and the outgoing one is hidden
    // in the completion. Hiding it earlier would cut its fade short.
    lyrics->setHidden(false);
    lyrics->setAlpha(0);
    platform::View::animate(
        kLrcFade,
        [cover, lyrics] {
          lyrics->setAlpha(1);
          cover->setAlpha(0);
        },
        [cover](bool) { cover->setHidden(true); });
    offlineButton_->setHidden(true);
    lrcButton_->setSelected(true);
  } else {
    cover->setHidden(false);
    cover->setAlpha(0);
    platform::View::animate(
        kLrcFade,
        [cover, lyrics] {
          cover->setAlpha(1);
          lyrics->setAlpha(0);
        },
        [lyrics](bool) { lyrics->setHidden(true); });
    offlineButton_->setHidden(false);
    lrcButton_->setSelected(false);
  }
  // Flipped at once rather than at the end of the fade, so the next tap already goes the other
  // way.
  showLrcView_ = !showLrcView_;
}

void YQMusicPlayerViewController::offlineAction(Control&) {
  auto item = currentItem();
  if (!item) return;
  auto record = YQOfflineModel::initWithPlayerModel(*item, item->audio_url.value_or(""));
  if (!record) return;
  // The message depends on the manager's answer, so it appears only when addObject returns true. A
  // missing audio address or key is passed on as an empty string.
  if (YQOfflineManager::manager().addObject(record, record->offline_key.value_or(""))) {
    YQTool::showCompleteMessage("已加入离线列表！", nullptr);
  }
}

void YQMusicPlayerViewController::musicPlayerMusicListView(
    YQMusicPlayerMusicListView& list, const std::shared_ptr<YQPlayerModel>& music) {
  if (!music) return;
  // A locked choice closes the list first and then shows the message with false, so cancelling
  // returns to this screen instead of leaving it.
  if (music->invisible) {
    list.dismiss();
    showBuyMessageForAllInVisible(false);
    return;
  }
  for (std::size_t i = 0; i < playerItems_.size(); ++i) {
    // Compared by value, so an equal copy from the list view is found as well. Of equal items the
    // first one wins.
    if (playerItems_[i] && *playerItems_[i] == *music) {
      failedInRow_ = 0;
      currentIndex_ = static_cast<long>(i);
      playMusic(playerItems_[i]);
      return;
    }
  }
  // The chosen item is no longer in the list, so playing begins again from the top.
  start();
}

// ---- The player's reports

void YQMusicPlayerViewController::jarvisAudioPlayerDidStartLoad(DUDurodiAudioPlayer&) {
  platform::NetworkActivity::setIndicatorVisible(true);
}

void YQMusicPlayerViewController::jarvisAudioPlayerDidEndLoad(DUDurodiAudioPlayer&) {
  platform::NetworkActivity::setIndicatorVisible(false);
}

void YQMusicPlayerViewController::jarvisAudioPlayerDidStateChange(DUDurodiAudioPlayer& audio,
                                                                  long state) {
  switch (state) {
    // Both states set the length and put the slider back to 0. Only ready ends a run of failures,
    // as it shows that an item could be loaded, and only playing sets the flag.
    case DUDurodiAudioPlayer::kStateReady:
    case DUDurodiAudioPlayer::kStatePlaying: {
      if (state == DUDurodiAudioPlayer::kStateReady) failedInRow_ = 0;
      if (auto length = audio.durationFormatString())
        controlView()->durationLabel()->setText(*length);
      const auto& slider = controlView()->dateSlider();
      // The slider counts in seconds, so positions go into it and its value goes to seekToTime
      // without conversion.
      slider->setMaximumValue(audio.duration());
      slider->setMinimumValue(0);
      slider->setValue(0);
      if (state == DUDurodiAudioPlayer::kStatePlaying) playing = true;
      break;
    }
    case DUDurodiAudioPlayer::kStateResumed:
      playing = true;
      break;
    case DUDurodiAudioPlayer::kStatePaused: {
      playing = false;
      const double at = audio.currentTime();
      const auto item = currentItem();
      // Tells the delegate how far the item was heard. Capturing `this` is fine here because
      // tellDelegate runs the message before it returns.
      tellDelegate([this, item, at](YQMusicPlayerViewControllerDelegate& d) {
        d.musicPlayerViewController(*this, item, at);
      });
      break;
    }
    case DUDurodiAudioPlayer::kStateEnded:
      itemDidEnd();
      break;
    case DUDurodiAudioPlayer::kStateFailed:
      itemDidFail();
      break;
    default:
      break;
  }
}

void YQMusicPlayerViewController::jarvisAudioPlayerCurrentTime(DUDurodiAudioPlayer&,
                                                               double seconds) {
  controlView()->dateSlider()->setValue(seconds);
  controlView()->dateLabel()->setText(DUDurodiAudioPlayer::formatStringFromSeconds(seconds));
  scrollLrcWithCurrentTime(seconds);
}

void YQMusicPlayerViewController::scrollLrcWithCurrentTime(double seconds) {
  // Takes the first line for which the position less the line's time is under kLrcLead, which
  // relies on lines in ascending order. With lines at 0, 10 and 20 and a position of 12, the
  // differences are 12, 2 and -8. When no line qualifies, the view stays where it is.
  for (std::size_t i = 0; i < lrcSource_.size(); ++i) {
    const double time = lrcSource_[i]->seconds();
    if (seconds - time < kLrcLead) {
      if (YQGlobalConfig::isEnableDebug()) {
        char line[96];
        std::snprintf(line, sizeof line, "scroll time=%f index=%zu", time, i);
        platform::Log::debug(line);
      }
      lrcView()->scrollToIndex(static_cast<long>(i));
      return;
    }
  }
}

void YQMusicPlayerViewController::itemDidFail() {
  // One message for a run of failures; once every playable item has failed in a row the screen
  // stops instead of asking for the same files again and again.
  if (failedInRow_++ == 0) YQTool::showMessage("资源播放失败");
  const auto visible = std::count_if(playerItems_.begin(), playerItems_.end(),
                                     [](const auto& item) { return item && !item->invisible; });
  // With three playable items the first and second failures move on, and the third stops. A single
  // playable item stops at its first failure.
  if (failedInRow_ < visible) {
    playNext();
    return;
  }
  playing = false;
  // Not from inside the player's own report.
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  platform::MainQueue::shared().async([weak] {
    auto screen = lockScreen(weak);
    // Looks again when the block runs: a zero count means that an item was loaded or the user
    // chose anew in between, and that player must not be cancelled.
    if (!screen || !screen->player_ || screen->failedInRow_ == 0) return;
    screen->player_->cancelPlay();
    screen->player_.reset();
  });
}

void YQMusicPlayerViewController::itemDidEnd() {
  const auto item = currentItem();
  // The full length is reported as the position reached, or 0 when there is no player any more.
  // The delegate hears of the end before anything else is decided.
  const double length = player_ ? player_->duration() : 0;
  tellDelegate([this, item, length](YQMusicPlayerViewControllerDelegate& d) {
    d.musicPlayerViewController(*this, item, length);
  });
  // Single-item looping comes before the course steps, so a repeated item never leads to the
  // dialog or the report.
  if (loopType.get() == 1) {
    if (player_) player_->play();
    return;
  }
  // In the background nobody can answer a dialog or see a report, so the list simply plays on.
  if (platform::Application::shared().state() != platform::ApplicationState::Background) {
    const long last = static_cast<long>(playerItems_.size()) - 1;
    // The next step is offered only for a list opened from the course page, after its last
    // position, and while the user has neither cancelled the dialog nor changed the loop mode.
    if (sourceFrom_ == kSourceCoursePage && nextAutoSwitchProgress_ != kNothingFollows &&
        shouldAutoTransform_ && currentIndex_ >= last) {
      showAutoSwitchDialog();
      return;
    }
    if (nextAutoSwitchProgress_ == kNothingFollows) {
      auto delegate = delegate_.lock();
      // The cast asks whether the delegate also implements the reporting interface; for a delegate
      // that is gone it yields null. The strong `delegate` keeps the page alive through the
      // closing below.
      if (auto* page = dynamic_cast<YQCoursePageReporting*>(delegate.get())) {
        if (page->judgeShouldDisPlayCourseReport()) {
          // Closing may drop the last outside reference to this screen; this one keeps the object
          // alive until the method is done. The report follows the closing, so it is not presented
          // over a screen on its way out.
          auto keep = self();
          close(true);
          page->disPlayCourseReport();
        } else {
          playNext();
        }
      }
      return;
    }
  }
  playNext();
}

void YQMusicPlayerViewController::showAutoSwitchDialog() {
  const auto& dialog = autoSwitchDialogView();
  dialog->setSwitchProgress(nextAutoSwitchProgress_);
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  // Cancelling also clears shouldAutoTransform_, so the list wraps round and its next end brings
  // no dialog.
  dialog->didCancel = [weak] {
    auto screen = lockScreen(weak);
    if (!screen) return;
    screen->shouldAutoTransform_ = false;
    screen->playNext();
  };
  dialog->didAutoSwitch = [weak] {
    auto screen = lockScreen(weak);
    if (!screen) return;
    // The screen leaves before the delegate is told to move on, so the next step does not open
    // above it. The local strong reference keeps the object valid for the call after closing.
    screen->close(true);
    screen->tellDelegate([&screen](YQMusicPlayerViewControllerDelegate& d) {
      d.musicPlayerViewControllerShouldAutoTransform(*screen);
    });
  };
  dialog->show();
}

// ---- Buying, closing, the lock screen

void YQMusicPlayerViewController::showBuyMessageForAllInVisible(bool all) {
  auto alert = platform::AlertController::make(
      "提示", "很抱歉，该资源需要你购买绘本《" + bookname_.value_or("") + "》才可使用");
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  alert->addAction(platform::AlertAction::make("取消", platform::AlertActionStyle::Cancel,
                                               [weak, all](platform::AlertAction&) {
                                                 auto screen = lockScreen(weak);
                                                 if (screen && all) screen->dismiss();
                                               }));
  alert->addAction(platform::AlertAction::make(
      "去daz购买", platform::AlertActionStyle::Default, [weak, all](platform::AlertAction&) {
        auto screen = lockScreen(weak);
        if (!screen) return;
        auto& maker = YQScreenMakers::webPage();
        auto nav = screen->navigationController();
        if (screen->buyUrl_ && maker && nav) {
          // Set before the push, because viewWillDisappear reads it to pause the player instead of
          // cancelling it.
          screen->backwardFlag_ = true;
          nav->pushViewController(maker(screen->buyUrl_, std::nullopt), true);
        } else if (all) {
          screen->dismiss();
        }
      }));
  present(alert, true);
}

void YQMusicPlayerViewController::dismiss() { close(true); }

void YQMusicPlayerViewController::close(bool animated) {
  // Set first, so that a late reloadPlayItems or an unchanged list finds the screen closed and
  // starts no new player.
  closed_ = true;
  if (player_) {
    player_->cancelPlay();
    player_.reset();
  }
  removeLockScreen();
  auto nav = navigationController();
  // A presented screen sits in a navigation controller of its own, which is dismissed whole; a
  // pushed one is popped from the shared stack.
  if (isPresented_ && nav) {
    nav->dismiss(animated);
  } else if (nav) {
    nav->popViewController(animated);
  }
}

// Shuts down in the same order as close, then leaves without animation. Something presented over
// this screen is considered first, before the screen's own way out.
void YQMusicPlayerViewController::closeAtOnce() {
  closed_ = true;
  if (player_) {
    player_->cancelPlay();
    player_.reset();
  }
  removeLockScreen();
  if (presentedViewController()) {
    // Qualified because this class's own dismiss(), which takes no argument, hides the base's
    // version.
    ViewController::dismiss(false);
  } else if (isPresented_ && navigationController()) {
    navigationController()->dismiss(false);
  } else if (auto nav = navigationController()) {
    nav->popViewController(false);
  }
}

void YQMusicPlayerViewController::enterBackground() {
  // Ends the cover's movement while nobody sees it; the handler for becoming active starts it
  // again if the player is still playing.
  coverView()->endAnimate();
  std::shared_ptr<YQPlayerModel> item;
  {
    // The lock covers just the copy of the pointer; the item then stays alive by itself, even if
    // the list is exchanged.
    std::lock_guard guard(lock_);
    item = currentItem();
  }
  if (!item) return;
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  platform::NowPlayingInfo info;
  info.title = item->title && !item->title->empty() ? *item->title : "英语启蒙";
  if (auto artwork = coverView()->imageView()->image()) info.artwork = artwork;
  // Without a player the entry still appears, with a length and a position of 0.
  info.playbackDuration = player_ ? player_->duration() : 0;
  info.elapsedPlaybackTime = player_ ? player_->currentTime() : 0;
  // Holding the screen weakly: the handlers go when the screen closes.
  lockScreenControls_.show(
      info,
      [weak] {
        auto screen = lockScreen(weak);
        if (!screen || !screen->player_) return platform::RemoteCommand::Status::CommandFailed;
        screen->player_->play();
        return platform::RemoteCommand::Status::Success;
      },
      [weak] {
        auto screen = lockScreen(weak);
        if (!screen || !screen->player_) return platform::RemoteCommand::Status::CommandFailed;
        screen->player_->pause();
        return platform::RemoteCommand::Status::Success;
      });
}

void YQMusicPlayerViewController::removeLockScreen() { lockScreenControls_.remove(); }

void YQMusicPlayerViewController::tellDelegate(
    const std::function<void(YQMusicPlayerViewControllerDelegate&)>& message) {
  // Holds the delegate strongly during the message and drops the message if it is gone. The
  // message runs before this returns, so callers may capture locals by reference.
  if (auto delegate = delegate_.lock()) message(*delegate);
}
