/*
 * Plays one downloaded audio file in a bar that slides over the window. The caller sets title and
 * address, then calls playInWindow(); once the bar is up, the file's asset is loaded in the
 * background, checked on the main queue and handed to `controls_`, which holds the player, the
 * slider and the length label. Callbacks hold the bar weakly and do nothing when it is gone. A
 * file whose loading failed leads to an alert that can ask the owner for a new download.
 */
#include "store/YQUserOfflineAudioPlayer.h"

#include <cmath>
#include <cstdio>

#include "foundation/YQTool.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Numbers.h"
#include "platform/media/MediaAsset.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using platform::Color;
using platform::Font;
using platform::MainQueue;

namespace {
constexpr const char* kPlayableKey = "playable";
const Color kTextColor = Color::rgba(0.2, 0.2, 0.2, 1);

// The cast is unchecked, so pass only weak pointers taken from a bar of this class. A bar that is
// gone gives null.
std::shared_ptr<YQUserOfflineAudioPlayer> weakLock(const std::weak_ptr<platform::View>& weak) {
  return std::static_pointer_cast<YQUserOfflineAudioPlayer>(weak.lock());
}
}  // namespace

// Two steps are needed because weak_from_this() is still empty inside the constructor.
// setAudioTitle() also relies on the label that setupSubviews() makes.
std::shared_ptr<YQUserOfflineAudioPlayer> YQUserOfflineAudioPlayer::make() {
  auto bar = std::make_shared<YQUserOfflineAudioPlayer>();
  bar->setupSubviews();
  bar->setupNotification();
  return bar;
}

YQUserOfflineAudioPlayer::YQUserOfflineAudioPlayer() : View(platform::Rect{}) {
  setBackgroundColor(Color::rgb(233, 238, 242));
}

