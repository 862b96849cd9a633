#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/JCInputBarView.h"
#include "content/JCInputBarViewDelegate.h"
#include "content/YQContentVideoSources.h"
#include "content/YQDetailPagedList.h"
#include "content/YQDetailTableModel.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "records/YQCommentModel.h"
#include "records/YQContentDetailModel.h"
#include "records/YQContentModel.h"

class LTIJKMediaPlayerView;
class YQCommentApi;
class YQContentActions;
class YQContentApi;
class YQDetailVideoContentView;
class YQDetailWebBody;
class YQShareAppView;
class YQShareContentView;
class YQTXYViewModel;

// One published video: a fixed cover with a play icon over a table of title, body with its
// action and likes rows, related book and articles, and the comments. The video plays in a
// player view laid over the cover; its sources are looked up once and also give the offline
// copy.
class YQContentVideoDetailViewController : public platform::ViewController,
                                           public platform::TableViewDataSource,
                                           public platform::TableViewDelegate,
                                           public JCInputBarViewDelegate {
 public:
  using List = YQContentVideoSources::List;
  static constexpr const char* kScreenClass = "YQContentVideoDetailViewController";
  static constexpr const char* kPageName = "content.videoDetail";
  static constexpr const char* kNoOfflineSourceMessage = "暂无离线资源，请稍候再试";
  static constexpr const char* kLookupFailedMessage = "获取播放信息失败";
  static constexpr double kCommentModeDelay = 0.5;

  explicit YQContentVideoDetailViewController(std::string contentId);
  ~YQContentVideoDetailViewController() override;

  const std::string& contentId() const { return contentId_; }
  bool commentMode() const { return commentMode_; }
  void setCommentMode(bool commentMode) { commentMode_ = commentMode; }

  const std::shared_ptr<YQContentDetailModel>& detailModel() const { return detailModel_; }
  std::vector<std::string> sections() const { return tableModel().sections(); }
  const std::vector<std::shared_ptr<YQContentModel>>& relateArticles() const {
    return articles_.items;
  }
  const std::vector<std::shared_ptr<YQCommentModel>>& comments() const { return comments_.items; }
  const std::shared_ptr<YQCommentModel>& currentComment() const { return currentComment_; }
  // The sources of the last completed lookup, lowest level first; nothing before one.
  const std::optional<List>& source() const { return source_; }
  // The player view made last (kept after it closed itself; cleared by a failed lookup).
  const std::shared_ptr<LTIJKMediaPlayerView>& playerView() const { return playerView_; }
  const std::shared_ptr<YQTXYViewModel>& txyViewModel() const { return txyViewModel_; }
  // The cloud-video lookups: those of `txyViewModel` unless replaced.
  void setLookups(YQContentVideoSources::Lookups lookups) { lookups_ = std::move(lookups); }

  // Views, made on first read.
  const std::shared_ptr<platform::TableView>& tableView();
  const std::shared_ptr<YQDetailVideoContentView>& videoContentView();
  const std::shared_ptr<platform::BarButtonItem>& moreItem();
  const std::shared_ptr<JCInputBarView>& inputBarView();
  const platform::WebViewPtr& wkWebView();
  double contentWebViewHeight() const;
  const std::shared_ptr<platform::RefreshControl>& refreshControl() const { return refresh_; }
  const std::shared_ptr<YQShareContentView>& shareContentView();
  const std::shared_ptr<YQShareAppView>& shareView();

  void loadContents();
  void loadWebContent();
  void reloadWebContentCell();
  void loadRelateArticles();
  void refreshComments();
  void loadComments();
  void sendComment(const std::string& text);

  // Actions on the content.
  void likeAction();
  void favoriteAction();
  void updateVisibleState();
  void deleteContent();
  void shareContent();
  void moreAction();

  // The video.
  void showVideoWithFrame(const platform::Rect& frame);
  void playVideoWithSource(const List& list);
  void loadMVSVideo();
  void loadVodVideo();
  void canAddOffline();
  void addVideoOffline();
  bool isContentOfflined() const;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  int numberOfSectionsInTableView(platform::TableView&) override;
  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView&,
                                                   const platform::IndexPath&) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override;
  std::optional<double> heightForHeaderInSection(platform::TableView&, int section) override;
  std::optional<double> heightForFooterInSection(platform::TableView&, int section) override;
  platform::ViewPtr viewForHeaderInSection(platform::TableView&, int section) override;
  void didSelectRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override;
  void scrollViewDidScroll(platform::ScrollView&) override;

  void inputBarView(JCInputBarView& bar, const std::string& didSendText) override;

 private:
  std::weak_ptr<YQContentVideoDetailViewController> weakSelf();
  YQDetailTableModel tableModel() const;
  // The content section holds the body, the action row and the likes row.
  YQDetailRow rowAt(const platform::IndexPath& path) const;
  void configure(platform::TableViewCell& cell, YQDetailRow row, const platform::IndexPath& path);
  void setupTableView();
  void styleNavigationBar(bool animated);
  void endEditing();
  void writeComment(const std::shared_ptr<YQCommentModel>& target);
  void openCommentInput();
  const std::shared_ptr<YQDetailWebBody>& webBody();
  YQContentActions& actions();
  void lookUpSources();
  void storeSource(List list);
  void lookupFailed();

  std::string contentId_;
  bool commentMode_ = false;
  std::shared_ptr<YQContentDetailModel> detailModel_;
  YQDetailPagedList<YQContentModel> articles_;
  YQDetailPagedList<YQCommentModel> comments_;
  std::shared_ptr<YQCommentModel> currentComment_;
  bool webReloadQueued_ = false;

  std::optional<List> source_;
  // The offline request waiting for the next stored sources.
  bool offlineWaiting_ = false;
  std::shared_ptr<LTIJKMediaPlayerView> playerView_;
  std::shared_ptr<YQTXYViewModel> txyViewModel_;
  YQContentVideoSources::Lookups lookups_;

  std::shared_ptr<YQContentApi> contentApi_;
  std::shared_ptr<YQCommentApi> commentApi_;
  std::unique_ptr<YQContentActions> actions_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<YQDetailVideoContentView> videoContentView_;
  std::shared_ptr<platform::BarButtonItem> moreItem_;
  std::shared_ptr<JCInputBarView> inputBarView_;
  std::shared_ptr<YQDetailWebBody> webBody_;
  std::shared_ptr<platform::RefreshControl> refresh_;
  std::shared_ptr<platform::LoadMoreFooter> footer_;
  std::shared_ptr<YQShareContentView> shareContentView_;
  std::shared_ptr<YQShareAppView> shareView_;
};
