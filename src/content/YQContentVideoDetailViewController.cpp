#include "content/YQContentVideoDetailViewController.h"

#include <limits>

#include "content/YQContentActions.h"
#include "content/YQContentDetailViewController.h"
#include "content/YQContentShareSetup.h"
#include "content/YQDetailCommentCell.h"
#include "content/YQDetailContentCell.h"
#include "content/YQDetailHandlerCell.h"
#include "content/YQDetailInputCommentCell.h"
#include "content/YQDetailLikesCountCell.h"
#include "content/YQDetailRelatedArticleCell.h"
#include "content/YQDetailRelatedArticleMoreCell.h"
#include "content/YQDetailRelatedBookCell.h"
#include "content/YQDetailRowHeights.h"
#include "content/YQDetailRowKit.h"
#include "content/YQDetailSectionHeaderView.h"
#include "content/YQDetailTitleCell.h"
#include "content/YQDetailVideoContentView.h"
#include "content/YQDetailWebBody.h"
#include "content/YQDetailWebViewContentCell.h"
#include "content/YQShareAppView.h"
#include "content/YQShareContentView.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQScreenMakers.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/MainQueue.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGuide.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "player/LTIJKMediaPlayerView.h"
#include "player/YQTXYVideoPlayModel.h"
#include "player/YQTXYViewModel.h"
#include "service/YQCommentApi.h"
#include "service/YQContentApi.h"

namespace {
constexpr double kSmallest = std::numeric_limits<double>::min();
constexpr double kSectionHeaderHeight = 30;
constexpr double kHandlerHeight = 40;
constexpr double kRelatedHeight = 70;
constexpr double kMoreHeight = 44;
constexpr double kWriteHeight = 50;
constexpr double kWebRowMargins = 32;
constexpr const char* kBusyMessage = "额，服务器在忙~~";
constexpr const char* kPostFailedMessage = "额，服务器忙~~";
using Screen = YQContentVideoDetailViewController;

template <class Cell>
void registerRow(platform::TableView& table) {
  table.registerCellClass<Cell>(Cell::reuseIdentifier());
}

std::string identifierOf(YQDetailRow row) {
  switch (row) {
    case YQDetailRow::Title:
      return YQDetailTitleCell::reuseIdentifier();
    case YQDetailRow::WebBody:
      return YQDetailWebViewContentCell::reuseIdentifier();
    case YQDetailRow::TextBody:
      return YQDetailContentCell::reuseIdentifier();
    case YQDetailRow::Handler:
      return YQDetailHandlerCell::reuseIdentifier();
    case YQDetailRow::Likes:
      return YQDetailLikesCountCell::reuseIdentifier();
    case YQDetailRow::RelatedBook:
      return YQDetailRelatedBookCell::reuseIdentifier();
    case YQDetailRow::RelatedArticle:
      return YQDetailRelatedArticleCell::reuseIdentifier();
    case YQDetailRow::MoreArticles:
      return YQDetailRelatedArticleMoreCell::reuseIdentifier();
    case YQDetailRow::WriteComment:
      return YQDetailInputCommentCell::reuseIdentifier();
    case YQDetailRow::Comment:
      return YQDetailCommentCell::reuseIdentifier();
    default:
      break;
  }
  return "UITableViewCell";
}
}  // namespace

YQContentVideoDetailViewController::YQContentVideoDetailViewController(std::string contentId)
    : contentId_(std::move(contentId)) {}

YQContentVideoDetailViewController::~YQContentVideoDetailViewController() = default;

std::weak_ptr<YQContentVideoDetailViewController> YQContentVideoDetailViewController::weakSelf() {
  return std::static_pointer_cast<YQContentVideoDetailViewController>(shared_from_this());
}

YQDetailTableModel YQContentVideoDetailViewController::tableModel() const {
  YQDetailTableModel model;
  model.detail = detailModel_;
  model.articleCount = articles_.items.size();
  model.commentCount = comments_.items.size();
  return model;
}

