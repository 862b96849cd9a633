#include "content/YQContentDetailViewController.h"

#include <limits>

#include "content/YQContentActions.h"
#include "content/YQContentShareSetup.h"
#include "content/YQContentVideoDetailViewController.h"
#include "content/YQContentVideoPlayback.h"
#include "content/YQDetailAudioContentCell.h"
#include "content/YQDetailCommentCell.h"
#include "content/YQDetailContentCell.h"
#include "content/YQDetailHandlerCell.h"
#include "content/YQDetailImageContentCell.h"
#include "content/YQDetailInputCommentCell.h"
#include "content/YQDetailLikesCountCell.h"
#include "content/YQDetailRelatedArticleCell.h"
#include "content/YQDetailRelatedArticleMoreCell.h"
#include "content/YQDetailRelatedBookCell.h"
#include "content/YQDetailRowHeights.h"
#include "content/YQDetailRowKit.h"
#include "content/YQDetailSectionHeaderView.h"
#include "content/YQDetailTitleCell.h"
#include "content/YQDetailVideoContentCell.h"
#include "content/YQDetailWebViewContentCell.h"
#include "content/YQShareAppView.h"
#include "content/YQShareContentView.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQScreenMakers.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "player/DUDurodiVideoPlayer.h"
#include "player/YQTXYViewModel.h"
#include "service/YQCommentApi.h"
#include "service/YQContentApi.h"
#include "shell/widgets/FCKPhotoView.h"

namespace {
constexpr double kSmallest = std::numeric_limits<double>::min();
constexpr double kSectionHeaderHeight = 30;
constexpr double kHandlerHeight = 40;
constexpr double kAudioHeight = 70;
constexpr double kRelatedHeight = 70;
constexpr double kMoreHeight = 44;
constexpr double kWriteHeight = 50;
using Screen = YQContentDetailViewController;

template <class Cell>
void registerRow(platform::TableView& table) {
  table.registerCellClass<Cell>(Cell::reuseIdentifier());
}

std::string identifierOf(YQDetailRow row) {
  switch (row) {
    case YQDetailRow::Title:
      return YQDetailTitleCell::reuseIdentifier();
    case YQDetailRow::Video:
      return YQDetailVideoContentCell::reuseIdentifier();
    case YQDetailRow::WebBody:
      return YQDetailWebViewContentCell::reuseIdentifier();
    case YQDetailRow::TextBody:
      return YQDetailContentCell::reuseIdentifier();
    case YQDetailRow::PictureBody:
      return YQDetailImageContentCell::reuseIdentifier();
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
    case YQDetailRow::Audio:
      return YQDetailAudioContentCell::reuseIdentifier();
    case YQDetailRow::None:
      break;
  }
  return "UITableViewCell";
}
}  // namespace

YQContentDetailViewController::YQContentDetailViewController(int type, std::string contentId)
    : contentType_(type), contentId_(std::move(contentId)) {}

YQContentDetailViewController::~YQContentDetailViewController() = default;

std::weak_ptr<YQContentDetailViewController> YQContentDetailViewController::weakSelf() {
  return std::static_pointer_cast<YQContentDetailViewController>(shared_from_this());
}

std::optional<std::string> YQContentDetailViewController::pageName(int type) {
  switch (type) {
    case 0:
      return "content.twitterDetail";
    case 1:
    case 2:
      return "content.articleDetail";
    case 3:
      return "content.audioDetail";
    default:
      return std::nullopt;
  }
}

YQDetailTableModel YQContentDetailViewController::tableModel() const {
  YQDetailTableModel model;
  model.detail = detailModel_;
  model.articleCount = articles_.items.size();
  model.commentCount = comments_.items.size();
  return model;
}

// ---- Views

const std::shared_ptr<platform::TableView>& YQContentDetailViewController::tableView() {
  if (!tableView_) setupTableView();
  return tableView_;
}

