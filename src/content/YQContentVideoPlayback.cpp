/*
 * Finds the sources of a content's video and plays them in one reused player over the window. A
 * play request uses the stored list at once; otherwise it registers a single waiting handler and
 * starts the lookup that fits the content. Every successful path ends in setSource, which stores
 * the list and releases the handler. Cloud answers hop to the main queue and check a lifetime
 * token there before they touch the object.
 */
#include "content/YQContentVideoPlayback.h"

#include "foundation/YQNetMonitor.h"
#include "foundation/YQTool.h"
#include "platform/base/MainQueue.h"
#include "player/DUDurodiVideoPlayer.h"
#include "player/YQTXYVideoPlayModel.h"
#include "records/YQContentDetailModel.h"

YQContentVideoPlayback::YQContentVideoPlayback(
    std::function<std::shared_ptr<YQContentDetailModel>()> content,
    YQContentVideoSources::Lookups lookups)
    : content_(std::move(content)), lookups_(std::move(lookups)) {}

YQContentVideoPlayback::~YQContentVideoPlayback() = default;

void YQContentVideoPlayback::setSource(List list) {
  source_ = std::move(list);
  // The first setting ends the wait, whatever it holds.
  auto handler = std::move(waiting_);
  // The slot is emptied before the handler runs, so a handler that starts another lookup can
  // register a new wait without losing it. The explicit null is needed since a moved-from function
  // has no defined content.
  waiting_ = nullptr;
  if (handler) handler(source_);
}

void YQContentVideoPlayback::loadSources() {
  // The record is asked for at each use rather than kept, so a reloaded content is picked up by
  // the next lookup.
  auto loaded = content_ ? content_() : nullptr;
  if (loaded && loaded->is_mvs == "1") {
    loadMVSVideo();
  } else {
    loadVodVideo();
  }
}

void YQContentVideoPlayback::loadMVSVideo() {
  auto loaded = content_ ? content_() : nullptr;
  if (!loaded) return;
  if (YQContentVideoSources::hasLowDefinition(loaded->video_play_url)) {
    setSource(
        YQContentVideoSources::sorted(YQContentVideoSources::fromPlayURLs(loaded->video_play_url)));
    return;
  }
  if (!lookups_.byPath) return;
  // The callbacks hold a plain this, and the weak token tells them whether it is still valid: it
  // expires when the object is destroyed.
  auto alive = token();
  lookups_.byPath(
      loaded->resource_path.value_or(""),
      [this, alive](std::shared_ptr<YQTXYVideoPlayModel> model) {
        // The answer may come on any thread; the list is stored on the main one.
        platform::MainQueue::shared().async([this, alive, model] {
          if (!alive.lock()) return;
          if (!model) {
            YQTool::showMessage(kLookupFailedMessage);
            return;
          }
          setSource(YQContentVideoSources::sorted(YQContentVideoSources::fromPlayModel(*model)));
        });
      });
}

void YQContentVideoPlayback::loadVodVideo() {
  auto loaded = content_ ? content_() : nullptr;
  if (!loaded || YQTool::isEmptyString(loaded->vid) || !lookups_.byFileId) return;
  auto alive = token();
  lookups_.byFileId(loaded->vid, [this, alive](nlohmann::json answer) {
    platform::MainQueue::shared().async([this, alive, answer = std::move(answer)] {
      if (!alive.lock()) return;
      auto list = YQContentVideoSources::fromPlaySet(answer);
      // A failure only shows the message. The stored list stays as it was, and a waiting handler
      // stays until the next list is set.
      if (!list) {
        YQTool::showMessage(kLookupFailedMessage);
        return;
      }
      setSource(YQContentVideoSources::sorted(std::move(*list)));
    });
  });
}

void YQContentVideoPlayback::lookUpSources(SourcesHandler handler) {
  // Set before the lookup, so that a list stored at once is seen too.
  waiting_ = std::move(handler);
  loadSources();
}

void YQContentVideoPlayback::showVideoWithFrame(const platform::Rect& frame) {
  if (!videoPlayer_) videoPlayer_ = DUDurodiVideoPlayer::initWithFrame(frame);
  if (!source_.empty()) {
    playVideoWithSource(source_);
    return;
  }
  auto alive = token();
  lookUpSources([this, alive](const List& list) {
    // An empty list still uses up the wait, so a further play request has to look up again.
    if (list.empty()) return;
    // The list is copied into the block: the reference points at source_, which another lookup may
    // replace before the block runs.
    platform::MainQueue::shared().async([this, alive, list] {
      if (alive.lock()) playVideoWithSource(list);
    });
  });
}

void YQContentVideoPlayback::playVideoWithSource(const List& list) {
  if (!videoPlayer_) return;
  auto loaded = content_ ? content_() : nullptr;
  videoPlayer_->setVideoTitle(loaded ? loaded->title : std::nullopt);
  videoPlayer_->setSources(list);
  // Comes before the empty check, so the player appears even when there is nothing to play.
  if (!videoPlayer_->isShowInWindowMode()) videoPlayer_->showInWindow();
  if (list.empty()) return;
  // The highest definition on Wi-Fi, the lowest otherwise.
  const long index =
      YQNetMonitor::manager().isReachableViaWiFi() ? static_cast<long>(list.size()) - 1 : 0;
  videoPlayer_->playSourceAtIndex(index);
}

void YQContentVideoPlayback::tableDidScroll(double contentOffsetY, double barsBottom) {
  if (!videoPlayer_ || !videoPlayer_->isShowInWindowMode()) return;
  auto frame = videoPlayer_->view()->frame();
  const double y = frame.origin.y;
  // With the bars ending at 64 and the player at 200, an offset of 201 moves it to 64. From then
  // on its top is no longer below the bars, so further scrolling starts no new animation, and
  // scrolling back does not lower it.
  if (contentOffsetY > y && y > barsBottom) {
    frame.origin.y = barsBottom;
    videoPlayer_->animateToFrame(frame);
  }
}

void YQContentVideoPlayback::dismiss() {
  if (videoPlayer_) videoPlayer_->dismiss();
}
