/*
 * Runs a content's detail page as one table. loadContents fetches the record, and its success
 * starts the web body, the related articles and the comments, whose answers then reload the table
 * or a part of it. Row kinds, heights and cells all come from a table model built afresh from the
 * record and the sizes of the two lists. Views and helpers are made on first use, and the lambdas
 * handed to them hold the screen weakly. A comment that could not be posted is kept in offered_
 * and put back into the input bar until it is sent, replaced, cleared or found stored.
 */
#include "content/YQDetailScreen.h"

#include <limits>

#include "content/YQCommentSender.h"
#include "content/YQContentActions.h"
#include "content/YQContentDetailViewController.h"
#include "content/YQContentVideoDetailViewController.h"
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
#include "content/YQDetailWebBody.h"
#include "content/YQDetailWebViewContentCell.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQScreenMakers.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/MainQueue.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "player/YQTXYViewModel.h"
#include "service/YQCommentApi.h"
#include "service/YQContentApi.h"
#include "share/YQShareAppView.h"
#include "share/YQShareContentView.h"

namespace {
// For a double, min() is the smallest positive normal value, about 2.2e-308, and not the most
// negative one. Headers and footers that use it get a height above 0 that takes no visible room.
constexpr double kSmallest = std::numeric_limits<double>::min();
constexpr double kSectionHeaderHeight = 30;
constexpr double kHandlerHeight = 40;
constexpr double kRelatedHeight = 70;
constexpr double kMoreHeight = 44;
constexpr double kWriteHeight = 50;

template <class Cell>
void registerRow(platform::TableView& table) {
  table.registerCellClass<Cell>(Cell::reuseIdentifier());
}
}  // namespace

YQDetailScreen::YQDetailScreen(std::string contentId, Rules rules)
    : contentId_(std::move(contentId)), rules_(std::move(rules)) {}

YQDetailScreen::~YQDetailScreen() = default;

std::weak_ptr<YQDetailScreen> YQDetailScreen::weakScreen() {
  // Works only once a shared pointer owns the screen, so nothing that leads here may run in the
  // constructor.
  return std::static_pointer_cast<YQDetailScreen>(shared_from_this());
}

YQDetailTableModel YQDetailScreen::tableModel() const {
  // Built anew on each call, so it reflects the record and lists as they are now. After either
  // list changes, the table has to be reloaded, or its row counts no longer fit what this returns.
  YQDetailTableModel model;
  model.detail = detailModel_;
  model.articleCount = articles_.items.size();
  model.commentCount = comments_.items.size();
  return model;
}

YQDetailRow YQDetailScreen::rowAt(const platform::IndexPath& path) const {
  return tableModel().rowAt(path);
}

// ---- Views

const std::shared_ptr<platform::TableView>& YQDetailScreen::tableView() {
  // Later calls return here, so registration and wiring happen once. The member is set before the
  // rest of the setup runs.
  if (tableView_) return tableView_;
  tableView_ = makeTableView();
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
  registerOwnRows(table);
  // Registered under a plain identifier, for rows that need no class of their own.
  table.registerCellClass<platform::TableViewCell>("UITableViewCell");
  auto self = std::static_pointer_cast<YQDetailScreen>(shared_from_this());
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  tableView_->addSubview(inputBarView());
  return tableView_;
}

const std::shared_ptr<platform::BarButtonItem>& YQDetailScreen::moreItem() {
  if (!moreItem_) {
    auto weak = weakScreen();
    moreItem_ = platform::BarButtonItem::withImage(platform::Image::named("navigation-bar-more"),
                                                   platform::BarButtonItemStyle::Plain,
                                                   [weak](platform::BarButtonItem&) {
                                                     // The screen holds the button and the button holds
                                                     // this handler, so a strong capture would keep both
                                                     // alive for good.
                                                     if (auto self = weak.lock())
                                                       self->moreAction();
                                                   });
  }
  return moreItem_;
}

