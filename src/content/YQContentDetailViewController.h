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
#include "content/YQDetailWebBody.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "records/YQCommentModel.h"
#include "records/YQContentDetailModel.h"
#include "records/YQContentModel.h"
#include "shell/widgets/FCKPhoto.h"
#include "shell/widgets/FCKPhotoViewDelegate.h"

class DUDurodiVideoPlayer;
class YQCommentApi;
class YQContentActions;
class YQContentApi;
class YQContentVideoPlayback;
class YQDetailImageContentCell;
class YQShareAppView;
class YQShareContentView;
class YQTXYViewModel;

// One published content (text record, pictures, article, audio; a video too when a caller
// opens it here): title, body with its handler and likes rows, related book and articles, and
// the comments, which the bottom input bar adds to.
class YQContentDetailViewController : public platform::ViewController,
                                      public platform::TableViewDataSource,
                                      public platform::TableViewDelegate,
                                      public JCInputBarViewDelegate,
                                      public FCKPhotoViewDelegate {
 public:
  static constexpr const char* kScreenClass = "YQContentDetailViewController";
  static constexpr const char* kBusyMessage = "额，服务器在忙~~";
  static constexpr const char* kPostFailedMessage = "额，服务器忙~~";
  static constexpr const char* kNotBoughtCode = "UserNotBuy";
  static constexpr const char* kNotBoughtTitle = "你没有购买该篇内容对应的书籍";
  static constexpr const char* kCommentPlaceholder = "我来评论...";
  static constexpr double kCommentModeDelay = 0.5;

  // The screen type (0 text record, 1 pictures, 2 article, 3 audio, 4 video) and the content.
  YQContentDetailViewController(int type, std::string contentId);
  ~YQContentDetailViewController() override;

  int type() const { return contentType_; }
  int contentType() const { return contentType_; }
  const std::string& contentId() const { return contentId_; }
  bool commentMode() const { return commentMode_; }
  // Opens the input bar once the first comment page has arrived.
  void setCommentMode(bool commentMode) { commentMode_ = commentMode; }
  // The usage-statistics page of a screen type, or none.
  static std::optional<std::string> pageName(int type);

  const std::shared_ptr<YQContentDetailModel>& detailModel() const { return detailModel_; }
  std::vector<std::string> sections() const { return tableModel().sections(); }
  const std::vector<std::shared_ptr<YQContentModel>>& relateArticles() const {
    return articles_.items;
  }
  const std::optional<std::string>& relatedArticlesIndex() const { return articles_.cursor; }
  const std::vector<std::shared_ptr<YQCommentModel>>& comments() const { return comments_.items; }
  const std::optional<std::string>& currentIndex() const { return comments_.cursor; }
  const std::shared_ptr<YQCommentModel>& currentComment() const { return currentComment_; }
  const std::vector<std::shared_ptr<FCKPhoto>>& fckPhotos() const { return fckPhotos_; }
  const std::vector<std::shared_ptr<FCKPhoto>>& fckThumbPhotos() const { return fckThumbPhotos_; }

  // Views, made on first read.
  const std::shared_ptr<platform::TableView>& tableView();
  const std::shared_ptr<platform::BarButtonItem>& moreItem();
  const std::shared_ptr<JCInputBarView>& inputBarView();
  const platform::WebViewPtr& wkWebView() { return webBody()->webView(); }
  double contentWebViewHeight() const { return webBody_ ? webBody_->height() : 0; }
  const std::shared_ptr<platform::RefreshControl>& refreshControl() const { return refresh_; }
  const std::shared_ptr<platform::LoadMoreFooter>& loadMoreFooter() const { return footer_; }
  const std::shared_ptr<YQContentApi>& contentApi() const { return contentApi_; }
  // The "more" sheet and the handler row's app share sheet, made on first use.
  const std::shared_ptr<YQShareContentView>& shareContentView();
  const std::shared_ptr<YQShareAppView>& shareView();

  // The video of a video record: the player of the last play request (none before one), the
  // cloud-video lookup object (screen type 4 only) and the sources known so far.
  std::shared_ptr<DUDurodiVideoPlayer> videoPlayer() const;
  const std::shared_ptr<YQTXYViewModel>& txyViewModel() const { return txyViewModel_; }
  YQContentVideoSources::List source() const;
  // The cloud-video lookups of screen type 4: those of `txyViewModel` unless replaced before
  // the view loads. Other screen types look nothing up.
  void setLookups(YQContentVideoSources::Lookups lookups) { lookups_ = std::move(lookups); }
  void showVideoWithFrame(const platform::Rect& frame);

  // The load sequence (also the pull-to-refresh action) and its parts.
  void loadContents();
  void loadWebContent();
  void reloadWebContentCell();
  void loadRelateArticles();
  void refreshComments();
  void loadComments();
  void sendComment(const std::string& text);
  void showPhotoBrowserAtIndex(long index);

  // Actions on the content.
  void moreAction();
  void likeAction();
  void favoriteAction();
  void updateVisibleState();
  void deleteContent();
  // Audio for screen type 3; else the video's "原始" or "高清" source, looked up when unknown.
  void offlineAction();
  void shareContent();
  bool isContentOfflined() const;
  bool isContentCanOffline() const { return contentType_ == 3 || contentType_ == 4; }

  // Life cycle.
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // Table.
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

  // Input bar.
  void inputBarView(JCInputBarView& bar, const std::string& didSendText) override;

  // Photo viewer.
  long numberPhotosForPhotoView(FCKPhotoView&) override;
  FCKPhotoPtr photoForIndex(FCKPhotoView&, long index) override;
  FCKPhotoPtr thumbPhotoForIndex(FCKPhotoView&, long index) override;

 private:
  std::weak_ptr<YQContentDetailViewController> weakSelf();
  YQDetailTableModel tableModel() const;
  void setupTableView();
  void styleNavigationBar(bool animated);
  void endEditing();
  void writeComment(const std::shared_ptr<YQCommentModel>& target);
  void openCommentInput();
  void picturesTapped(const std::vector<std::shared_ptr<platform::ImageView>>& views, long index);
  void configure(platform::TableViewCell& cell, YQDetailRow row, const platform::IndexPath& path);
  const std::shared_ptr<YQDetailWebBody>& webBody();
  YQContentActions& actions();
  YQContentVideoPlayback& playback();

  int contentType_;
  std::string contentId_;
  bool commentMode_ = false;
  std::shared_ptr<YQContentDetailModel> detailModel_;
  YQDetailPagedList<YQContentModel> articles_;
  YQDetailPagedList<YQCommentModel> comments_;
  std::shared_ptr<YQCommentModel> currentComment_;
  std::vector<std::shared_ptr<FCKPhoto>> fckPhotos_;
  std::vector<std::shared_ptr<FCKPhoto>> fckThumbPhotos_;
  bool webReloadQueued_ = false;

  std::shared_ptr<YQContentApi> contentApi_;
  std::shared_ptr<YQCommentApi> commentApi_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::BarButtonItem> moreItem_;
  std::shared_ptr<JCInputBarView> inputBarView_;
  std::shared_ptr<YQDetailWebBody> webBody_;
  std::shared_ptr<platform::RefreshControl> refresh_;
  std::shared_ptr<platform::LoadMoreFooter> footer_;
  std::unique_ptr<YQContentActions> actions_;
  std::shared_ptr<YQShareContentView> shareContentView_;
  std::shared_ptr<YQShareAppView> shareView_;
  std::shared_ptr<YQTXYViewModel> txyViewModel_;
  YQContentVideoSources::Lookups lookups_;
  std::unique_ptr<YQContentVideoPlayback> playback_;
};