void YQContentDetailViewController::setupTableView() {
  tableView_ =
      std::make_shared<platform::TableView>(view()->frame(), platform::TableViewStyle::Grouped);
  tableView_->setBackgroundColor(yq_backgroundColor());
  tableView_->setTableFooterView(std::make_shared<platform::View>());
  tableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
  tableView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                  platform::AutoresizingFlexibleHeight);
  auto& table = *tableView_;
  registerRow<YQDetailTitleCell>(table);
  registerRow<YQDetailAudioContentCell>(table);
  registerRow<YQDetailVideoContentCell>(table);
  registerRow<YQDetailWebViewContentCell>(table);
  registerRow<YQDetailContentCell>(table);
  registerRow<YQDetailImageContentCell>(table);
  registerRow<YQDetailHandlerCell>(table);
  registerRow<YQDetailLikesCountCell>(table);
  registerRow<YQDetailRelatedBookCell>(table);
  registerRow<YQDetailRelatedArticleCell>(table);
  registerRow<YQDetailRelatedArticleMoreCell>(table);
  registerRow<YQDetailInputCommentCell>(table);
  registerRow<YQDetailCommentCell>(table);
  table.registerCellClass<platform::TableViewCell>("UITableViewCell");
  auto self = std::static_pointer_cast<YQContentDetailViewController>(shared_from_this());
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  tableView_->addSubview(inputBarView());
}

const std::shared_ptr<platform::BarButtonItem>& YQContentDetailViewController::moreItem() {
  if (!moreItem_) {
    auto weak = weakSelf();
    moreItem_ = platform::BarButtonItem::withImage(platform::Image::named("navigation-bar-more"),
                                                   platform::BarButtonItemStyle::Plain,
                                                   [weak](platform::BarButtonItem&) {
                                                     if (auto self = weak.lock())
                                                       self->moreAction();
                                                   });
  }
  return moreItem_;
}

const std::shared_ptr<JCInputBarView>& YQContentDetailViewController::inputBarView() {
  if (!inputBarView_) {
    inputBarView_ = JCInputBarView::make();
    inputBarView_->setDelegate(
        std::static_pointer_cast<YQContentDetailViewController>(shared_from_this()));
  }
  return inputBarView_;
}

const std::shared_ptr<YQDetailWebBody>& YQContentDetailViewController::webBody() {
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

const std::shared_ptr<YQShareContentView>& YQContentDetailViewController::shareContentView() {
  if (!shareContentView_)
    shareContentView_ = std::make_shared<YQShareContentView>(shared_from_this());
  return shareContentView_;
}

const std::shared_ptr<YQShareAppView>& YQContentDetailViewController::shareView() {
  if (!shareView_) shareView_ = std::make_shared<YQShareAppView>(shared_from_this());
  return shareView_;
}

YQContentActions& YQContentDetailViewController::actions() {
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
    actions_ = std::make_unique<YQContentActions>(std::move(host));
  }
  return *actions_;
}

YQContentVideoPlayback& YQContentDetailViewController::playback() {
  if (!playback_) {
    auto weak = weakSelf();
    // Only a video screen has a lookup object; the others find no sources.
    playback_ = std::make_unique<YQContentVideoPlayback>(
        [weak] {
          auto self = weak.lock();
          return self ? self->detailModel_ : nullptr;
        },
        contentType_ == 4 ? lookups_ : YQContentVideoSources::Lookups{});
  }
  return *playback_;
}

std::shared_ptr<DUDurodiVideoPlayer> YQContentDetailViewController::videoPlayer() const {
  return playback_ ? playback_->videoPlayer() : nullptr;
}

YQContentVideoSources::List YQContentDetailViewController::source() const {
  return playback_ ? playback_->source() : YQContentVideoSources::List{};
}

void YQContentDetailViewController::showVideoWithFrame(const platform::Rect& frame) {
  playback().showVideoWithFrame(frame);
}

// ---- Life cycle