YQDetailRow YQContentVideoDetailViewController::rowAt(const platform::IndexPath& path) const {
  const auto model = tableModel();
  if (model.sectionKey(path.section) != YQDetailTableModel::kContent) return model.rowAt(path);
  switch (path.row()) {
    case 0:
      return model.isHtml() ? YQDetailRow::WebBody : YQDetailRow::TextBody;
    case 1:
      return YQDetailRow::Handler;
    case 2:
      return YQDetailRow::Likes;
    default:
      return YQDetailRow::None;
  }
}

// ---- Views

const std::shared_ptr<platform::TableView>& YQContentVideoDetailViewController::tableView() {
  if (!tableView_) setupTableView();
  return tableView_;
}

void YQContentVideoDetailViewController::setupTableView() {
  tableView_ = std::make_shared<platform::TableView>(platform::Rect{0, 0, 0, 0},
                                                     platform::TableViewStyle::Plain);
  tableView_->setBackgroundColor(yq_backgroundColor());
  tableView_->setTableFooterView(std::make_shared<platform::View>());
  tableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
  auto& table = *tableView_;
  registerRow<YQDetailTitleCell>(table);
  registerRow<YQDetailWebViewContentCell>(table);
  registerRow<YQDetailContentCell>(table);
  registerRow<YQDetailHandlerCell>(table);
  registerRow<YQDetailLikesCountCell>(table);
  registerRow<YQDetailRelatedBookCell>(table);
  registerRow<YQDetailRelatedArticleCell>(table);
  registerRow<YQDetailRelatedArticleMoreCell>(table);
  registerRow<YQDetailInputCommentCell>(table);
  registerRow<YQDetailCommentCell>(table);
  table.registerCellClass<platform::TableViewCell>("UITableViewCell");
  auto self = std::static_pointer_cast<YQContentVideoDetailViewController>(shared_from_this());
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  tableView_->addSubview(inputBarView());
}

const std::shared_ptr<YQDetailVideoContentView>&
YQContentVideoDetailViewController::videoContentView() {
  if (!videoContentView_) videoContentView_ = std::make_shared<YQDetailVideoContentView>();
  return videoContentView_;
}

const std::shared_ptr<platform::BarButtonItem>& YQContentVideoDetailViewController::moreItem() {
  if (!moreItem_) {
    auto weak = weakSelf();
    moreItem_ = platform::BarButtonItem::withImage(platform::Image::named("navigation-bar-more"),
                                                   platform::BarButtonItemStyle::Plain,
                                                   [weak](platform::BarButtonItem&) {
                                                     if (auto self = weak.lock()) {
                                                       self->moreAction();
                                                     }
                                                   });
  }
  return moreItem_;
}

const std::shared_ptr<JCInputBarView>& YQContentVideoDetailViewController::inputBarView() {
  if (!inputBarView_) {
    inputBarView_ = JCInputBarView::make();
    inputBarView_->setDelegate(
        std::static_pointer_cast<YQContentVideoDetailViewController>(shared_from_this()));
  }
  return inputBarView_;
}

const std::shared_ptr<YQDetailWebBody>& YQContentVideoDetailViewController::webBody() {
  if (!webBody_) {
    auto weak = weakSelf();
    webBody_ = YQDetailWebBody::make({
        [weak]() -> platform::ViewPtr {
          auto self = weak.lock();
          return self ? self->view() : nullptr;
        },
        [weak] {
          auto self = weak.lock();
          auto nav = self ? self->navigationController() : nullptr;
          return (nav ? nav->navigationBar()->frame().height() : 0) - 80;
        },
        [weak] {
          if (auto self = weak.lock()) self->reloadWebContentCell();
        },
    });
  }
  return webBody_;
}

const platform::WebViewPtr& YQContentVideoDetailViewController::wkWebView() {
  return webBody()->webView();
}

double YQContentVideoDetailViewController::contentWebViewHeight() const {
  return webBody_ ? webBody_->height() : 0;
}