const std::shared_ptr<JCInputBarView>& YQDetailScreen::inputBarView() {
  if (!inputBarView_) {
    inputBarView_ = JCInputBarView::make();
    inputBarView_->setDelegate(std::static_pointer_cast<YQDetailScreen>(shared_from_this()));
  }
  return inputBarView_;
}

const std::shared_ptr<YQDetailWebBody>& YQDetailScreen::webBody() {
  if (!webBody_) {
    auto weak = weakScreen();
    webBody_ = YQDetailWebBody::make({
        [weak]() -> platform::ViewPtr {
          auto self = weak.lock();
          return self ? self->view() : nullptr;
        },
        [weak] {
          auto self = weak.lock();
          auto nav = self ? self->navigationController() : nullptr;
          // A bar 44 high gives 44 - 80 = -36, and a screen outside a navigation controller gives
          // -80.
          return (nav ? nav->navigationBar()->frame().height() : 0) - 80;
        },
        [weak] {
          if (auto self = weak.lock()) self->reloadWebContentCell();
        },
        rules_.webBodyKeepsHeight,
    });
  }
  return webBody_;
}

const platform::WebViewPtr& YQDetailScreen::wkWebView() { return webBody()->webView(); }

// Reads the member instead of calling webBody(), so asking for a height does not create a web
// view. Until there is one the height is 0.
double YQDetailScreen::contentWebViewHeight() const { return webBody_ ? webBody_->height() : 0; }

const std::shared_ptr<YQShareContentView>& YQDetailScreen::shareContentView() {
  if (!shareContentView_)
    shareContentView_ = std::make_shared<YQShareContentView>(shared_from_this());
  return shareContentView_;
}

const std::shared_ptr<YQShareAppView>& YQDetailScreen::shareView() {
  if (!shareView_) shareView_ = std::make_shared<YQShareAppView>(shared_from_this());
  return shareView_;
}

YQContentActions& YQDetailScreen::actions() {
  if (!actions_) {
    // The same API object also serves loadContents and loadRelateArticles. Whichever method needs
    // it first makes it.
    if (!contentApi_) contentApi_ = std::make_shared<YQContentApi>();
    auto weak = weakScreen();
    YQContentActions::Host host;
    host.screen = weak;
    host.content = [weak] {
      auto self = weak.lock();
      // Looked up at each call instead of captured, so the actions see the new record after a
      // refresh has replaced detailModel_.
      return self ? self->detailModel_ : nullptr;
    };
    host.reloadContentSection = YQContentActions::contentSectionReload(tableView());
    host.contentApi = contentApi_;
    host.visibilityHidesProgress = rules_.visibilityHidesProgress;
    actions_ = std::make_unique<YQContentActions>(std::move(host));
  }
  return *actions_;
}

void YQDetailScreen::installRefreshAndFooter() {
  auto weak = weakScreen();
  refresh_ = std::make_shared<platform::RefreshControl>();
  refresh_->addTarget(
      [weak](platform::Control&) {
        if (auto self = weak.lock()) self->loadContents();
      },
      platform::ControlEventValueChanged);
  tableView()->addSubview(refresh_);
  // The footer asks for the next page of comments, while the refresh control above starts the
  // whole page over through loadContents.
  footer_ = platform::LoadMoreFooter::make([weak] {
    if (auto self = weak.lock()) self->loadComments();
  });
  tableView()->addSubview(footer_);
}

void YQDetailScreen::makeCloudVideoLookups() {
  txyViewModel_ = YQTXYViewModel::make();
  // Lookups that were set beforehand stay: with either one present, nothing is replaced. Only when
  // both are empty are they built from the view model, which therefore has to be made first.
  if (!lookups_.byPath && !lookups_.byFileId) {
    lookups_ = YQContentVideoSources::Lookups::of(txyViewModel_);
  }
}

// ---- Life cycle