YQUserOfflineAudioPlayer::~YQUserOfflineAudioPlayer() {
  // The observer was registered under this object's address, so it has to go before the address
  // can belong to something else.
  platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

void YQUserOfflineAudioPlayer::setupSubviews() {
  titleLabel_ = std::make_shared<platform::Label>("   ");
  titleLabel_->setFont(Font::system(15));
  titleLabel_->setTextColor(kTextColor);

  std::weak_ptr<platform::View> weak = weak_from_this();
  // `controls_` is a member and keeps this handler, so a strong pointer here would make the bar
  // own itself and never be freed.
  controls_.onTap([weak] {
    if (auto self = weakLock(weak)) self->playGesture();
  });
  dateLabel()->setTextColor(kTextColor);

  addSubview(titleLabel_);
  addSubview(playingView());
  addSubview(playSlider());
  addSubview(dateLabel());
  updateConstraints();
}

void YQUserOfflineAudioPlayer::updateConstraints() {
  // A call that comes before setupSubviews() has nothing to place yet.
  if (!titleLabel_) return;
  titleLabel_->updateConstraints([](platform::ConstraintMaker& make) {
    make.left().equalTo(60);
    make.right().equalTo(-60);
    make.centerY().equalTo(-15);
  });
  playingView()->updateConstraints([](platform::ConstraintMaker& make) {
    make.size().equalTo(platform::Size{25, 25});
    make.left().equalTo(20);
    make.centerY().equalTo(0);
  });
  playSlider()->updateConstraints([](platform::ConstraintMaker& make) {
    make.left().equalTo(60);
    make.right().equalTo(-60);
    make.centerY().equalTo(10);
  });
  auto slider = playSlider();
  dateLabel()->updateConstraints([slider](platform::ConstraintMaker& make) {
    make.right().equalTo(-15);
    make.centerY().equalTo(slider);
  });
}

void YQUserOfflineAudioPlayer::setupNotification() {
  std::weak_ptr<platform::View> weak = weak_from_this();
  platform::NotificationCenter::defaultCenter().addObserver(
      platform::PlayerItem::kDidPlayToEndNotification, static_cast<const void*>(this),
      [weak](const platform::Notification& note) {
        // The registration names no particular item, so the ended item's pointer is passed along
        // for `controls_` to go by.
        if (auto self = weakLock(weak)) self->controls_.itemDidReachEnd(note.objectPointer());
      });
}

void YQUserOfflineAudioPlayer::setLocalAudioURL(const std::optional<std::string>& url) {
  // Only stores the address. Loading starts in playInWindow(), so a file already playing goes on
  // until then.
  if (url == localAudioURL_) return;
  localAudioURL_ = url;
}

void YQUserOfflineAudioPlayer::setAudioTitle(const std::optional<std::string>& title) {
  if (title == audioTitle_) return;
  audioTitle_ = title;
  titleLabel_->setText(title.value_or(""));
  setNeedsLayout();
}

// ---- Showing and hiding

void YQUserOfflineAudioPlayer::playInWindow() {
  // A bar already on screen skips the slide and loads the current address at once, which is how
  // one file replaces another.
  if (isShowing_) {
    loadAudioAsset();
    return;
  }
  auto window = platform::Application::shared().keyWindow();
  // Without a key window the first window serves; with no window at all nothing is shown or
  // played.
  if (!window) {
    auto windows = platform::Application::shared().windows();
    if (!windows.empty()) window = windows.front();
  }
  if (!window) return;
  window->addSubview(shared_from_this());
  const auto screen = platform::Display::main().bounds();
  // Starts just below the visible area. On a screen 800 high the bar goes from y = 800 to y = 730,
  // its full height of 70 showing at the end.
  setFrame({0, screen.height(), screen.width(), kHeight});
  std::weak_ptr<platform::View> weak = weak_from_this();
  View::animate(
      kAnimationDuration,
      [this, screen] {
        setFrame({0, screen.height() - kHeight, screen.width(), kHeight});
      },
      [weak](bool) {
        auto self = weakLock(weak);
        if (!self) return;
        // Set only when the slide has ended, so isShowing() is still false while the bar moves up.
        // Loading waits for the same moment.
        self->isShowing_ = true;
        self->setNeedsUpdateConstraints();
        self->loadAudioAsset();
      });
}

void YQUserOfflineAudioPlayer::dismiss() {
  const auto screen = platform::Display::main().bounds();
  const auto current = frame();
  std::weak_ptr<platform::View> weak = weak_from_this();
  View::animate(
      kAnimationDuration,
      [this, current, screen] {
        setFrame({current.minX(), screen.height(), current.width(), current.height()});
      },
      [weak](bool) {
        auto self = weakLock(weak);
        if (!self) return;
        // Until the slide down ends the bar counts as showing and the sound goes on. There is no
        // player to pause if no file got as far as playing.
        self->isShowing_ = false;
        self->removeFromSuperview();
        if (auto player = self->avPlayer()) player->pause();
      });
}

// ---- Loading and playing

void YQUserOfflineAudioPlayer::loadAudioAsset() {
  if (!localAudioURL_) return;
  auto asset = platform::MediaAsset::withURL(*localAudioURL_);
  const std::vector<std::string> keys = {kPlayableKey};
  // The first load takes 1. If a second raises the counter to 2 before the first answers, that
  // answer still carries 1, fails the comparison and is dropped.
  const auto generation = ++loadGeneration_;
  std::weak_ptr<platform::View> weak = weak_from_this();
  asset->loadValuesAsynchronously(keys, [weak, asset, keys, generation] {
    // The answer is moved to the main queue before the counter is compared and any view or player
    // is touched. The bar is locked only there, so a waiting answer does not keep it alive.
    MainQueue::shared().async([weak, asset, keys, generation] {
      auto self = weakLock(weak);
      if (self && generation == self->loadGeneration_) self->prepareToPlayAsset(asset, keys);
    });
  });
}

void YQUserOfflineAudioPlayer::prepareToPlayAsset(
    const std::shared_ptr<platform::MediaAsset>& asset, const std::vector<std::string>& keys) {
  for (const auto& key : keys) {
    // A key that failed to load counts as a damaged file and offers a new download. An asset that
    // loaded but is not playable only gets a message, below.
    if (asset->statusOfValue(key) == platform::MediaAsset::KeyStatus::Failed) {
      showDamagedFileAlert();
      return;
    }
  }
  if (!asset->isPlayable()) {
    YQTool::showMessage("音频资源不可播放！");
    return;
  }
  prepareToPalyAsset(asset);
}

void YQUserOfflineAudioPlayer::prepareToPalyAsset(
    const std::shared_ptr<platform::MediaAsset>& asset) {
  YQAudioPlayControls::setupAudionSession();
  // Following the old item's progress ends before the new item takes its place, so the slider is
  // not driven by the file being replaced.
  controls_.stopFollowingProgress();
  auto item = platform::PlayerItem::withAsset(asset);
  controls_.setItem(item);
  std::weak_ptr<platform::View> weak = weak_from_this();
  // Observed before a player receives the item, so a status change caused by the player is not
  // missed. Each reported status other than ReadyToPlay is shown as a failure.
  item->status.observe(shared_from_this(), [weak](const platform::PlayerItem::Status& now,
                                                  const platform::PlayerItem::Status&) {
    auto self = weakLock(weak);
    if (!self) return;
    if (now == platform::PlayerItem::Status::ReadyToPlay) {
      self->initPlaySliderTimer();
    } else {
      YQTool::showMessage("获取音频资源失败！");
    }
  });
  controls_.setPlayer(platform::Player::withItem(item));
  // Playing is requested without waiting for ReadyToPlay; the slider and the length follow when
  // that status arrives.
  controls_.play();
}

void YQUserOfflineAudioPlayer::initPlaySliderTimer() {
  // A duration that is not a number means the length is not known, so neither the slider nor the
  // label is started.
  if (std::isnan(controls_.itemDuration())) return;
  layoutIfNeeded();
  // The whole length, not the time played.
  if (auto length = controls_.followProgress()) {
    dateLabel()->setText(formatStringFromSeconds(*length));
  }
}

void YQUserOfflineAudioPlayer::playGesture() {
  // Taps do nothing until a load has produced a player.
  if (!localAudioURL_ || !avPlayer()) return;
  controls_.toggle();
}

void YQUserOfflineAudioPlayer::showDamagedFileAlert() {
  auto root = YQTool::keyRootViewController();
  if (!root) return;
  auto alert = platform::AlertController::make("音频文件损坏", "是否立即重新下载音频？");
  std::weak_ptr<platform::View> weak = weak_from_this();
  alert->addAction(platform::AlertAction::make(
      "确定", platform::AlertActionStyle::Default, [weak](platform::AlertAction&) {
        auto self = weakLock(weak);
        if (!self) return;
        // Confirming closes the bar even when no action is set or the address is gone. Cancelling
        // leaves the bar where it is.
        if (self->redownloadAction_ && self->localAudioURL_) {
          self->redownloadAction_(*self->localAudioURL_);
        }
        self->dismiss();
      }));
  alert->addAction(platform::AlertAction::make("取消", platform::AlertActionStyle::Cancel));
  root->present(alert, true);
}

// Rounding up comes before the split, so 59.2 becomes 60 and gives "01:00", and 3599.5 gives
// "1:00:00". For 3725, 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5 give "1:02:05". Zero,
// negative values and NaN fail the `> 0` test and give "00:00".
std::string YQUserOfflineAudioPlayer::formatStringFromSeconds(double seconds) {
  const long long whole =
      seconds > 0 ? platform::Numbers::clampedWhole<long long>(std::ceil(seconds)) : 0;
  // Even the largest long long needs only 16 digits of hours and 6 more characters, which fits.
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                  whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%02lld:%02lld", whole / 60 % 60, whole % 60);
  }
  return text;
}