const std::shared_ptr<YQShareContentView>& YQContentVideoDetailViewController::shareContentView() {
  if (!shareContentView_)
    shareContentView_ = std::make_shared<YQShareContentView>(shared_from_this());
  return shareContentView_;
}

const std::shared_ptr<YQShareAppView>& YQContentVideoDetailViewController::shareView() {
  if (!shareView_) shareView_ = std::make_shared<YQShareAppView>(shared_from_this());
  return shareView_;
}

YQContentActions& YQContentVideoDetailViewController::actions() {
  if (!actions_) {
    if (!contentApi_) contentApi_ = std::make_shared<YQContentApi>();
    auto weak = weakSelf();
    YQContentActions::Host host;
    host.screen = weak;
    host.content = [weak] {
      auto self = weak.lock();
      return self ? self->detailModel_ : nullptr;
    };
    host.reloadContentSection = YQContentActions::contentSectionReload(tableView());
    host.contentApi = contentApi_;
    // The visibility call leaves the service object's overlay switch as the last call left it.
    host.visibilityHidesProgress = false;
    actions_ = std::make_unique<YQContentActions>(std::move(host));
  }
  return *actions_;
}

// ---- Life cycle

void YQContentVideoDetailViewController::viewDidLoad() {
  setTitle("详情");
  navigationItem()->setRightBarButtonItem(moreItem());
  view()->setBackgroundColor(yq_backgroundColor());
  auto cover = videoContentView();
  auto table = tableView();
  view()->addSubview(cover);
  view()->addSubview(table);
  auto weak = weakSelf();
  refresh_ = std::make_shared<platform::RefreshControl>();
  refresh_->addTarget(
      [weak](platform::Control&) {
        if (auto self = weak.lock()) self->loadContents();
      },
      platform::ControlEventValueChanged);
  table->addSubview(refresh_);
  auto top = topLayoutGuide();
  auto bottom = bottomLayoutGuide();
  const double coverHeight = YQDetailRowKit::screenWidth() * 9 / 16;
  cover->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(top->bottomAnchor());
    make.left().equalTo(0);
    make.right().equalTo(0);
    make.height().equalTo(coverHeight);
  });
  table->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(cover->bottomAnchor());
    make.left().equalTo(0);
    make.right().equalTo(0);
    make.bottom().equalTo(bottom->topAnchor());
  });
  txyViewModel_ = YQTXYViewModel::make();
  if (!lookups_.byPath && !lookups_.byFileId) {
    lookups_ = YQContentVideoSources::Lookups::of(txyViewModel_);
  }
  footer_ = platform::LoadMoreFooter::make([weak] {
    if (auto self = weak.lock()) self->loadComments();
  });
  table->addSubview(footer_);
  loadContents();
  cover->setPlayVideoAction([weak] {
    auto self = weak.lock();
    if (!self) return;
    // The player lies exactly over the cover, in the window's coordinates (the screen's view
    // may reach under the bars, so the cover's own place in the window is taken).
    const auto& cover = self->videoContentView_;
    self->showVideoWithFrame(cover->convertRectTo(cover->bounds(), nullptr));
  });
}

void YQContentVideoDetailViewController::styleNavigationBar(bool animated) {
  auto nav = navigationController();
  if (!nav) return;
  nav->setNavigationBarHidden(false, animated);
  const auto& bar = nav->navigationBar();
  bar->setBackgroundImage(nullptr);
  bar->setShadowImage(nullptr);
  bar->setBarTint(YQDetailRowKit::hex(0x333333));
  bar->setTranslucent(false);
}

