#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "content/YQContentVideoSources.h"
#include "platform/ui/Geometry.h"

class DUDurodiVideoPlayer;
class YQContentDetailModel;

// The video of the content detail screen: its sources, looked up once, and the shared video
// player floating over the key window at the video row, docking under the navigation bar as
// the table scrolls past it.
class YQContentVideoPlayback {
 public:
  using List = YQContentVideoSources::List;
  using SourcesHandler = std::function<void(const List&)>;
  static constexpr const char* kLookupFailedMessage = "获取播放信息失败";

  // Without lookups (screens that are not a video screen) nothing is looked up.
  YQContentVideoPlayback(std::function<std::shared_ptr<YQContentDetailModel>()> content,
                         YQContentVideoSources::Lookups lookups);
  ~YQContentVideoPlayback();

  const List& source() const { return source_; }
  const std::shared_ptr<DUDurodiVideoPlayer>& videoPlayer() const { return videoPlayer_; }

  // The play request of the video row, with the row's rectangle in the window.
  void showVideoWithFrame(const platform::Rect& frame);
  void playVideoWithSource(const List& list);
  // Runs the lookup of the content's kind.
  void loadSources();
  void loadMVSVideo();
  void loadVodVideo();
  // Waits for the next setting of the sources (also one the lookup makes at once), replacing
  // any earlier wait, then looks them up.
  void lookUpSources(SourcesHandler handler);
  // Every scroll of the table: the floating player moves up under the bars once it is passed.
  void tableDidScroll(double contentOffsetY, double barsBottom);
  // The screen is going: the player fades out and stops its download.
  void dismiss();

 private:
  void setSource(List list);
  std::weak_ptr<bool> token() const { return alive_; }

  std::function<std::shared_ptr<YQContentDetailModel>()> content_;
  YQContentVideoSources::Lookups lookups_;
  List source_;
  SourcesHandler waiting_;
  std::shared_ptr<DUDurodiVideoPlayer> videoPlayer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