void YQContentDetailViewController::viewDidLoad() {
  setTitle("详情");
  navigationItem()->setRightBarButtonItem(moreItem());
  view()->addSubview(tableView());
  auto weak = weakSelf();
  footer_ = platform::LoadMoreFooter::make([weak] {
    if (auto self = weak.lock()) self->loadComments();
  });
  tableView()->addSubview(footer_);
  refresh_ = std::make_shared<platform::RefreshControl>();
  refresh_->addTarget(
      [weak](platform::Control&) {
        if (auto self = weak.lock()) self->loadContents();
      },
      platform::ControlEventValueChanged);
  tableView()->addSubview(refresh_);
  if (contentType_ == 4) {
    txyViewModel_ = YQTXYViewModel::make();
    if (!lookups_.byPath && !lookups_.byFileId) {
      lookups_ = YQContentVideoSources::Lookups::of(txyViewModel_);
    }
  }
  loadContents();
}

void YQContentDetailViewController::styleNavigationBar(bool animated) {
  auto nav = navigationController();
  if (!nav) return;
  nav->setNavigationBarHidden(false, animated);
  const auto& bar = nav->navigationBar();
  bar->setBackgroundImage(nullptr);
  bar->setShadowImage(nullptr);
  bar->setBarTint(YQDetailRowKit::hex(0x333333));
  bar->setTranslucent(false);
}

void YQContentDetailViewController::viewWillAppear(bool animated) {
  styleNavigationBar(animated);
  if (auto name = pageName(contentType_)) {
    platform::StatisticsClient::shared().beginLogPageView(*name);
  }
}

void YQContentDetailViewController::viewDidAppear(bool animated) { styleNavigationBar(animated); }

void YQContentDetailViewController::viewWillDisappear(bool) {
  if (playback_) playback_->dismiss();
  // Every inline audio player stops when the screen goes.
  platform::NotificationCenter::defaultCenter().post(YQAudioPlayView::kShouldDownNotification);
  if (auto name = pageName(contentType_)) {
    platform::StatisticsClient::shared().endLogPageView(*name);
  }
  if (inputBarView_) inputBarView_->dismiss();
}

void YQContentDetailViewController::viewDidDisappear(bool) {
  if (webBody_) webBody_->pause();
}

// ---- Loading