void YQContentVideoDetailViewController::viewWillAppear(bool animated) {
  styleNavigationBar(animated);
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQContentVideoDetailViewController::viewDidAppear(bool animated) {
  styleNavigationBar(animated);
}

void YQContentVideoDetailViewController::viewWillDisappear(bool) {
  if (playerView_) playerView_->dismiss();
  platform::StatisticsClient::shared().endLogPageView(kPageName);
  if (inputBarView_) inputBarView_->dismiss();
}

void YQContentVideoDetailViewController::viewDidDisappear(bool) {
  if (webBody_) webBody_->pause();
}

// ---- Loading

void YQContentVideoDetailViewController::loadContents() {
  if (!contentApi_) contentApi_ = std::make_shared<YQContentApi>();
  contentApi_->setShowProgressView(true);
  auto weak = weakSelf();
  contentApi_->getDetailWithId(contentId_, [weak](std::shared_ptr<YQContentDetailModel> model,
                                                  std::optional<std::string> code) {
    auto self = weak.lock();
    if (!self) return;
    if (model && model->content_id) {
      self->detailModel_ = std::move(model);
      self->videoContentView()->setCoverUrl(self->detailModel_->cover_middle);
      if (self->detailModel_->is_html == "1") self->loadWebContent();
      self->loadRelateArticles();
      self->refreshComments();
      return;
    }
    if (self->refresh_) self->refresh_->endRefreshing();
    if (code == YQContentDetailViewController::kNotBoughtCode) {
      auto alert = platform::AlertController::make(YQContentDetailViewController::kNotBoughtTitle,
                                                   std::nullopt);
      alert->addAction(platform::AlertAction::make(
          "确定", platform::AlertActionStyle::Cancel, [weak](platform::AlertAction&) {
            auto screen = weak.lock();
            auto nav = screen ? screen->navigationController() : nullptr;
            if (nav) nav->popViewController(true);
          }));
      self->present(alert, true);
    } else {
      YQTool::showMessage(kBusyMessage);
    }
  });
}

void YQContentVideoDetailViewController::loadWebContent() {
  if (!detailModel_) return;
  webBody()->load(detailModel_->content);
}

void YQContentVideoDetailViewController::reloadWebContentCell() {
  if (webReloadQueued_) return;
  webReloadQueued_ = true;
  auto weak = weakSelf();
  platform::MainQueue::shared().async([weak] {
    auto self = weak.lock();
    if (!self) return;
    self->webReloadQueued_ = false;
    if (!self->detailModel_ || !self->tableView_) return;
    for (const auto& path : self->tableView_->indexPathsForVisibleRows()) {
      if (path.section == 1) {
        platform::View::performWithoutAnimation([&] { self->tableView_->reloadSections({1}); });
        return;
      }
    }
  });
}

void YQContentVideoDetailViewController::loadRelateArticles() {
  if (!detailModel_ || YQTool::isEmptyString(detailModel_->goods_id) ||
      YQTool::isEmptyString(detailModel_->goods_name) || articles_.isComplete()) {
    return;
  }
  if (!contentApi_) contentApi_ = std::make_shared<YQContentApi>();
  contentApi_->setShowProgressView(false);
  auto weak = weakSelf();
  contentApi_->getArticlesWithBookId(
      detailModel_->goods_id, detailModel_->content_id, articles_.cursor,
      [weak](std::vector<std::shared_ptr<YQContentModel>> page, std::string next) {
        auto self = weak.lock();
        if (!self) return;
        self->articles_.apply(std::move(page), std::move(next));
        self->tableView()->reloadData();
      });
}

void YQContentVideoDetailViewController::refreshComments() {
  if (!commentApi_) commentApi_ = std::make_shared<YQCommentApi>();
  comments_.restart();
  articles_.restart();
  if (footer_) {
    footer_->resetNoMoreData();
    footer_->setEnabled(true);
  }
  loadComments();
}

void YQContentVideoDetailViewController::loadComments() {
  if (comments_.isComplete()) {
    if (footer_) {
      footer_->endRefreshing();
      footer_->setEnabled(false);
    }
    return;
  }
  if (!commentApi_) commentApi_ = std::make_shared<YQCommentApi>();
  auto weak = weakSelf();
  commentApi_->getWithContentId(
      contentId_, comments_.requestCursor(),
      [weak](std::vector<std::shared_ptr<YQCommentModel>> page, std::string next) {
        auto self = weak.lock();
        if (!self) return;
        self->comments_.apply(std::move(page), std::move(next));
        self->tableView()->reloadData();
        if (self->commentMode_) {
          self->commentMode_ = false;
          platform::MainQueue::shared().after(kCommentModeDelay, [weak] {
            if (auto screen = weak.lock()) screen->openCommentInput();
          });
        }
        if (self->refresh_) self->refresh_->endRefreshing();
        if (self->footer_) self->footer_->endRefreshing();
      });
}

void YQContentVideoDetailViewController::openCommentInput() {
  auto& table = *tableView();
  const int last = table.numberOfSections() - 1;
  if (last >= 0) {
    // The write row at the top of the table.
    table.scrollToRowAtIndexPath(platform::IndexPath::forRow(0, last),
                                 platform::ScrollPosition::Top, true);
  }
  writeComment(nullptr);
}

// ---- Comments

void YQContentVideoDetailViewController::writeComment(
    const std::shared_ptr<YQCommentModel>& target) {
  currentComment_ = target;
  std::string placeholder = "我来评论...";
  if (target) placeholder = "回复" + target->user_name.value_or("") + "：";
  inputBarView()->inputToolbar()->textView()->setPlaceholder(placeholder);
  inputBarView()->show();
}

void YQContentVideoDetailViewController::inputBarView(JCInputBarView&,
                                                      const std::string& didSendText) {
  sendComment(didSendText);
}

void YQContentVideoDetailViewController::sendComment(const std::string& text) {
  if (YQTool::isEmptyString(text) || !detailModel_) return;
  auto comment = std::make_shared<YQCommentModel>();
  comment->user_id = YQGlobalConfig::userId();
  comment->content_id = detailModel_->content_id;
  comment->content = text;
  if (currentComment_ && currentComment_->user_id) {
    comment->to_comment_id = currentComment_->comment_id;
    comment->to_user_id = currentComment_->user_id;
  }
  if (!commentApi_) commentApi_ = std::make_shared<YQCommentApi>();
  // The screen stays until its comment is answered.
  auto self = std::static_pointer_cast<YQContentVideoDetailViewController>(shared_from_this());
  commentApi_->addWithModel(comment, [self](std::shared_ptr<YQCommentModel> posted) {
    if (!posted || !posted->comment_id) {
      YQTool::showMessage(kPostFailedMessage);
      return;
    }
    self->comments_.items.insert(self->comments_.items.begin(), std::move(posted));
    const int last = self->tableView()->numberOfSections() - 1;
    if (last >= 0 && self->tableModel().sectionKey(last) == YQDetailTableModel::kComment) {
      self->tableView()->reloadSections({last});
    } else {
      self->tableView()->reloadData();
    }
  });
}

void YQContentVideoDetailViewController::endEditing() {
  view()->endEditing(true);
  if (inputBarView_ && inputBarView_->isOpen()) inputBarView_->dismiss();
}

// ---- Actions

void YQContentVideoDetailViewController::likeAction() { actions().likeAction(); }

void YQContentVideoDetailViewController::favoriteAction() { actions().favoriteAction(); }

void YQContentVideoDetailViewController::updateVisibleState() { actions().updateVisibleState(); }

void YQContentVideoDetailViewController::deleteContent() { actions().deleteContent(); }

void YQContentVideoDetailViewController::shareContent() {
  if (!detailModel_) return;
  auto sheet = shareView();
  YQContentShareSetup::setShareFields(*sheet, *detailModel_,
                                      YQContentShareSetup::ImageRule::ShareImageOnly);
  sheet->show();
}

void YQContentVideoDetailViewController::moreAction() {
  if (!detailModel_) return;
  auto entries = YQContentShareSetup::entriesOf(weakSelf(), &Screen::canAddOffline);
  entries.isOfflined = isContentOfflined();
  entries.isCanOffline = true;
  auto sheet = shareContentView();
  YQContentShareSetup::setUpMoreSheet(
      *sheet, *detailModel_, YQContentShareSetup::ImageRule::ShareImageOnly, std::move(entries));
  sheet->show();
}

// ---- The video

void YQContentVideoDetailViewController::showVideoWithFrame(const platform::Rect& frame) {
  playerView_ = LTIJKMediaPlayerView::initWithFrame(frame);
  playerView_->setHideTopPanel(true);
  playerView_->setShouldAutoplay(true);
  playerView_->setVideoTitle(detailModel_ ? detailModel_->title : std::nullopt);
  playerView_->setPauseInBackground(true);
  if (auto window = platform::Application::shared().keyWindow()) window->addSubview(playerView_);
  if (source_ && !source_->empty()) {
    playVideoWithSource(*source_);
  } else {
    lookUpSources();
  }
}

void YQContentVideoDetailViewController::playVideoWithSource(const List& list) {
  if (list.empty() || !playerView_) return;
  playerView_->setSources(list);
  // The last entry, whatever the network.
  playerView_->playSourceAtIndex(static_cast<long>(list.size()) - 1);
}

void YQContentVideoDetailViewController::lookUpSources() {
  if (detailModel_ && detailModel_->is_mvs == "1") {
    loadMVSVideo();
  } else {
    loadVodVideo();
  }
}

void YQContentVideoDetailViewController::storeSource(List list) {
  source_ = YQContentVideoSources::sorted(std::move(list));
  if (!offlineWaiting_) return;
  offlineWaiting_ = false;
  if (source_->empty()) {
    YQTool::showMessage(kNoOfflineSourceMessage);
  } else {
    addVideoOffline();
  }
}

void YQContentVideoDetailViewController::lookupFailed() {
  YQTool::showMessage(kLookupFailedMessage);
  if (playerView_) playerView_->dismiss();
  playerView_.reset();
}

void YQContentVideoDetailViewController::loadMVSVideo() {
  if (!detailModel_) return;
  if (YQContentVideoSources::hasLowDefinition(detailModel_->video_play_url)) {
    auto list = YQContentVideoSources::fromPlayURLs(detailModel_->video_play_url);
    if (!list.empty()) storeSource(list);
    playVideoWithSource(list);
    return;
  }
  if (!lookups_.byPath) return;
  // The answer and the wait keep the screen until they have run.
  auto self = std::static_pointer_cast<YQContentVideoDetailViewController>(shared_from_this());
  lookups_.byPath(detailModel_->resource_path.value_or(""),
                  [self](std::shared_ptr<YQTXYVideoPlayModel> model) {
                    // The answer may come on any thread; everything after it runs on the main.
                    platform::MainQueue::shared().async([self, model] {
                      if (!model) {
                        self->lookupFailed();
                        return;
                      }
                      auto list = YQContentVideoSources::fromPlayModel(*model);
                      self->storeSource(list);
                      self->playVideoWithSource(list);
                    });
                  });
}

void YQContentVideoDetailViewController::loadVodVideo() {
  if (!detailModel_ || YQTool::isEmptyString(detailModel_->vid) || !lookups_.byFileId) return;
  auto self = std::static_pointer_cast<YQContentVideoDetailViewController>(shared_from_this());
  lookups_.byFileId(detailModel_->vid, [self](nlohmann::json answer) {
    platform::MainQueue::shared().async([self, answer = std::move(answer)] {
      auto list = YQContentVideoSources::fromPlaySet(answer);
      if (!list) {
        self->lookupFailed();
        return;
      }
      self->storeSource(*list);
      self->playVideoWithSource(*list);
    });
  });
}

void YQContentVideoDetailViewController::canAddOffline() {
  if (source_ && !source_->empty()) {
    addVideoOffline();
    return;
  }
  // Waits for the next stored list (a failed lookup leaves it waiting), then looks up.
  offlineWaiting_ = true;
  lookUpSources();
}

void YQContentVideoDetailViewController::addVideoOffline() {
  if (!source_) return;
  actions().addVideoOffline(*source_,
                            YQContentActions::OfflineSourceRule::OriginalHighOrAnyAddress);
}

bool YQContentVideoDetailViewController::isContentOfflined() const {
  return detailModel_ && YQContentActions::isContentOfflined(*detailModel_);
}

// ---- Table

int YQContentVideoDetailViewController::numberOfSectionsInTableView(platform::TableView&) {
  return static_cast<int>(tableModel().sections().size());
}

int YQContentVideoDetailViewController::numberOfRowsInSection(platform::TableView&, int section) {
  const auto model = tableModel();
  if (model.sectionKey(section) == YQDetailTableModel::kContent) return 3;
  return model.numberOfRows(section);
}

platform::TableViewCellPtr YQContentVideoDetailViewController::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& path) {
  const auto row = rowAt(path);
  auto cell = table.dequeueReusableCell(identifierOf(row), path);
  if (cell) configure(*cell, row, path);
  return cell;
}