void YQDetailScreen::styleNavigationBar(bool animated) {
  // Called both before and after the screen appears, so whatever changed the bar during the
  // transition is overwritten. The bar belongs to the navigation controller and is shared with its
  // other screens, which is why each appearance sets it again in full.
  auto nav = navigationController();
  if (!nav) return;
  nav->setNavigationBarHidden(false, animated);
  const auto& bar = nav->navigationBar();
  bar->setBackgroundImage(nullptr);
  bar->setShadowImage(nullptr);
  bar->setBarTint(YQDetailRowKit::hex(0x333333));
  bar->setTranslucent(false);
}

void YQDetailScreen::viewWillAppear(bool animated) {
  styleNavigationBar(animated);
  // Paired with endLogPageView in viewWillDisappear under the same condition, so a screen without
  // a page name logs neither.
  if (rules_.pageName) platform::StatisticsClient::shared().beginLogPageView(*rules_.pageName);
}

void YQDetailScreen::viewDidAppear(bool animated) { styleNavigationBar(animated); }

void YQDetailScreen::viewWillDisappear(bool) {
  stopMedia();
  if (rules_.pageName) platform::StatisticsClient::shared().endLogPageView(*rules_.pageName);
  // Tests the member, because inputBarView() would create a bar only to dismiss it.
  if (inputBarView_) inputBarView_->dismiss();
}

void YQDetailScreen::viewDidDisappear(bool) {
  if (webBody_) webBody_->pause();
}

// ---- Loading

