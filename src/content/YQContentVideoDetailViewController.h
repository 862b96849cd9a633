#pragma once

#include <memory>
#include <optional>
#include <string>

#include "content/YQContentVideoSources.h"
#include "content/YQDetailScreen.h"

class LTIJKMediaPlayerView;
class YQDetailVideoContentView;

// One published video: a fixed cover with a play icon over a table of title, body with its
// action and likes rows, related book and articles, and the comments. The video plays in a
// player view laid over the cover; its sources are looked up once and also give the offline
// copy.
class YQContentVideoDetailViewController : public YQDetailScreen {
 public:
  using List = YQContentVideoSources::List;
  static constexpr const char* kScreenClass = "YQContentVideoDetailViewController";
  static constexpr const char* kPageName = "content.videoDetail";
  static constexpr const char* kNoOfflineSourceMessage = "暂无离线资源，请稍候再试";
  static constexpr const char* kLookupFailedMessage = "获取播放信息失败";

  explicit YQContentVideoDetailViewController(std::string contentId);
  ~YQContentVideoDetailViewController() override;

  // The sources of the last completed lookup, lowest level first; nothing before one.
  const std::optional<List>& source() const { return source_; }
  // The player view made last (kept after it closed itself; cleared by a failed lookup).
  const std::shared_ptr<LTIJKMediaPlayerView>& playerView() const { return playerView_; }
  const std::shared_ptr<YQDetailVideoContentView>& videoContentView();

  // The video.
  void showVideoWithFrame(const platform::Rect& frame);
  void playVideoWithSource(const List& list);
  void loadMVSVideo();
  void loadVodVideo();
  void canAddOffline();
  void addVideoOffline();
  void offlineAction() override { canAddOffline(); }
  bool isContentCanOffline() const override { return true; }

  void viewDidLoad() override;
  int numberOfRowsInSection(platform::TableView&, int section) override;

 protected:
  std::shared_ptr<platform::TableView> makeTableView() override;
  // The content section holds the body, the action row and the likes row.
  YQDetailRow rowAt(const platform::IndexPath& path) const override;
  double webRowMargins() const override { return 32; }
  void didLoadContent() override;
  void stopMedia() override;

 private:
  void lookUpSources();
  void storeSource(List list);
  void lookupFailed();

  std::optional<List> source_;
  // The offline request waiting for the next stored sources.
  bool offlineWaiting_ = false;
  std::shared_ptr<LTIJKMediaPlayerView> playerView_;
  std::shared_ptr<YQDetailVideoContentView> videoContentView_;
};