void YQContentVideoDetailViewController::configure(platform::TableViewCell& cell, YQDetailRow row,
                                                   const platform::IndexPath& path) {
  auto weak = weakSelf();
  switch (row) {
    case YQDetailRow::Title:
      static_cast<YQDetailTitleCell&>(cell).updateWithModel(detailModel_);
      break;
    case YQDetailRow::WebBody:
      webBody()->place(cell);
      break;
    case YQDetailRow::TextBody:
      static_cast<YQDetailContentCell&>(cell).setContent(
          detailModel_->content ? detailModel_->content : std::optional<std::string>("   "));
      break;
    case YQDetailRow::Handler: {
      auto& handler = static_cast<YQDetailHandlerCell&>(cell);
      handler.setIsFavorited(detailModel_->collection_status == "1");
      handler.setIsOfflined(isContentOfflined());
      handler.setIsCanOffline(true);
      handler.setFavoriteAction([weak] {
        if (auto self = weak.lock()) self->favoriteAction();
      });
      handler.setOfflineAction([weak] {
        if (auto self = weak.lock()) self->canAddOffline();
      });
      handler.setShareAction([weak] {
        if (auto self = weak.lock()) self->shareContent();
      });
      break;
    }
    case YQDetailRow::Likes: {
      auto& likes = static_cast<YQDetailLikesCountCell&>(cell);
      likes.setDidLikeAction([weak] {
        if (auto self = weak.lock()) self->likeAction();
      });
      likes.updateWithModel(detailModel_);
      break;
    }
    case YQDetailRow::RelatedBook:
      static_cast<YQDetailRelatedBookCell&>(cell).updateWithModel(detailModel_);
      break;
    case YQDetailRow::RelatedArticle:
      static_cast<YQDetailRelatedArticleCell&>(cell).updateWithModel(
          articles_.items.at(static_cast<std::size_t>(path.row())));
      break;
    case YQDetailRow::MoreArticles: {
      auto& more = static_cast<YQDetailRelatedArticleMoreCell&>(cell);
      more.setLoading(false);
      more.setNoMore(articles_.isComplete());
      break;
    }
    case YQDetailRow::Comment:
      static_cast<YQDetailCommentCell&>(cell).updateWithModel(
          comments_.items.at(static_cast<std::size_t>(path.row() - 1)));
      break;
    default:
      break;
  }
}