void YQDetailScreen::loadContents() {
  // Serves both the first load and a pull to refresh. The current record stays in place until a
  // new one arrives, so a failed refresh leaves the page as it was.
  if (!contentApi_) contentApi_ = std::make_shared<YQContentApi>();
  contentApi_->setShowProgressView(true);
  auto weak = weakScreen();
  contentApi_->getDetailWithId(contentId_, [weak](std::shared_ptr<YQContentDetailModel> model,
                                                  std::optional<std::string> code) {
    auto self = weak.lock();
    if (!self) return;
    // A record without content_id counts as a failure. The code below dereferences that field and
    // relies on this test.
    if (model && model->content_id) {
      self->detailModel_ = std::move(model);
      self->didLoadContent();
      // A comment the outbox gave back (not found after its call's life) is this bar's again.
      for (const auto& comment : YQCommentSender::givenBack(*self->detailModel_->content_id)) {
        self->offerAgain(comment);
      }
      // The comparison is also false when is_html is missing, so such a record starts no web load.
      if (self->detailModel_->is_html == "1") self->loadWebContent();
      // A refresh shows the related articles from their first page again, whatever "更多" asked
      // for before it; an answer to an earlier request is stale.
      self->articles_.restart();
      self->loadRelateArticles();
      self->refreshComments();
      return;
    }
    // Reached only on failure. After a success the control keeps spinning until loadComments has
    // taken a page of comments and ends it there.
    if (self->refresh_) self->refresh_->endRefreshing();
    // A missing code compares unequal to the constant, so it leads to the busy message and not to
    // the alert.
    if (code == kNotBoughtCode) {
      auto alert = platform::AlertController::make(kNotBoughtTitle, std::nullopt);
      alert->addAction(platform::AlertAction::make(
          "确定", platform::AlertActionStyle::Cancel, [weak](platform::AlertAction&) {
            // The screen is looked up again, since the alert's button is pressed at some later
            // time.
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

void YQDetailScreen::loadWebContent() {
  if (!detailModel_) return;
  webBody()->load(detailModel_->content);
}

void YQDetailScreen::reloadWebContentCell() {
  // Merges a burst of height changes: the first call queues one reload, and further calls return
  // here until it has run. Three reports in a row before the main queue gets to it cost one
  // reload.
  if (webReloadQueued_) return;
  webReloadQueued_ = true;
  auto weak = weakScreen();
  platform::MainQueue::shared().async([weak] {
    auto self = weak.lock();
    if (!self) return;
    // Cleared before the checks below, because leaving early with the flag still set would block
    // all later reloads.
    self->webReloadQueued_ = false;
    if (!self->detailModel_ || !self->tableView_) return;
    for (const auto& path : self->tableView_->indexPathsForVisibleRows()) {
      // Reloads only if a row of section 1 is on screen. The return after it matters as well: a
      // second visible row of that section would reload it again, and the loop's list of paths was
      // taken before the reload.
      if (path.section == 1) {
        platform::View::performWithoutAnimation([&] { self->tableView_->reloadSections({1}); });
        return;
      }
    }
  });
}

void YQDetailScreen::loadRelateArticles() {
  // Related articles are looked up by book, so a record that lacks the book's id or its name never
  // asks for them. A finished list does not ask either.
  if (!detailModel_ || YQTool::isEmptyString(detailModel_->goods_id) ||
      YQTool::isEmptyString(detailModel_->goods_name) || articles_.isComplete()) {
    return;
  }
  if (!contentApi_) contentApi_ = std::make_shared<YQContentApi>();
  // loadContents switches the progress view on for this same object, so it has to be switched off
  // again before a page is fetched in the background.
  contentApi_->setShowProgressView(false);
  // next() may hand out no request, and then no call is made. The request it does hand out goes
  // along into the callback, where apply uses it to tell whether the answer still belongs to the
  // list. A request without a cursor asks from "0".
  const auto request = articles_.next();
  if (!request) return;
  auto weak = weakScreen();
  contentApi_->getArticlesWithBookId(
      detailModel_->goods_id, detailModel_->content_id, request->cursor.value_or("0"),
      [weak, request = *request](std::vector<std::shared_ptr<YQContentModel>> page,
                                 std::string next) {
        auto self = weak.lock();
        if (!self || !self->articles_.apply(request, std::move(page), std::move(next))) return;
        // Besides showing the new rows, the reload configures a visible "更多" row again, which ends
        // its spinner.
        self->tableView()->reloadData();
      });
}

void YQDetailScreen::refreshComments() {
  if (!commentApi_) commentApi_ = std::make_shared<YQCommentApi>();
  // Must come before loadComments, which would otherwise return at once for a list that had been
  // read to its end.
  comments_.restart();
  if (footer_) {
    footer_->resetNoMoreData();
    // Undoes what loadComments did when the previous list was complete. Without it the footer
    // would stay off after a refresh.
    footer_->setEnabled(true);
  }
  loadComments();
}

void YQDetailScreen::loadComments() {
  // With nothing left to fetch, the footer is stopped and then disabled, so further scrolling no
  // longer triggers it.
  if (comments_.isComplete()) {
    if (footer_) {
      footer_->endRefreshing();
      footer_->setEnabled(false);
    }
    return;
  }
  if (!commentApi_) commentApi_ = std::make_shared<YQCommentApi>();
  const auto request = comments_.next();
  if (!request) return;
  auto weak = weakScreen();
  commentApi_->getWithContentId(
      contentId_, request->cursor.value_or("0"),
      [weak, request = *request](std::vector<std::shared_ptr<YQCommentModel>> page,
                                 std::string next) {
        auto self = weak.lock();
        // An answer to a request before the latest refresh would mix two lists.
        if (!self || !self->comments_.apply(request, std::move(page), std::move(next))) return;
        self->tableView()->reloadData();
        // Opens the input once, after the first page that is taken in. The flag is cleared right
        // away and not after the delay, so a second page arriving meanwhile does not queue another
        // opening.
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

// ---- Comments

void YQDetailScreen::openCommentInput() {
  // Scrolls to the first row of the last section and opens the bar for a new comment. A table
  // without sections gives last = -1, and then only the bar opens.
  auto& table = *tableView();
  const int last = table.numberOfSections() - 1;
  if (last >= 0) {
    table.scrollToRowAtIndexPath(platform::IndexPath::forRow(0, last), rules_.commentModeScroll,
                                 true);
  }
  writeComment(nullptr);
}

void YQDetailScreen::writeComment(const std::shared_ptr<YQCommentModel>& chosen) {
  // A chosen comment makes the next text a reply to it, and null makes it a comment on the
  // content. sendComment reads this member later, so it has to be set before the bar is shown.
  currentComment_ = chosen;
  // A reply offered again in the bar is still a reply to its comment.
  if (!chosen && offered_ && offered_->to_comment_id &&
      inputBarView()->inputToolbar()->textView()->text() == offered_->content.value_or("")) {
    currentComment_ = std::make_shared<YQCommentModel>();
    currentComment_->comment_id = offered_->to_comment_id;
    currentComment_->user_id = offered_->to_user_id;
    currentComment_->user_name = offered_->to_user_name;
  }
  const auto& target = currentComment_;
  std::string placeholder = kCommentPlaceholder;
  if (target) placeholder = "回复" + target->user_name.value_or("") + "：";
  inputBarView()->inputToolbar()->textView()->setPlaceholder(placeholder);
  inputBarView()->show();
}

void YQDetailScreen::inputBarView(JCInputBarView&, const std::string& didSendText) {
  sendComment(didSendText);
}

void YQDetailScreen::inputBarViewDidClearText(JCInputBarView&) {
  // Emptying the bar drops the offer. The member is reset before the sender is told, so the same
  // offer is reported only once.
  if (auto offered = std::exchange(offered_, nullptr)) YQCommentSender::dealtWith(*offered);
}

void YQDetailScreen::sendComment(const std::string& text) {
  // Needs the loaded record for its content_id. Without a record, or with an empty text, nothing
  // is sent and the offer stays as it was.
  if (YQTool::isEmptyString(text) || !detailModel_) return;
  auto comment = std::make_shared<YQCommentModel>();
  comment->user_id = YQGlobalConfig::userId();
  comment->content_id = detailModel_->content_id;
  // The text goes out exactly as typed.
  comment->content = text;
  // A target without a user_id is ignored, and the text goes out as a plain comment with no to_
  // fields.
  if (currentComment_ && currentComment_->user_id) {
    comment->to_comment_id = currentComment_->comment_id;
    comment->to_user_id = currentComment_->user_id;
    comment->to_user_name = currentComment_->user_name;
  }
  // Something else sent in place of a comment offered again: that one is dealt with.
  if (auto offered = std::exchange(offered_, nullptr);
      offered && !YQCommentSender::isSameComment(*offered, *comment)) {
    YQCommentSender::dealtWith(*offered);
  }
  // The outbox reads what a look for it is bounded by before it goes, whatever the list shows.
  commentSender().send(comment);
}

YQCommentSender& YQDetailScreen::commentSender() {
  // The four callbacks are attached once, here, before the sender is returned. sendComment reaches
  // it only through this method, so no comment is sent with a callback still unset.
  if (commentSender_) return *commentSender_;
  commentSender_ = std::make_shared<YQCommentSender>();
  // Held weakly: the sender belongs to the screen, so a strong hold would keep both.
  auto weak = weakScreen();
  commentSender_->posted = [weak](std::shared_ptr<YQCommentModel> posted) {
    auto self = weak.lock();
    if (!self) return;
    // Has to run before the insertion below, which moves the pointer out and leaves posted empty.
    self->withdrawOffer(*posted);
    // Put in front by hand, so a new comment shows at the top at once without fetching the list.
    self->comments_.items.insert(self->comments_.items.begin(), std::move(posted));
    const int last = self->tableView()->numberOfSections() - 1;
    // When the last section is the comment section, reloading that one is enough. In any other
    // case, an empty table with last = -1 included, the whole table is reloaded.
    if (last >= 0 && self->tableModel().sectionKey(last) == YQDetailTableModel::kComment) {
      self->tableView()->reloadSections({last});
    } else {
      self->tableView()->reloadData();
    }
  };
  commentSender_->foundStored = [weak](std::shared_ptr<YQCommentModel> sent) {
    auto self = weak.lock();
    if (!self) return;
    self->withdrawOffer(*sent);
    // Nothing is inserted here, unlike in posted: the list is read again from its first page.
    self->refreshComments();
  };
  commentSender_->notPosted = [weak](std::shared_ptr<YQCommentModel> comment,
                                     const std::string& message) {
    auto self = weak.lock();
    if (!self) return;
    // The text is back in the bar before the message appears, so the user can try again straight
    // away.
    self->offerAgain(comment);
    YQTool::showMessage(message.empty() ? std::string(kPostFailedMessage) : message);
  };
  commentSender_->offeredAgain = [weak](std::shared_ptr<YQCommentModel> comment) {
    if (auto self = weak.lock()) self->offerAgain(comment);
  };
  return *commentSender_;
}

void YQDetailScreen::offerAgain(const std::shared_ptr<YQCommentModel>& comment) {
  // The text is kept for the next try: the closed bar offers it again, as what it was.
  const auto& textView = inputBarView()->inputToolbar()->textView();
  // Text already in the bar wins, so something half typed is never overwritten. The same test
  // settles several offers in a row: if "a" and then "b" come back to an empty bar, "a" fills it
  // and "b" changes nothing.
  if (!comment || !textView->text().empty()) return;
  // Remembered before the text is set, since writeComment and sendComment compare against it to
  // tell an untouched offer from a new text.
  offered_ = comment;
  textView->setText(comment->content.value_or(""));
  inputBarView()->inputToolbar()->textViewContentSizeDidChange();
}

void YQDetailScreen::withdrawOffer(const YQCommentModel& stored) {
  // Stored after all (heard after the bar offered it again): the bar no longer offers it.
  const auto& textView = inputBarView()->inputToolbar()->textView();
  // All three must hold: there is an offer, it is the stored comment, and the bar still shows its
  // exact text. If the user has begun to edit it, the text is left alone.
  if (!offered_ || !YQCommentSender::isSameComment(*offered_, stored) ||
      textView->text() != offered_->content.value_or("")) {
    return;
  }
  // Reset before the bar is emptied, so if emptying it leads to inputBarViewDidClearText, that
  // method finds no offer to report.
  offered_ = nullptr;
  textView->setText("");
  inputBarView()->inputToolbar()->textViewContentSizeDidChange();
}

void YQDetailScreen::endEditing() {
  view()->endEditing(true);
  // The bar's text view lives in the keyboard's window, outside this screen's view.
  if (inputBarView_ && inputBarView_->isOpen()) inputBarView_->dismiss();
}

// ---- Actions

void YQDetailScreen::likeAction() { actions().likeAction(); }

void YQDetailScreen::favoriteAction() { actions().favoriteAction(); }

void YQDetailScreen::updateVisibleState() { actions().updateVisibleState(); }

void YQDetailScreen::deleteContent() { actions().deleteContent(); }

void YQDetailScreen::shareContent() {
  if (!detailModel_) return;
  auto sheet = shareView();
  // The fields are set on each call because the sheet is kept between uses and the record may have
  // been replaced since.
  YQContentShareSetup::setShareFields(*sheet, *detailModel_, rules_.shareImage);
  sheet->show();
}

void YQDetailScreen::moreAction() {
  if (!detailModel_) return;
  auto entries = YQContentShareSetup::entriesOf(weakScreen(), &YQDetailScreen::offlineAction);
  // Both states are read as the sheet opens, so it reflects a download that finished since the
  // last time.
  entries.isOfflined = isContentOfflined();
  entries.isCanOffline = isContentCanOffline();
  auto sheet = shareContentView();
  YQContentShareSetup::setUpMoreSheet(*sheet, *detailModel_, rules_.shareImage, std::move(entries));
  sheet->show();
}

bool YQDetailScreen::isContentOfflined() const {
  return detailModel_ && YQContentActions::isContentOfflined(*detailModel_);
}

// ---- Table

int YQDetailScreen::numberOfSectionsInTableView(platform::TableView&) {
  return static_cast<int>(tableModel().sections().size());
}

int YQDetailScreen::numberOfRowsInSection(platform::TableView&, int section) {
  return tableModel().numberOfRows(section);
}

std::string YQDetailScreen::identifierOf(YQDetailRow row) const {
  // Has to name the same class that configure casts to for each kind, and that class has to be
  // registered in tableView().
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
    // Takes every kind not listed above, None included.
    default:
      return ownRowIdentifier(row);
  }
}

platform::TableViewCellPtr YQDetailScreen::cellForRowAtIndexPath(platform::TableView& table,
                                                                 const platform::IndexPath& path) {
  const auto row = rowAt(path);
  auto cell = table.dequeueReusableCell(identifierOf(row), path);
  // The table may give no cell, and then there is nothing to fill.
  if (cell) configure(*cell, row, path);
  return cell;
}

void YQDetailScreen::configure(platform::TableViewCell& cell, YQDetailRow row,
                               const platform::IndexPath& path) {
  auto weak = weakScreen();
  // The casts are unchecked and hold only because identifierOf picked the cell for this same row
  // kind. Cells are reused, so each case sets its state again instead of relying on a fresh cell.
  switch (row) {
    case YQDetailRow::Title:
      static_cast<YQDetailTitleCell&>(cell).updateWithModel(detailModel_);
      break;
    case YQDetailRow::WebBody:
      // There is one web body per screen, and it is put into whichever cell is current, so its
      // page survives the reuse of cells.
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
      handler.setIsCanOffline(isContentCanOffline());
      // The screen holds the table, the table its cells and the cells these closures, so they must
      // not hold the screen strongly.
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
      // A reused row may still be spinning. This call also brings the arrow back, so setNoMore has
      // to come second to hide it at the end of the list.
      more.setLoading(false);
      more.setNoMore(articles_.isComplete());
      break;
    }
    case YQDetailRow::Comment:
      static_cast<YQDetailCommentCell&>(cell).updateWithModel(
          comments_.items.at(static_cast<std::size_t>(path.row() - 1)));
      break;
    case YQDetailRow::WriteComment:
    case YQDetailRow::None:
      break;
    default:
      configureOwnRow(cell, row, path);
      break;
  }
}

std::optional<double> YQDetailScreen::heightForRowAtIndexPath(platform::TableView&,
                                                              const platform::IndexPath& path) {
  const auto& screen = rules_.screenClass;
  const auto row = rowAt(path);
  // Rows with text or pictures of varying size are measured by filling a sizing row kept per
  // screenClass, and the rest have fixed heights. A measured row must be filled here with the same
  // data as in configure, or the shown cell will not fit.
  switch (row) {
    case YQDetailRow::Title:
      return YQDetailRowHeights::title(screen, detailModel_);
    case YQDetailRow::WebBody:
      // The web part is 0 until a web body exists. Once its height changes, reloadWebContentCell
      // makes the table ask again.
      return contentWebViewHeight() + webRowMargins();
    case YQDetailRow::TextBody:
      return YQDetailRowHeights::text(screen, detailModel_->content);
    case YQDetailRow::Handler:
      return kHandlerHeight;
    case YQDetailRow::Likes:
      return YQDetailRowHeights::likes(screen, detailModel_);
    case YQDetailRow::RelatedBook:
    case YQDetailRow::RelatedArticle:
      return kRelatedHeight;
    case YQDetailRow::MoreArticles:
      return kMoreHeight;
    case YQDetailRow::WriteComment:
      return kWriteHeight;
    case YQDetailRow::Comment:
      return YQDetailRowHeights::comment(
          screen, comments_.items.at(static_cast<std::size_t>(path.row() - 1)));
    case YQDetailRow::None:
      return 0.0;
    default:
      return ownRowHeight(row, path);
  }
}

std::optional<double> YQDetailScreen::heightForHeaderInSection(platform::TableView&, int section) {
  const auto key = tableModel().sectionKey(section);
  // The same two keys get a title in viewForHeaderInSection. A key added in only one of the two
  // places would give an empty band or a title without room.
  if (key == YQDetailTableModel::kRelateBook || key == YQDetailTableModel::kRelateArticle) {
    return kSectionHeaderHeight;
  }
  return kSmallest;
}

std::optional<double> YQDetailScreen::heightForFooterInSection(platform::TableView&, int) {
  return kSmallest;
}

platform::ViewPtr YQDetailScreen::viewForHeaderInSection(platform::TableView&, int section) {
  const auto key = tableModel().sectionKey(section);
  const char* title = key == YQDetailTableModel::kRelateBook      ? "书本介绍"
                      : key == YQDetailTableModel::kRelateArticle ? "相关文章"
                                                                  : nullptr;
  // Sections without a title get no header view, in line with the tiny height they are given
  // above.
  if (!title) return nullptr;
  auto header = std::make_shared<YQDetailSectionHeaderView>(
      platform::Rect{0, 0, YQDetailRowKit::screenWidth(), kSectionHeaderHeight});
  header->setTitle(title);
  return header;
}

void YQDetailScreen::didSelectRowAtIndexPath(platform::TableView& table,
                                             const platform::IndexPath& path) {
  table.deselectRowAtIndexPath(path, true);
  const auto row = rowAt(path);
  // Closes the bar before any other action. The write row is left out because it opens the bar
  // itself; a tap on a comment closes it first and then opens it again with that comment as
  // target.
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
      // The page maker is itself a value that can be unset, so it is tested before it is called.
      // Without it, or without a usable address, the tap does nothing.
      if (!address || !YQScreenMakers::webPage()) break;
      auto page = YQScreenMakers::webPage()(address, detailModel_->goods_name);
      auto nav = navigationController();
      if (page && nav) nav->pushViewController(page, true);
      break;
    }
    case YQDetailRow::MoreArticles: {
      // Null if the table has no cell for that path or it is of another class. The next page is
      // requested all the same, just without a spinner.
      auto more = std::dynamic_pointer_cast<YQDetailRelatedArticleMoreCell>(
          table.cellForRowAtIndexPath(path));
      // At the end of the list the row is only put into its final look, and no request is made.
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
    case YQDetailRow::RelatedArticle:
      openRelatedArticle(articles_.items.at(static_cast<std::size_t>(path.row())));
      break;
    default:
      break;
  }
}

void YQDetailScreen::openRelatedArticle(const std::shared_ptr<YQContentModel>& article) {
  platform::ViewControllerPtr next;
  // Content type 4 opens the video screen and all others the general one, which is also told the
  // type. A missing content_id is passed on as an empty string.
  if (article->contentType() == 4) {
    next = std::make_shared<YQContentVideoDetailViewController>(article->content_id.value_or(""));
  } else {
    next = std::make_shared<YQContentDetailViewController>(
        YQGlobalConfig::contentType(article->content_type), article->content_id.value_or(""));
  }
  if (auto nav = navigationController()) nav->pushViewController(next, true);
}

void YQDetailScreen::scrollViewDidScroll(platform::ScrollView& scrollView) {
  // Tests the member, so scrolling a page without a web body does not create one.
  if (webBody_) webBody_->tableDidScroll();
  // A finger's scroll closes the input; the screen's own scroll to the write row does not.
  if (scrollView.isDragging()) endEditing();
}
