#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/YQContentVideoSources.h"
#include "foundation/YQPagedLoading.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "records/YQContentModel.h"
#include "widgets/FCKPhotoViewDelegate.h"

class LTIJKMediaPlayerView;
class YQContentApi;
class YQFollowApi;
class YQReaderClubArticleCell;
class YQReaderClubAudioCell;
class YQReaderClubBaseCell;
class YQReaderClubPictureCell;
class YQReaderClubTextCell;
class YQReaderClubVideoCell;
class YQTXYViewModel;
class YQWriteRecordNavView;
namespace platform {
class ImageView;
}

// The reading circle: the feed of members' posts in the service's order, paged with
// pull-to-refresh and load-more. Its first 20 posts are kept in the key/object database, so
// the next visit shows them at once and refreshes a second later. Rows report likes, follows,
// the author's homepage, comments, the "全文" toggle, picture taps (the photo viewer) and the
// video play icon (an inline player that grows from the cover to full screen). Members who are
// not columnists can compose a post from the navigation bar; while the feed is shown the
// upload queue shows its progress strip.
class YQReaderClubViewController : public platform::ViewController,
                                   public platform::TableViewDataSource,
                                   public platform::TableViewDelegate,
                                   public FCKPhotoViewDelegate {
 public:
  using Contents = std::vector<std::shared_ptr<YQContentModel>>;
  using Sources = YQContentVideoSources::List;
  // The table of the first page's cache; its key is this followed by the account's id.
  static constexpr const char* kCacheKey = "YQReaderClubViewController";
  static constexpr const char* kPageName = "readerClub.home";
  static constexpr const char* kNewContentNotification = "com.syw.addNewContentSuccessNotification";
  static constexpr const char* kAudioShouldDownNotification =
      "syw.com.DetailAudioContentAudioShouldDownNotification";
  static constexpr std::size_t kCachedCount = 20;
  static constexpr double kCachedRefreshDelay = 1;
  static constexpr const char* kServiceBusyMessage = "额，服务器在忙~~";
  static constexpr const char* kFollowFailedMessage = "拒绝关注_~_";
  static constexpr const char* kUnfollowFailedMessage = "拒绝取消关注_~_";
  static constexpr const char* kFollowedMessage = "关注成功";
  static constexpr const char* kUnfollowedMessage = "已取消关注";
  static constexpr const char* kLookupFailedMessage = "获取播放信息失败";

  YQReaderClubViewController();
  ~YQReaderClubViewController() override;
  std::string className() const override { return "YQReaderClubViewController"; }

  const Contents& contents() const { return contents_; }
  const std::optional<std::string>& currentIndex() const { return pages_.cursor(); }
  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<platform::RefreshControl>& refreshControl() const { return refresh_; }
  const std::shared_ptr<platform::LoadMoreFooter>& loadMoreFooter() const { return footer_; }
  const std::shared_ptr<platform::BarButtonItem>& writeItem();
  const std::shared_ptr<YQWriteRecordNavView>& writeRecordView() const { return writeRecordView_; }
  const std::vector<FCKPhotoPtr>& fckPhotos() const { return fckPhotos_; }
  const std::vector<FCKPhotoPtr>& fckThumbPhotos() const { return fckThumbPhotos_; }
  const std::shared_ptr<LTIJKMediaPlayerView>& playerView() const { return playerView_; }
  const std::map<std::string, Sources>& source() const { return source_; }
  const std::shared_ptr<YQTXYViewModel>& txyViewModel() const { return txyViewModel_; }
  // The cloud-video lookups: those of `txyViewModel` unless replaced before the view loads.
  void setLookups(YQContentVideoSources::Lookups lookups) { lookups_ = std::move(lookups); }
  // Cache writes handed to the background pool and not yet done.
  int pendingCacheWrites() const { return pendingCacheWrites_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Feed.
  void refreshContents();
  void loadContents();
  void syncDataToLocal();
  void fecthDataWithLocal();
  // Row actions.
  void likeContent(const std::shared_ptr<YQContentModel>& content,
                   const platform::IndexPath& indexPath);
  void dislikeContent(const std::shared_ptr<YQContentModel>& content,
                      const platform::IndexPath& indexPath);
  void followWithModel(const std::shared_ptr<YQContentModel>& content,
                       const platform::IndexPath& indexPath);
  void unfollowWithModel(const std::shared_ptr<YQContentModel>& content,
                         const platform::IndexPath& indexPath);
  void reloadDataWithUserId(const std::optional<std::string>& userId, double friendStatus);
  void reloadModel(const std::shared_ptr<YQContentModel>& content,
                   const platform::IndexPath& indexPath);
  void writeAction();
  void pushUserHomePage(const std::optional<std::string>& userId);
  void commentWithModel(const std::shared_ptr<YQContentModel>& content);
  // Photo viewer.
  void showPhotoBrowser(const std::vector<std::shared_ptr<platform::ImageView>>& views, long index,
                        const std::shared_ptr<YQContentModel>& content);
  void showPhotoBrowserAtIndex(long index);
  long numberPhotosForPhotoView(FCKPhotoView&) override;
  FCKPhotoPtr photoForIndex(FCKPhotoView&, long index) override;
  FCKPhotoPtr thumbPhotoForIndex(FCKPhotoView&, long index) override;
  // Inline video.
  void showVideoWithFrame(const platform::Rect& frame,
                          const std::shared_ptr<YQContentModel>& content);
  void loadMVSVideo(const std::shared_ptr<YQContentModel>& content);
  void loadVodVideo(const std::shared_ptr<YQContentModel>& content);
  void playVideoWithSource(const Sources& list);
  // The sources a record's own addresses give: "f10", "f20", "f30", else a lone ".mp4" "f0".
  static Sources ownSources(const nlohmann::json& videoPlayURL);

  // Table.
  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView&,
                                                   const platform::IndexPath&) override;
  void didSelectRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override;

 private:
  std::shared_ptr<YQReaderClubViewController> self();
  std::shared_ptr<platform::ViewController> detailScreen(const YQContentModel& content);
  void setActions(YQReaderClubBaseCell& cell, const std::shared_ptr<YQContentModel>& content,
                  const platform::IndexPath& indexPath);
  void answerPage(const YQPagedLoading::Request& request, const Contents& list,
                  const std::string& next);
  void changeLike(const std::shared_ptr<YQContentModel>& content,
                  const platform::IndexPath& indexPath, bool like);
  void changeFollow(const std::shared_ptr<YQContentModel>& content, bool follow);
  // Lookup answers act only on the player that was opened for their record while it is shown.
  bool isShownPlayer(const std::weak_ptr<LTIJKMediaPlayerView>& asked) const;
  void lookupFailed(const std::weak_ptr<LTIJKMediaPlayerView>& asked);
  void lookupAnswered(const std::string& contentId,
                      const std::weak_ptr<LTIJKMediaPlayerView>& asked, Sources list);
  void storeAndPlay(const std::string& contentId, Sources list);
  void reloadRow(const platform::IndexPath& indexPath);
  void setupNotification();
  void postAudioShouldDown();

  Contents contents_;
  // Nothing before the first refresh, which a cached feed puts off by a second; past the last
  // page the feed asks the end marker again.
  YQPagedLoading pages_{{.startsAtFirstPage = false, .endMarker = std::nullopt}};
  std::shared_ptr<YQContentApi> contentApi_;
  std::shared_ptr<YQFollowApi> followApi_;
  // Follow requests under way, each kept until it has answered.
  std::vector<std::shared_ptr<YQFollowApi>> followCalls_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::RefreshControl> refresh_;
  std::shared_ptr<platform::LoadMoreFooter> footer_;
  std::shared_ptr<platform::BarButtonItem> writeItem_;
  std::shared_ptr<YQWriteRecordNavView> writeRecordView_;
  std::vector<FCKPhotoPtr> fckPhotos_;
  std::vector<FCKPhotoPtr> fckThumbPhotos_;
  std::shared_ptr<LTIJKMediaPlayerView> playerView_;
  std::map<std::string, Sources> source_;
  std::shared_ptr<YQTXYViewModel> txyViewModel_;
  YQContentVideoSources::Lookups lookups_;
  int pendingCacheWrites_ = 0;
  // The cache's key for the account this feed was made for (none signed in: no cache).
  std::optional<std::string> cacheKey_;
};
