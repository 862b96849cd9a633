#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/JCInputBarView.h"
#include "content/JCInputBarViewDelegate.h"
#include "content/YQContentShareSetup.h"
#include "content/YQContentVideoSources.h"
#include "content/YQDetailPagedList.h"
#include "content/YQDetailTableModel.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "records/YQCommentModel.h"
#include "records/YQContentDetailModel.h"
#include "records/YQContentModel.h"

class YQCommentApi;
class YQCommentSender;
class YQContentActions;
class YQContentApi;
class YQDetailWebBody;
class YQShareAppView;
class YQShareContentView;
class YQTXYViewModel;

// What the two content detail screens share: the content's load, the table of title, body
// with its action and likes rows, related book and paged related articles, the paged comments
// with the bottom input bar that writes them, the actions on the content and its share sheets.
// Each screen adds its media (rows of its own, or a cover over the table) and its own rules
// through the hooks below.
class YQDetailScreen : public platform::ViewController,
                       public platform::TableViewDataSource,
                       public platform::TableViewDelegate,
                       public JCInputBarViewDelegate {
 public:
  static constexpr const char* kBusyMessage = "额，服务器在忙~~";
  static constexpr const char* kPostFailedMessage = "额，服务器忙~~";
  static constexpr const char* kNotBoughtCode = "UserNotBuy";
  static constexpr const char* kNotBoughtTitle = "你没有购买该篇内容对应的书籍";
  static constexpr const char* kCommentPlaceholder = "我来评论...";
  static constexpr double kCommentModeDelay = 0.5;

  ~YQDetailScreen() override;

  const std::string& contentId() const { return contentId_; }
  bool commentMode() const { return commentMode_; }
  // Opens the input bar once the first comment page has arrived.
  void setCommentMode(bool commentMode) { commentMode_ = commentMode; }

  const std::shared_ptr<YQContentDetailModel>& detailModel() const { return detailModel_; }
  std::vector<std::string> sections() const { return tableModel().sections(); }
  const std::vector<std::shared_ptr<YQContentModel>>& relateArticles() const {
    return articles_.items;
  }
  const std::optional<std::string>& relatedArticlesIndex() const {
    return articles_.pages.cursor();
  }
  const std::vector<std::shared_ptr<YQCommentModel>>& comments() const { return comments_.items; }
  const std::optional<std::string>& currentIndex() const { return comments_.pages.cursor(); }
  const std::shared_ptr<YQCommentModel>& currentComment() const { return currentComment_; }

  // Views and helpers, made on first read.
  const std::shared_ptr<platform::TableView>& tableView();
  const std::shared_ptr<platform::BarButtonItem>& moreItem();
  const std::shared_ptr<JCInputBarView>& inputBarView();
  const platform::WebViewPtr& wkWebView();
  double contentWebViewHeight() const;
  const std::shared_ptr<platform::RefreshControl>& refreshControl() const { return refresh_; }
  const std::shared_ptr<platform::LoadMoreFooter>& loadMoreFooter() const { return footer_; }
  const std::shared_ptr<YQContentApi>& contentApi() const { return contentApi_; }
  // The "more" sheet and the action row's app share sheet.
  const std::shared_ptr<YQShareContentView>& shareContentView();
  const std::shared_ptr<YQShareAppView>& shareView();

  // The cloud-video lookup object (a video screen's only) and the lookups it offers, unless
  // replaced before the view loads.
  const std::shared_ptr<YQTXYViewModel>& txyViewModel() const { return txyViewModel_; }
  void setLookups(YQContentVideoSources::Lookups lookups) { lookups_ = std::move(lookups); }

  // The load sequence (also the pull-to-refresh action) and its parts.
  void loadContents();
  void loadWebContent();
  void reloadWebContentCell();
  void loadRelateArticles();
  void refreshComments();
  void loadComments();
  void sendComment(const std::string& text);
  YQCommentSender& commentSender();
  // Puts a comment back into the closed bar (its text, and whom it answers), unless the user
  // typed another meanwhile.
  void offerAgain(const std::shared_ptr<YQCommentModel>& comment);
  void withdrawOffer(const YQCommentModel& stored);

  // Actions on the content.
  void likeAction();
  void favoriteAction();
  void updateVisibleState();
  void deleteContent();
  void shareContent();
  void moreAction();
  bool isContentOfflined() const;
  // The action row's and the "more" sheet's offline entry.
  virtual void offlineAction() = 0;
  virtual bool isContentCanOffline() const = 0;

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
  // The user emptied the bar: a comment offered in it is dealt with.
  void inputBarViewDidClearText(JCInputBarView& bar) override;

  // How the screens differ.
  struct Rules {
    // The class name under which the screen keeps its sizing rows.
    std::string screenClass;
    // The usage-statistics page, if any.
    std::optional<std::string> pageName;
    // Where the comment mode's scroll puts the write row.
    platform::ScrollPosition commentModeScroll = platform::ScrollPosition::Bottom;
    // The image the share sheets send.
    YQContentShareSetup::ImageRule shareImage = YQContentShareSetup::ImageRule::ShareImageOnly;
    // The visibility change switches the content service's progress overlay off.
    bool visibilityHidesProgress = true;
    // A new load of the web body keeps the height the page reported before.
    bool webBodyKeepsHeight = false;
  };

 protected:
  YQDetailScreen(std::string contentId, Rules rules);

  // The table, made once (style, frame) before the shared rows are registered.
  virtual std::shared_ptr<platform::TableView> makeTableView() = 0;
  // Rows of the screen's own (registered, configured and sized here).
  virtual void registerOwnRows(platform::TableView&) {}
  virtual std::string ownRowIdentifier(YQDetailRow) const { return "UITableViewCell"; }
  virtual void configureOwnRow(platform::TableViewCell&, YQDetailRow, const platform::IndexPath&) {}
  virtual double ownRowHeight(YQDetailRow, const platform::IndexPath&) { return 0; }
  // The row at a place (the shared table model unless a screen lays its sections out else).
  virtual YQDetailRow rowAt(const platform::IndexPath& path) const;
  // The web body's row is this much taller than the page.
  virtual double webRowMargins() const = 0;
  // A loaded content arrived (before the body and the lists are asked for).
  virtual void didLoadContent() {}
  // The screen goes: its media stop.
  virtual void stopMedia() {}

  YQDetailTableModel tableModel() const;
  // Pull-to-refresh and the comments' load-more footer on the table.
  void installRefreshAndFooter();
  // The cloud-video lookup object and, unless a test gave its own, its lookups.
  void makeCloudVideoLookups();
  void endEditing();
  void writeComment(const std::shared_ptr<YQCommentModel>& target);
  void openCommentInput();
  const std::shared_ptr<YQDetailWebBody>& webBody();
  YQContentActions& actions();
  std::weak_ptr<YQDetailScreen> weakScreen();

  std::string contentId_;
  bool commentMode_ = false;
  std::shared_ptr<YQContentDetailModel> detailModel_;
  YQDetailPagedList<YQContentModel> articles_;
  YQDetailPagedList<YQCommentModel> comments_;
  std::shared_ptr<YQCommentModel> currentComment_;
  // The comment offered again in the bar, until it is sent, cleared or replaced.
  std::shared_ptr<YQCommentModel> offered_;
  std::shared_ptr<YQTXYViewModel> txyViewModel_;
  YQContentVideoSources::Lookups lookups_;

 private:
  void styleNavigationBar(bool animated);
  void configure(platform::TableViewCell& cell, YQDetailRow row, const platform::IndexPath& path);
  std::string identifierOf(YQDetailRow row) const;
  void openRelatedArticle(const std::shared_ptr<YQContentModel>& article);

  Rules rules_;
  bool webReloadQueued_ = false;
  std::shared_ptr<YQContentApi> contentApi_;
  std::shared_ptr<YQCommentApi> commentApi_;
  std::shared_ptr<YQCommentSender> commentSender_;
  std::unique_ptr<YQContentActions> actions_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::BarButtonItem> moreItem_;
  std::shared_ptr<JCInputBarView> inputBarView_;
  std::shared_ptr<YQDetailWebBody> webBody_;
  std::shared_ptr<platform::RefreshControl> refresh_;
  std::shared_ptr<platform::LoadMoreFooter> footer_;
  std::shared_ptr<YQShareContentView> shareContentView_;
  std::shared_ptr<YQShareAppView> shareView_;
};