std::optional<double> YQContentVideoDetailViewController::heightForRowAtIndexPath(
    platform::TableView&, const platform::IndexPath& path) {
  switch (rowAt(path)) {
    case YQDetailRow::Title:
      return YQDetailRowHeights::title(kScreenClass, detailModel_);
    case YQDetailRow::WebBody:
      return contentWebViewHeight() + kWebRowMargins;
    case YQDetailRow::TextBody:
      return YQDetailRowHeights::text(kScreenClass, detailModel_->content);
    case YQDetailRow::Handler:
      return kHandlerHeight;
    case YQDetailRow::Likes:
      return YQDetailRowHeights::likes(kScreenClass, detailModel_);
    case YQDetailRow::RelatedBook:
    case YQDetailRow::RelatedArticle:
      return kRelatedHeight;
    case YQDetailRow::MoreArticles:
      return kMoreHeight;
    case YQDetailRow::WriteComment:
      return kWriteHeight;
    case YQDetailRow::Comment:
      return YQDetailRowHeights::comment(
          kScreenClass, comments_.items.at(static_cast<std::size_t>(path.row() - 1)));
    default:
      break;
  }
  return 0.0;
}

std::optional<double> YQContentVideoDetailViewController::heightForHeaderInSection(
    platform::TableView&, int section) {
  const auto key = tableModel().sectionKey(section);
  if (key == YQDetailTableModel::kRelateBook || key == YQDetailTableModel::kRelateArticle) {
    return kSectionHeaderHeight;
  }
  return kSmallest;
}