void YQContentDetailViewController::loadContents() {
  if (!contentApi_) contentApi_ = std::make_shared<YQContentApi>();
  contentApi_->setShowProgressView(true);
  auto weak = weakSelf();
  contentApi_->getDetailWithId(contentId_, [weak](std::shared_ptr<YQContentDetailModel> model,
                                                  std::optional<std::string> code) {
    auto self = weak.lock();
    if (!self) return;
    if (model && model->content_id) {
      self->detailModel_ = std::move(model);
      if (self->detailModel_->is_html == "1") self->loadWebContent();
      self->loadRelateArticles();
      self->refreshComments();
      return;
    }
    if (self->refresh_) self->refresh_->endRefreshing();
    if (code == kNotBoughtCode) {
      auto alert = platform::AlertController::make(kNotBoughtTitle, std::nullopt);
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

void YQContentDetailViewController::loadWebContent() {
  if (!detailModel_) return;
  webBody()->load(detailModel_->content);
}

void YQContentDetailViewController::reloadWebContentCell() {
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

void YQContentDetailViewController::loadRelateArticles() {
  if (!detailModel_ || YQTool::isEmptyString(detailModel_->goods_id) ||
      YQTool::isEmptyString(detailModel_->goods_name) || articles_.isComplete()) {
    return;
  }
  if (!contentApi_) contentApi_ = std::make_shared<YQContentApi>();
  contentApi_->setShowProgressView(false);
  auto weak = weakSelf();
  contentApi_->getArticlesWithBookId(
      detailModel_->goods_id, detailModel_->content_id, articles_.requestCursor(),
      [weak](std::vector<std::shared_ptr<YQContentModel>> page, std::string next) {
        auto self = weak.lock();
        if (!self) return;
        self->articles_.apply(std::move(page), std::move(next));
        self->tableView()->reloadData();
      });
}

void YQContentDetailViewController::refreshComments() {
  if (!commentApi_) commentApi_ = std::make_shared<YQCommentApi>();
  comments_.restart();
  articles_.restart();
  if (footer_) {
    footer_->resetNoMoreData();
    footer_->setEnabled(true);
  }
  loadComments();
}

void YQContentDetailViewController::loadComments() {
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

void YQContentDetailViewController::openCommentInput() {
  auto& table = *tableView();
  const int last = table.numberOfSections() - 1;
  if (last >= 0) {
    table.scrollToRowAtIndexPath(platform::IndexPath::forRow(0, last),
                                 platform::ScrollPosition::Bottom, true);
  }
  writeComment(nullptr);
}

// ---- Comments

void YQContentDetailViewController::writeComment(const std::shared_ptr<YQCommentModel>& target) {
  currentComment_ = target;
  std::string placeholder = kCommentPlaceholder;
  if (target) placeholder = "回复" + target->user_name.value_or("") + "：";
  inputBarView()->inputToolbar()->textView()->setPlaceholder(placeholder);
  inputBarView()->show();
}

void YQContentDetailViewController::inputBarView(JCInputBarView&, const std::string& didSendText) {
  sendComment(didSendText);
}

void YQContentDetailViewController::sendComment(const std::string& text) {
  if (YQTool::isEmptyString(text) || !detailModel_) return;
  auto comment = std::make_shared<YQCommentModel>();
  comment->user_id = YQGlobalConfig::userId();
  comment->content_id = detailModel_->content_id;
  // The text goes out exactly as typed.
  comment->content = text;
  if (currentComment_ && currentComment_->user_id) {
    comment->to_comment_id = currentComment_->comment_id;
    comment->to_user_id = currentComment_->user_id;
  }
  if (!commentApi_) commentApi_ = std::make_shared<YQCommentApi>();
  auto weak = weakSelf();
  commentApi_->addWithModel(comment, [weak, text](std::shared_ptr<YQCommentModel> posted) {
    auto self = weak.lock();
    if (!self) return;
    if (posted && posted->comment_id) {
      self->comments_.items.insert(self->comments_.items.begin(), std::move(posted));
      const int last = self->tableView()->numberOfSections() - 1;
      if (last >= 0 && self->tableModel().sectionKey(last) == YQDetailTableModel::kComment) {
        self->tableView()->reloadSections({last});
      } else {
        self->tableView()->reloadData();
      }
      return;
    }
    // The text is kept for the next try: the closed bar offers it again.
    const auto& textView = self->inputBarView()->inputToolbar()->textView();
    if (textView->text().empty()) {
      textView->setText(text);
      self->inputBarView()->inputToolbar()->textViewContentSizeDidChange();
    }
    YQTool::showMessage(kPostFailedMessage);
  });
}

void YQContentDetailViewController::endEditing() {
  view()->endEditing(true);
  // The bar's text view lives in the keyboard's window, outside this screen's view.
  if (inputBarView_ && inputBarView_->isOpen()) inputBarView_->dismiss();
}

// ---- Actions

void YQContentDetailViewController::likeAction() { actions().likeAction(); }

void YQContentDetailViewController::favoriteAction() { actions().favoriteAction(); }

void YQContentDetailViewController::updateVisibleState() { actions().updateVisibleState(); }

void YQContentDetailViewController::deleteContent() { actions().deleteContent(); }

void YQContentDetailViewController::offlineAction() {
  if (contentType_ == 3) {
    actions().addAudioOffline();
    return;
  }
  constexpr auto kRule = YQContentActions::OfflineSourceRule::OriginalOrHigh;
  if (!source().empty()) {
    actions().addVideoOffline(source(), kRule);
    return;
  }
  auto weak = weakSelf();
  playback().lookUpSources([weak](const YQContentVideoSources::List& list) {
    auto self = weak.lock();
    if (self && !list.empty()) self->actions().addVideoOffline(list, kRule);
  });
}

void YQContentDetailViewController::shareContent() {
  if (!detailModel_) return;
  auto sheet = shareView();
  YQContentShareSetup::setShareFields(*sheet, *detailModel_,
                                      YQContentShareSetup::ImageRule::ShareImageOrFirstPicture);
  sheet->show();
}

void YQContentDetailViewController::moreAction() {
  if (!detailModel_) return;
  auto entries = YQContentShareSetup::entriesOf(weakSelf(), &Screen::offlineAction);
  entries.isOfflined = isContentOfflined();
  entries.isCanOffline = isContentCanOffline();
  auto sheet = shareContentView();
  YQContentShareSetup::setUpMoreSheet(*sheet, *detailModel_,
                                      YQContentShareSetup::ImageRule::ShareImageOrFirstPicture,
                                      std::move(entries));
  sheet->show();
}

bool YQContentDetailViewController::isContentOfflined() const {
  return detailModel_ && YQContentActions::isContentOfflined(*detailModel_);
}

// ---- Photo viewer

void YQContentDetailViewController::picturesTapped(
    const std::vector<std::shared_ptr<platform::ImageView>>& views, long index) {
  std::vector<std::shared_ptr<FCKPhoto>> thumbs;
  std::vector<std::shared_ptr<FCKPhoto>> photos;
  for (std::size_t i = 0; i < views.size(); ++i) {
    const auto& picture = views[i];
    const auto parent = picture->superview();
    const auto rect = parent ? parent->convertRectTo(picture->frame(), nullptr) : picture->frame();
    thumbs.push_back(FCKPhoto::initWithImage(picture->image(), rect));
    std::optional<std::string> url;
    if (detailModel_ && i < detailModel_->images.size() && detailModel_->images[i]) {
      url = detailModel_->images[i]->image_url;
    }
    photos.push_back(FCKPhoto::initWithURL(url, rect));
  }
  fckThumbPhotos_ = thumbs;
  fckPhotos_ = photos;
  showPhotoBrowserAtIndex(index);
}

void YQContentDetailViewController::showPhotoBrowserAtIndex(long index) {
  if (index < 0 || index >= static_cast<long>(fckPhotos_.size())) return;
  auto viewer = FCKPhotoView::initWithDelegate(
      std::static_pointer_cast<YQContentDetailViewController>(shared_from_this()));
  viewer->showWithImageIndex(index);
}

long YQContentDetailViewController::numberPhotosForPhotoView(FCKPhotoView&) {
  return static_cast<long>(std::min(fckPhotos_.size(), fckThumbPhotos_.size()));
}

FCKPhotoPtr YQContentDetailViewController::photoForIndex(FCKPhotoView&, long index) {
  return index >= 0 && index < static_cast<long>(fckPhotos_.size()) ? fckPhotos_[index] : nullptr;
}

FCKPhotoPtr YQContentDetailViewController::thumbPhotoForIndex(FCKPhotoView&, long index) {
  return index >= 0 && index < static_cast<long>(fckThumbPhotos_.size()) ? fckThumbPhotos_[index]
                                                                         : nullptr;
}

// ---- Table

int YQContentDetailViewController::numberOfSectionsInTableView(platform::TableView&) {
  return static_cast<int>(tableModel().sections().size());
}

int YQContentDetailViewController::numberOfRowsInSection(platform::TableView&, int section) {
  return tableModel().numberOfRows(section);
}

platform::TableViewCellPtr YQContentDetailViewController::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& path) {
  const auto row = tableModel().rowAt(path);
  auto cell = table.dequeueReusableCell(identifierOf(row), path);
  if (cell) configure(*cell, row, path);
  return cell;
}

void YQContentDetailViewController::configure(platform::TableViewCell& cell, YQDetailRow row,
                                              const platform::IndexPath& path) {
  auto weak = weakSelf();
  switch (row) {
    case YQDetailRow::Title:
      static_cast<YQDetailTitleCell&>(cell).updateWithModel(detailModel_);
      break;
    case YQDetailRow::Video: {
      auto& video = static_cast<YQDetailVideoContentCell&>(cell);
      video.setPresentedController(shared_from_this());
      video.setCoverUrl(detailModel_->cover);
      video.setPlayVideoAction([weak](const platform::Rect& frame) {
        if (auto self = weak.lock()) self->showVideoWithFrame(frame);
      });
      break;
    }
    case YQDetailRow::WebBody:
      webBody()->place(cell);
      break;
    case YQDetailRow::TextBody:
      static_cast<YQDetailContentCell&>(cell).setContent(
          detailModel_->content ? detailModel_->content : std::optional<std::string>("   "));
      break;
    case YQDetailRow::PictureBody: {
      auto& pictures = static_cast<YQDetailImageContentCell&>(cell);
      pictures.updateWithModel(detailModel_);
      pictures.setDidSelectPictureAt(
          [weak](const YQDetailImageContentCell::PictureViews& views, long index) {
            if (auto self = weak.lock()) self->picturesTapped(views, index);
          });
      break;
    }
    case YQDetailRow::Handler: {
      auto& handler = static_cast<YQDetailHandlerCell&>(cell);
      handler.setIsFavorited(detailModel_->collection_status == "1");
      handler.setIsOfflined(isContentOfflined());
      handler.setIsCanOffline(isContentCanOffline());
      handler.setFavoriteAction([weak] {
        if (auto self = weak.lock()) self->favoriteAction();
      });
      handler.setOfflineAction([weak] {
        if (auto self = weak.lock()) self->offlineAction();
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
    case YQDetailRow::Audio:
      static_cast<YQDetailAudioContentCell&>(cell).setAudioUrl(detailModel_->radio_url);
      break;
    case YQDetailRow::WriteComment:
    case YQDetailRow::None:
      break;
  }
}

std::optional<double> YQContentDetailViewController::heightForRowAtIndexPath(
    platform::TableView&, const platform::IndexPath& path) {
  const auto model = tableModel();
  switch (model.rowAt(path)) {
    case YQDetailRow::Title:
      return YQDetailRowHeights::title(kScreenClass, detailModel_);
    case YQDetailRow::Audio:
      return kAudioHeight;
    case YQDetailRow::Video:
      return YQDetailRowKit::screenWidth() * 9 / 16;
    case YQDetailRow::WebBody:
      return contentWebViewHeight() + (model.hasMediaRow() ? 32 : 29);
    case YQDetailRow::TextBody:
      return YQDetailRowHeights::text(kScreenClass, detailModel_->content);
    case YQDetailRow::PictureBody:
      return YQDetailRowHeights::pictures(kScreenClass, detailModel_);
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
    case YQDetailRow::None:
      break;
  }
  return 0.0;
}

std::optional<double> YQContentDetailViewController::heightForHeaderInSection(platform::TableView&,
                                                                              int section) {
  const auto key = tableModel().sectionKey(section);
  if (key == YQDetailTableModel::kRelateBook || key == YQDetailTableModel::kRelateArticle) {
    return kSectionHeaderHeight;
  }
  return kSmallest;
}

std::optional<double> YQContentDetailViewController::heightForFooterInSection(platform::TableView&,
                                                                              int) {
  return kSmallest;
}

platform::ViewPtr YQContentDetailViewController::viewForHeaderInSection(platform::TableView&,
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

void YQContentDetailViewController::didSelectRowAtIndexPath(platform::TableView& table,
                                                            const platform::IndexPath& path) {
  table.deselectRowAtIndexPath(path, true);
  const auto row = tableModel().rowAt(path);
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

void YQContentDetailViewController::scrollViewDidScroll(platform::ScrollView& scrollView) {
  if (webBody_) webBody_->tableDidScroll();
  endEditing();
  if (!playback_) return;
  const double statusBar = platform::Application::shared().isStatusBarHidden()
                               ? 0
                               : platform::Display::main().statusBarHeight();
  auto nav = navigationController();
  const double navigationBar = nav ? nav->navigationBar()->frame().height() : 0;
  playback_->tableDidScroll(scrollView.contentOffset().y, statusBar + navigationBar);
}
