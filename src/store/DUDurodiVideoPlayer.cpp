/*
 * Plays one entry of a source list in a view that can fade into a window. playSourceAtIndex drops
 * the old item, builds a new item and player and, with autoplay on, calls play; stop undoes all of
 * that and is shared by every change of source. The observable isPlaying and currentTime follow
 * these steps, while the delegate, held weakly, hears of begin, play, pause and end.
 */
#include "store/DUDurodiVideoPlayer.h"

#include "foundation/YQTool.h"
#include "platform/base/Text.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

std::shared_ptr<DUDurodiVideoPlayer> DUDurodiVideoPlayer::initWithFrame(
    const platform::Rect& frame) {
  // The callbacks below rely on weak_from_this, which is empty unless a shared pointer owns the
  // player.
  return std::make_shared<DUDurodiVideoPlayer>(frame);
}

DUDurodiVideoPlayer::DUDurodiVideoPlayer(const platform::Rect& frame)
    : view_(std::make_shared<platform::View>(frame)) {
  view_->setBackgroundColor(platform::Color::black());
}

DUDurodiVideoPlayer::~DUDurodiVideoPlayer() {
  if (player_) player_->pause();
}

void DUDurodiVideoPlayer::setSources(const std::vector<DUDurodiVideoModel>& sources) {
  // Setting an equal list again leaves the current playback untouched.
  if (sources == sources_) return;
  sources_ = sources;
  stop();
}

void DUDurodiVideoPlayer::stop() {
  if (player_) player_->pause();
  player_.reset();
  item_.reset();
  // Clearing this makes the next play report a beginning, so a change of source counts as a first
  // play too.
  begun_ = false;
  currentIndex_.reset();
  if (isPlaying) isPlaying = false;
  currentTime = 0.0;
}

void DUDurodiVideoPlayer::play() {
  if (!player_) return;
  player_->play();
  isPlaying = true;
  auto delegate = delegate_.lock();
  if (!begun_) {
    begun_ = true;
    if (delegate) delegate->videoPlayerDidBeginPlay(*this);
  } else if (delegate) {
    delegate->videoPlayerPlayingState(*this, true);
  }
}

void DUDurodiVideoPlayer::pause() {
  if (!player_) return;
  player_->pause();
  isPlaying = false;
  if (auto delegate = delegate_.lock()) delegate->videoPlayerPlayingState(*this, false);
}

void DUDurodiVideoPlayer::cancelPlay() {
  // The pause must come first: it needs player_ to report to the delegate, and stop itself reports
  // nothing.
  pause();
  stop();
}

void DUDurodiVideoPlayer::fullScreenMode() { isFullScreenMode = !isFullScreenMode.get(); }

void DUDurodiVideoPlayer::itemDidReachEnd() {
  if (!player_) return;
  player_->pause();
  // The item and begun_ stay, so a play after the end is reported as a playing state, not as a new
  // beginning.
  isPlaying = false;
  currentTime = 0.0;
  if (auto delegate = delegate_.lock()) delegate->videoPlayerDidEndPlay(*this);
}

void DUDurodiVideoPlayer::setPlayingTime(double seconds) {
  if (player_) currentTime = seconds;
}

void DUDurodiVideoPlayer::showInWindow() {
  auto window = platform::Application::shared().keyWindow();
  if (!window) {
    auto windows = platform::Application::shared().windows();
    if (!windows.empty()) window = windows.front();
  }
  if (!window) return;
  window->addSubview(view_);
  view_->setAlpha(0);
  auto view = view_;
  platform::View::animate(kFadeDuration, [view] { view->setAlpha(1); });
  windowMode_ = true;
}

void DUDurodiVideoPlayer::playSourceAtIndex(std::size_t index) { playSourceAtIndex(index, 0); }

void DUDurodiVideoPlayer::playSourceAtIndex(std::size_t index, double seekTime) {
  if (sources_.empty()) return;
  // With three sources, index 5 plays source 0.
  if (index >= sources_.size()) index = 0;
  const auto& url = sources_[index].sourceURL;
  // A source without an address returns before stop, so whatever plays now goes on.
  if (!url) return;
  stop();
  item_ = platform::PlayerItem::withURL(*url);
  std::weak_ptr<DUDurodiVideoPlayer> weak = weak_from_this();
  // "https" also starts with "http"; every other address counts as a local file, and only those
  // lead to the damaged-file alert.
  const bool localFile = !platform::Text::startsWith(*url, "http");
  item_->status.observe(view_, [weak, localFile](const platform::PlayerItem::Status& now,
                                                 const platform::PlayerItem::Status&) {
    auto self = weak.lock();
    if (self && localFile && now == platform::PlayerItem::Status::Failed) {
      self->showDamagedFileAlert();
    }
  });
  player_ = platform::Player::withItem(item_);
  currentIndex_ = index;
  if (seekTime > 0) player_->seekTo(seekTime);
  currentTime = seekTime;
  if (autoPlaying_) play();
}

void DUDurodiVideoPlayer::showDamagedFileAlert() {
  auto root = YQTool::keyRootViewController();
  if (!root) return;
  auto alert = platform::AlertController::make("视频文件损坏", "是否立即重新下载视频？");
  alert->addAction(platform::AlertAction::make("取消", platform::AlertActionStyle::Cancel));
  std::weak_ptr<DUDurodiVideoPlayer> weak = weak_from_this();
  alert->addAction(platform::AlertAction::make(
      "确定", platform::AlertActionStyle::Default, [weak](platform::AlertAction&) {
        auto self = weak.lock();
        // The alert may be answered much later, when the player is gone or its list is empty.
        if (!self || !self->redownloadAction_ || self->sources_.empty()) return;
        if (self->sources_.front().sourceURL) {
          self->redownloadAction_(*self->sources_.front().sourceURL);
        }
      }));
  root->present(alert, true);
}

void DUDurodiVideoPlayer::dismiss() {
  if (!windowMode_) return;
  auto view = view_;
  std::weak_ptr<DUDurodiVideoPlayer> weak = weak_from_this();
  platform::View::animate(
      kFadeDuration, [view] { view->setAlpha(0); },
      [weak, view](bool) {
        // The player pauses and leaves window mode only once the fade is over. The view is
        // captured by itself, so it is removed even if the player has been destroyed meanwhile.
        if (auto self = weak.lock()) {
          if (self->player_) self->player_->pause();
          self->windowMode_ = false;
        }
        view->removeFromSuperview();
      });
}