std::optional<double> YQContentVideoDetailViewController::heightForFooterInSection(
    platform::TableView&, int) {
  return kSmallest;
}

platform::ViewPtr YQContentVideoDetailViewController::viewForHeaderInSection(platform::TableView&,
                                                                             int section) {
  const auto key = tableModel().sectionKey(section);
  const char* title = key == YQDetailTableModel::kRelateBook      ? "书本介绍"
                      : key == YQDetailTableModel::kRelateArticle ? "相关文章"
                                                                  : nullptr;
  if (!title) return nullptr;
  auto header = std::make_shared<YQDetailSectionHeaderView>(
      platform::Rect{0, 0, YQDetailRowKit::screenWidth(), kSectionHeaderHeight});
  header->setTitle(title);
  return header;
}

void YQContentVideoDetailViewController::didSelectRowAtIndexPath(platform::TableView& table,
                                                                 const platform::IndexPath& path) {
  table.deselectRowAtIndexPath(path, true);
  const auto row = rowAt(path);
  if (row != YQDetailRow::WriteComment) endEditing();
  switch (row) {
    case YQDetailRow::WriteComment:
      writeComment(nullptr);
      break;
    case YQDetailRow::Comment:
      writeComment(comments_.items.at(static_cast<std::size_t>(path.row() - 1)));
      break;
    case YQDetailRow::RelatedBook: {
      const auto address = YQDetailRowKit::address(detailModel_->bookUrl);
      if (!address || !YQScreenMakers::webPage()) break;
      auto page = YQScreenMakers::webPage()(address, detailModel_->goods_name);
      auto nav = navigationController();
      if (page && nav) nav->pushViewController(page, true);
      break;
    }
    case YQDetailRow::MoreArticles: {
      auto more = std::dynamic_pointer_cast<YQDetailRelatedArticleMoreCell>(
          table.cellForRowAtIndexPath(path));
      if (articles_.isComplete()) {
        if (more) {
          more->setLoading(false);
          more->setNoMore(true);
        }
        break;
      }
      if (more) more->setLoading(true);
      loadRelateArticles();
      break;
    }
    case YQDetailRow::RelatedArticle: {
      const auto& article = articles_.items.at(static_cast<std::size_t>(path.row()));
      platform::ViewControllerPtr next;
      if (article->contentType() == 4) {
        next =
            std::make_shared<YQContentVideoDetailViewController>(article->content_id.value_or(""));
      } else {
        next = std::make_shared<YQContentDetailViewController>(
            YQGlobalConfig::contentType(article->content_type), article->content_id.value_or(""));
      }
      if (auto nav = navigationController()) nav->pushViewController(next, true);
      break;
    }
    default:
      break;
  }
}

void YQContentVideoDetailViewController::scrollViewDidScroll(platform::ScrollView& scrollView) {
  if (webBody_) webBody_->tableDidScroll();
  // A finger's scroll closes the input; the screen's own scroll to the write row does not.
  if (scrollView.isDragging()) endEditing();
}
