/*
 * Runs the bookshelf screen: it shows the stored shelf if there is one, asks the service for a
 * fresh one, and lets the person page, search, delete and open books. A refresh restarts pages_
 * and fetches the recommended book, whose answer then asks for the first page of books. Current
 * answers end in reloadCollectionView, which derives header, cell size and empty state from
 * books_, recommendBook_, editable_ and shouldReload_. Search keeps its own paging and list. Views
 * are made on first use, since self() needs a shared_ptr that already owns the screen.
 */
#include "bookshelf/YQBookshelfViewController.h"

#include <algorithm>

#include "bookshelf/YQBookOfBookshelfOfferView.h"
#include "bookshelf/YQBookOfBookshelfSearchView.h"
#include "bookshelf/YQBookOfshelfCell.h"
#include "bookshelf/YQBookshelfDetailViewController.h"
#include "bookshelf/YQBookshelfGridLayout.h"
#include "bookshelf/YQBookshelfGroupBooksViewController.h"
#include "bookshelf/YQBookshelfSearchController.h"
#include "bookshelf/YQDiscoverScanViewController.h"
#include "foundation/YQDBManager.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "foundation/YQUserScopedKey.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Numbers.h"
#include "platform/base/Weakly.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextField.h"
#include "service/YQBooksApi.h"

using platform::CollectionView;
using platform::Color;

namespace {
constexpr const char* kSearchPlaceholder = "在书架内搜索";
constexpr const char* kDeleteTitle = "删除";
constexpr double kEditHeaderHeight = 30;
constexpr double kSearchHeaderHeight = 60;
constexpr double kDeleteTitleSize = 19;
const Color kDeleteDisabledColor = Color::rgb(238, 145, 145);

platform::Size screenSize() { return platform::Display::main().size(); }

// Decides both the header's height and which header view is used, so the two agree. A null book
// counts as having no cover.
bool hasCover(const std::shared_ptr<YQBookOfBookshelfModel>& book) {
  return book && !YQTool::isEmptyString(book->bookshelf_img);
}
}  // namespace

YQBookshelfViewController::YQBookshelfViewController() { setTitle("书架"); }

YQBookshelfViewController::~YQBookshelfViewController() {
  // The observer was registered under the raw `this`, so the entry has to go before the object
  // does.
  platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

std::shared_ptr<YQBookshelfViewController> YQBookshelfViewController::self() {
  // Throws std::bad_weak_ptr when no shared_ptr owns the screen yet, so neither the constructor
  // nor anything it calls may use it.
  return std::static_pointer_cast<YQBookshelfViewController>(shared_from_this());
}

// ---- Views

const std::shared_ptr<YQBookshelfGridLayout>& YQBookshelfViewController::shelfGridLayout() {
  if (!shelfGridLayout_) shelfGridLayout_ = std::make_shared<YQBookshelfGridLayout>();
  return shelfGridLayout_;
}

const std::shared_ptr<CollectionView>& YQBookshelfViewController::collectionView() {
  if (!collectionView_) {
    collectionView_ = std::make_shared<CollectionView>(platform::Rect{}, shelfGridLayout());
    collectionView_->setBackgroundColor(Color::clear());
    collectionView_->setAlwaysBounceVertical(true);
    // Edit mode marks several covers for one deletion; outside it a selection opens the book.
    collectionView_->setAllowsMultipleSelection(true);
    collectionView_->setDataSource(self());
    collectionView_->setDelegate(self());
  }
  return collectionView_;
}

const std::shared_ptr<platform::RefreshControl>& YQBookshelfViewController::refreshControl() {
  if (!refreshControl_) {
    refreshControl_ = std::make_shared<platform::RefreshControl>();
    // Sits just above the content, from -64 to 0, so it comes into sight only when the grid is
    // pulled down.
    refreshControl_->setFrame({0, -64, view()->bounds().width(), 64});
    refreshControl_->addTarget(
        platform::weakly(self(), [](YQBookshelfViewController& screen,
                                    platform::Control&) { screen.refreshBookshelf(); }),
        platform::ControlEventValueChanged);
  }
  return refreshControl_;
}

const std::shared_ptr<platform::LoadMoreFooter>& YQBookshelfViewController::loadMoreFooter() {
  if (!loadMoreFooter_) {
    // The footer asks for books alone: the recommended book is fetched only by a refresh.
    loadMoreFooter_ = platform::LoadMoreFooter::make(
        platform::weakly(self(), [](YQBookshelfViewController& screen) { screen.loadBooks(); }));
  }
  return loadMoreFooter_;
}

const std::shared_ptr<YQBookshelfSearchController>& YQBookshelfViewController::searchController() {
  if (!searchController_) {
    searchResults_ = std::make_shared<YQBookshelfSearchResultViewController>();
    // The results screen keeps only a weak pointer back, so owning it here makes no cycle.
    searchResults_->delegate = self();
    // loadBooksWithKeyword finds the results screen again as the top of this navigation
    // controller, so the wrapping and that lookup have to change together.
    auto results = platform::NavigationController::make(searchResults_);
    // The results sit under the search bar; an empty bar of their own would cover the first
    // row.
    results->setNavigationBarHidden(true, false);
    searchController_ = std::make_shared<YQBookshelfSearchController>(results);
    auto bar = searchController_->searchBar();
    bar->setPlaceholder(kSearchPlaceholder);
    searchController_->setSearchResultsUpdater(self());
    // Comes after setPlaceholder, because it styles the text the bar already holds.
    searchController_->stylePlaceholder();
    bar->sizeToFit();
  }
  return searchController_;
}

const std::shared_ptr<platform::Toolbar>& YQBookshelfViewController::toolbar() {
  if (!toolbar_) {
    const auto screen = screenSize();
    // Starts with its top at the screen's bottom edge, out of sight; longPressGesture slides it up
    // by its own height and cancelAction slides it back.
    toolbar_ = std::make_shared<platform::Toolbar>(
        platform::Rect{0, screen.height, screen.width, platform::Toolbar::kHeight});
    // The button joins the toolbar first, as its constraints relate it to that toolbar.
    toolbar_->addSubview(deleteButton());
    deleteButton()->makeConstraints([&](platform::ConstraintMaker& make) {
      make.edges().equalTo(toolbar_).insets({5, 10, 5, 10});
    });
  }
  return toolbar_;
}

const std::shared_ptr<platform::Button>& YQBookshelfViewController::deleteButton() {
  if (!deleteButton_) {
    deleteButton_ = platform::Button::make();
    deleteButton_->setTitle(kDeleteTitle);
    deleteButton_->setTitleColor(Color::white());
    deleteButton_->titleLabel()->setFont(platform::Font::system(kDeleteTitleSize));
    deleteButton_->setBackgroundColor(kDeleteDisabledColor);
    // Starts disabled, since nothing is selected; updateDeleteButton enables it from the selection
    // count.
    deleteButton_->setEnabled(false);
    deleteButton_->layer().setCornerRadius(4);
    deleteButton_->setClipsToBounds(true);
    deleteButton_->addTarget(
        platform::weakly(self(), [](YQBookshelfViewController& screen,
                                    platform::Control&) { screen.removeAction(); }),
        platform::ControlEventTouchUpInside);
  }
  return deleteButton_;
}

const std::shared_ptr<platform::BarButtonItem>& YQBookshelfViewController::scanQRItem() {
  if (!scanQRItem_) {
    scanQRItem_ = platform::BarButtonItem::withImage(
        platform::Image::named("navigation-qrcode"), platform::BarButtonItemStyle::Plain,
        platform::weakly(self(), [](YQBookshelfViewController& screen, platform::BarButtonItem&) {
          screen.scanQRAction();
        }));
  }
  return scanQRItem_;
}

const std::shared_ptr<platform::BarButtonItem>& YQBookshelfViewController::cancelItem() {
  if (!cancelItem_) {
    cancelItem_ = platform::BarButtonItem::withTitle(
        "取消", platform::BarButtonItemStyle::Done,
        platform::weakly(self(), [](YQBookshelfViewController& screen, platform::BarButtonItem&) {
          screen.cancelAction();
        }));
  }
  return cancelItem_;
}

// ---- Life cycle

void YQBookshelfViewController::viewDidLoad() {
  auto root = view();
  setTitle("书架");
  navigationItem()->setRightBarButtonItem(scanQRItem());
  root->setBackgroundColor(Color::white());

  auto grid = collectionView();
  root->addSubview(grid);
  grid->makeConstraints([&](platform::ConstraintMaker& make) { make.edges().equalTo(root); });
  auto bar = searchController()->searchBar();
  // The bar is a subview of the grid, so it scrolls with the books, over the strip at the top that
  // the section header keeps free.
  grid->addSubview(bar);
  bar->setFrame({0, 0, root->bounds().width(), bar->sizeThatFits(root->bounds().size).height});

  // Added after the grid, so it lies above the covers when it slides in.
  root->addSubview(toolbar());
  // Cell and header classes are registered before fecthDataWithLocal, which may reload the grid
  // with stored books straight away.
  grid->registerCellClass<YQBookOfshelfCell>(YQBookOfshelfCell::reuseIdentifier());
  grid->registerSupplementaryViewClass<YQBookOfBookshelfOfferView>(
      CollectionView::kElementKindSectionHeader, YQBookOfBookshelfOfferView::reuseIdentifier());
  grid->registerSupplementaryViewClass<YQBookOfBookshelfSearchView>(
      CollectionView::kElementKindSectionHeader, YQBookOfBookshelfSearchView::reuseIdentifier());
  grid->addSubview(refreshControl());

  // The search results show inside the bookshelf's area of the tab.
  setDefinesPresentationContext(true);
  grid->addGestureRecognizer(std::make_shared<platform::LongPressGestureRecognizer>(
      platform::weakly(self(), [](YQBookshelfViewController& screen, platform::GestureRecognizer&) {
        screen.longPressGesture();
      })));
  grid->addSubview(loadMoreFooter());
  // Stays off until refreshBookshelf turns it on.
  loadMoreFooter()->setEnabled(false);

  fecthDataWithLocal();
  setupNotifications();
  // From here each layout pass scrolls the search bar out of sight, until a drag ends outside the
  // range that scrollViewDidEndDragging checks.
  shouldHideSearchBar_ = true;
  shouldReload_ = false;
}

void YQBookshelfViewController::viewWillAppear(bool) {
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQBookshelfViewController::viewWillDisappear(bool) {
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

// The shelf is stored on leaving the screen, not after each answer, so the copy holds all pages
// loaded by then.
void YQBookshelfViewController::viewDidDisappear(bool) { syncDataToLocal(); }

void YQBookshelfViewController::viewDidLayoutSubviews() {
  // An empty shelf is not scrolled: its search bar is hidden by reloadCollectionView anyway.
  if (books_.empty() || !shouldHideSearchBar_ || !collectionView_) return;
  collectionView_->setContentOffset({collectionView_->contentOffset().x, kHiddenSearchOffset});
}

void YQBookshelfViewController::setupNotifications() {
  platform::NotificationCenter::defaultCenter().addObserver(
      kBookshelfUpdatedNotification, this,
      platform::weakly(self(),
                       [](YQBookshelfViewController& screen, const platform::Notification&) {
                         screen.bookshelfUpdatedNotification();
                       }));
}

// Starts again from the first page, as the notification is not asked what changed.
void YQBookshelfViewController::bookshelfUpdatedNotification() { refreshBookshelf(); }

// ---- Local copy

void YQBookshelfViewController::fecthDataWithLocal() {
  // Each account has its own copy: another account's shelf never shows here.
  listKey_ = YQUserScopedKey::forKey(kBookListKey);
  // Both keys are kept in members, so syncDataToLocal later writes under the same ones it was read
  // from. Without a key nothing is read, and the service is asked at once.
  recommendKey_ = YQUserScopedKey::forKey(kRecommendBookKey);
  auto& store = YQDBManager::manager();
  // A stored copy that cannot be read shows as none: the service is asked.
  auto lists = listKey_ ? store.objectForKey(*listKey_, kLocalTable).valueOrEvenIfUnknown({})
                        : std::vector<YQDBObject>{};
  Books stored = lists.empty() ? Books{} : lists.front().records<YQBookOfBookshelfModel>();
  auto recommended = recommendKey_
                         ? store.objectForKey(*recommendKey_, kLocalTable).valueOrEvenIfUnknown({})
                         : std::vector<YQDBObject>{};
  recommendBook_ =
      recommended.empty() ? nullptr : recommended.front().record<YQBookOfBookshelfModel>();
  // Without stored books there is nothing to show meanwhile, so the refresh starts without the
  // delay used below.
  if (stored.empty()) {
    refreshBookshelf();
    return;
  }
  books_.insert(books_.end(), stored.begin(), stored.end());
  reloadCollectionView();
  // The stored shelf is shown with paging off; the delayed refresh turns it on again.
  loadMoreFooter()->setEnabled(false);
  platform::MainQueue::shared().after(
      kLocalRefreshDelay, platform::weakly(self(), [](YQBookshelfViewController& screen) {
        screen.refreshBookshelf();
      }));
}

void YQBookshelfViewController::syncDataToLocal() {
  // An empty shelf (a failed first page, say) keeps the copy from before.
  if (books_.empty()) return;
  // Written for the account the shelf was made for, also when it has signed out since.
  if (!listKey_ || !recommendKey_) return;
  auto& store = YQDBManager::manager();
  // The new copy is inserted only when the old one was deleted, so a failed delete leaves the old
  // copy alone.
  if (store.deleteObjectForKey(*listKey_, kLocalTable)) {
    store.insertObject(YQDBObject(books_), *listKey_, kLocalTable);
  }
  // The delete runs even when recommendBook_ is null, so a recommendation that has ended does not
  // come back from the store.
  if (store.deleteObjectForKey(*recommendKey_, kLocalTable) && recommendBook_) {
    store.insertObject(YQDBObject(recommendBook_), *recommendKey_, kLocalTable);
  }
}

// ---- Service

namespace {
// Whether the service's next page lies after the page asked for: a later number, or the end.
bool followsPage(const std::string& next, const std::optional<std::string>& asked) {
  if (next == YQPagedLoading::kEnd) return true;
  // Compared as numbers, because as text "10" would come before "9". Asked for "2", an answer of
  // "3" follows and "1" does not; if either text is no whole number, the result is false.
  const auto nextNumber = platform::Numbers::parseWhole<long long>(next);
  const auto askedNumber = platform::Numbers::parseWhole<long long>(asked.value_or(""));
  return nextNumber && askedNumber && *nextNumber > *askedNumber;
}
}  // namespace

void YQBookshelfViewController::ensureApi() {
  // Created once and then shared by shelf, deletion and search, so each method that uses api_
  // calls this first.
  if (!api_) api_ = std::make_shared<YQBooksApi>();
}

void YQBookshelfViewController::refreshBookshelf() {
  // Comes first, so that the generation loadRecomendBook reads belongs to this refresh and answers
  // to earlier ones no longer match.
  pages_.refresh();
  loadRecomendBook();
  loadMoreFooter()->setEnabled(true);
}

// First half of a refresh. The books are asked for inside the answer, so recommendBook_ is already
// settled when the grid reloads and picks its header height.
void YQBookshelfViewController::loadRecomendBook() {
  ensureApi();
  const auto generation = pages_.generation();
  api_->getUserRecommendBooksOfBookshelf(
      platform::weakly(self(), [generation](YQBookshelfViewController& screen,
                                            std::shared_ptr<YQBookOfBookshelfModel> book) {
        // A later refresh has its own call under way, so this answer neither replaces the book nor
        // asks for a page.
        if (generation != screen.pages_.generation()) return;
        // A null book is stored as well and takes the offer header away at the next reload.
        screen.recommendBook_ = std::move(book);
        screen.loadBooks();
      }));
}

// Asks for the page pages_ points to: the first after a refresh, otherwise the next one for the
// footer.
void YQBookshelfViewController::loadBooks() {
  ensureApi();
  const auto request = pages_.next();
  // With no page left to ask for, the footer stops and is switched off; the next refresh enables
  // it again.
  if (!request) {
    loadMoreFooter()->endRefreshing();
    api_->setShowProgressView(false);
    loadMoreFooter()->setEnabled(false);
    return;
  }
  api_->getUserBooksOfBookshelfWithIndex(
      pages_.cursorText(),
      platform::weakly(self(), [request = *request](YQBookshelfViewController& screen,
                                                    YQBooksApi::Books list, std::string next,
                                                    std::string total) {
        // A load-more that failed (no list, or the "1" the service's refusal maps to) keeps
        // the shelf and its place: the next pull asks for the same page again.
        const bool failedMore = !request.firstPage && (!list || !followsPage(next, request.cursor));
        // An answer to a request sent before the latest refresh would mix two shelves.
        const auto answer = failedMore
                                ? screen.pages_.take(request, std::nullopt)
                                : screen.pages_.take(request, std::move(next), std::move(total));
        if (!answer.current) return;
        // The first page replaces the shelf even when it failed. The shelf is then empty and
        // shouldReload_ is set, which shows the tap-to-reload state.
        if (request.firstPage) screen.books_.clear();
        if (list && !failedMore) {
          screen.books_.insert(screen.books_.end(), list->begin(), list->end());
          screen.shouldReload_ = false;
        } else {
          screen.shouldReload_ = true;
        }
        screen.api_->setShowProgressView(false);
        screen.reloadCollectionView();
        screen.refreshControl()->endRefreshing();
        screen.loadMoreFooter()->endRefreshing();
      }));
}

// The shelf changes only when the service confirms: a refresh then loads it anew, and a refused
// deletion leaves the books where they are.
void YQBookshelfViewController::removeBooksWithShelfIds(const std::vector<std::string>& shelfIds) {
  ensureApi();
  api_->removeBooksOfBookshelfWithShelfIds(
      shelfIds, platform::weakly(self(), [](YQBookshelfViewController& screen, bool removed) {
        if (removed) screen.refreshBookshelf();
      }));
}

// ---- Grid

void YQBookshelfViewController::reloadCollectionView() {
  auto grid = collectionView();
  auto layout = shelfGridLayout();
  const auto screen = screenSize();
  // Example: on a screen 375 wide, outside edit mode and with a recommended cover, the header is
  // 217 high and the cells are 91 by 125; at 320 it is 200 and 77 by 98.
  const bool wide = screen.width >= 375;
  auto bar = searchController()->searchBar();
  if (!books_.empty()) {
    double header = kSearchHeaderHeight;
    // Edit mode is tested first, so its low header wins even when there is a recommended book.
    if (editable_) {
      header = kEditHeaderHeight;
    } else if (hasCover(recommendBook_)) {
      header = wide ? 217 : 200;
    }
    layout->setHeaderReferenceSize({screen.width, header});
    layout->setItemSize(wide ? platform::Size{91, 125} : platform::Size{77, 98});
    layout->invalidateLayout();
    grid->setEmptyDataSetSource(nullptr);
    grid->setEmptyDataSetDelegate(nullptr);
    // Shows the bar whenever there are books, also in edit mode, which is why longPressGesture
    // hides it after calling this.
    bar->setHidden(false);
  } else {
    grid->setEmptyDataSetSource(self());
    // The delegate receives the tap that reloads, so a shelf that is simply empty does not react,
    // while one that failed to load does.
    grid->setEmptyDataSetDelegate(shouldReload_ ? self() : nullptr);
    bar->setHidden(true);
    layout->setHeaderReferenceSize({0, 0});
    layout->invalidateLayout();
  }
  grid->reloadData();
}

int YQBookshelfViewController::numberOfItemsInSection(CollectionView&, int) {
  return static_cast<int>(books_.size());
}

platform::CollectionViewCellPtr YQBookshelfViewController::cellForItemAtIndexPath(
    CollectionView& grid, const platform::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<YQBookOfshelfCell>(
      grid.dequeueReusableCell(YQBookOfshelfCell::reuseIdentifier(), indexPath));
  // Cells learn the mode only here, so a change of editable_ shows after a reload.
  cell->setEditable(editable_);
  if (indexPath.item < static_cast<int>(books_.size()))
    cell->updateWithModel(books_[indexPath.item]);
  return cell;
}

std::shared_ptr<platform::CollectionReusableView>
YQBookshelfViewController::viewForSupplementaryElementOfKind(CollectionView& grid,
                                                             const std::string& kind,
                                                             const platform::IndexPath& indexPath) {
  // Has to match the header height chosen in reloadCollectionView: the offer needs a cover and no
  // edit mode, and the search view serves the other cases.
  if (hasCover(recommendBook_) && !editable_) {
    auto offer =
        std::dynamic_pointer_cast<YQBookOfBookshelfOfferView>(grid.dequeueReusableSupplementaryView(
            kind, YQBookOfBookshelfOfferView::reuseIdentifier(), indexPath));
    offer->updateWithModel(recommendBook_);
    offer->didSelectBooks = platform::weakly(self(), [](YQBookshelfViewController& screen) {
      // Reads recommendBook_ at the moment of the tap, not when the header was made;
      // didSelectedBook ignores null.
      screen.didSelectedBook(screen.recommendBook_);
    });
    return offer;
  }
  return grid.dequeueReusableSupplementaryView(kind, YQBookOfBookshelfSearchView::reuseIdentifier(),
                                               indexPath);
}

void YQBookshelfViewController::didSelectItemAtIndexPath(CollectionView&,
                                                         const platform::IndexPath& indexPath) {
  // In edit mode a tap only changes the selection, so the count on the button follows and nothing
  // opens.
  if (editable_) {
    updateDeleteButton();
    return;
  }
  if (indexPath.item < static_cast<int>(books_.size())) didSelectedBook(books_[indexPath.item]);
}

void YQBookshelfViewController::didDeselectItemAtIndexPath(CollectionView&,
                                                           const platform::IndexPath&) {
  if (editable_) updateDeleteButton();
}

void YQBookshelfViewController::scrollViewDidEndDragging(platform::ScrollView& scrollView, bool) {
  const auto offset = scrollView.contentOffset();
  // A drag that ends between the two limits snaps to the position that hides the search bar: at
  // -50 it snaps, at -20 or -70 the grid stays put and layout passes stop hiding the bar.
  if (offset.y > -64 && offset.y < -34) {
    scrollView.setContentOffset({offset.x, kHiddenSearchOffset}, true);
    shouldHideSearchBar_ = true;
  } else {
    shouldHideSearchBar_ = false;
  }
}

// ---- Empty shelf

platform::ImagePtr YQBookshelfViewController::imageForEmptyDataSet(platform::ScrollView&) {
  // shouldReload_ tells a failed load from a shelf without books, here and in the description.
  return platform::Image::named(shouldReload_ ? "public-emptyData-gray" : "bookshelf-no-data");
}

std::optional<platform::AttributedString> YQBookshelfViewController::descriptionForEmptyDataSet(
    platform::ScrollView&) {
  platform::TextAttributes attributes;
  attributes.font = platform::Font::system(17);
  attributes.foregroundColor = Color::rgb(212, 212, 212);
  // The prompt to tap appears only in the state where reloadCollectionView has also set the
  // delegate that handles the tap.
  return platform::AttributedString(shouldReload_ ? "点击屏幕，重新加载" : "", attributes);
}

double YQBookshelfViewController::verticalOffsetForEmptyDataSet(platform::ScrollView&) {
  // Three cases by width: 320 gives -40, exactly 375 gives -34, and 414 gives 0.
  const double width = screenSize().width;
  if (width < 375) return -40;
  if (width == 375) return -34;
  return 0;
}

void YQBookshelfViewController::emptyDataSetDidTapView(platform::ScrollView& scrollView,
                                                       platform::View&) {
  // Taken off so that a second tap does not start another refresh; reloadCollectionView sets it
  // again if this load fails too.
  scrollView.setEmptyDataSetDelegate(nullptr);
  ensureApi();
  // Switched off again in loadBooks, when the current answer arrives or no page is left.
  api_->setShowProgressView(true);
  refreshBookshelf();
}

// ---- Edit mode

void YQBookshelfViewController::setBarsHidden(bool hidden) {
  searchController()->searchBar()->setHidden(hidden);
  // The screen may be outside a tab bar controller, and then only the search bar changes.
  if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(hidden);
}

// Enters edit mode. Paging and pull-to-refresh are taken away for as long as it lasts, and
// cancelAction gives them back.
void YQBookshelfViewController::longPressGesture() {
  if (books_.empty()) return;
  navigationItem()->setRightBarButtonItem(cancelItem());
  // Set before the reload and the button update, since both read it.
  editable_ = true;
  loadMoreFooter()->setEnabled(false);
  refreshControl()->removeFromSuperview();
  reloadCollectionView();
  updateDeleteButton();
  // Follows the reload, which would otherwise show the search bar again.
  setBarsHidden(true);
  auto bar = toolbar();
  const auto screen = screenSize();
  platform::View::animate(kToolbarSlideDuration, [bar, screen] {
    bar->setFrame(
        {0, screen.height - platform::Toolbar::kHeight, screen.width, platform::Toolbar::kHeight});
  });
}

// Leaves edit mode, both for the cancel item and after a deletion. The flag falls at once, but the
// cells and header change only when the toolbar has slid away.
void YQBookshelfViewController::cancelAction() {
  navigationItem()->setRightBarButtonItem(scanQRItem());
  editable_ = false;
  auto bar = toolbar();
  const auto screen = screenSize();
  platform::View::animate(
      kToolbarSlideDuration,
      [bar, screen] {
        bar->setFrame({0, screen.height, screen.width, platform::Toolbar::kHeight});
      },
      platform::weakly(self(), [](YQBookshelfViewController& screen, bool) {
        screen.setBarsHidden(false);
        screen.loadMoreFooter()->setEnabled(true);
        screen.collectionView()->addSubview(screen.refreshControl());
        // Comes after setBarsHidden(false), so that a shelf that has become empty hides its search
        // bar again.
        screen.reloadCollectionView();
      }));
}

void YQBookshelfViewController::updateDeleteButton() {
  auto button = deleteButton();
  // Counted from the grid's own selection, so no second tally has to be kept in step. Three
  // selected covers give "删除(3)".
  const auto selected = collectionView()->indexPathsForSelectedItems().size();
  if (editable_ && selected > 0) {
    button->setTitle(std::string(kDeleteTitle) + "(" + std::to_string(selected) + ")");
    button->setEnabled(true);
    button->setBackgroundColor(yq_themeColor());
  } else {
    button->setTitle(kDeleteTitle);
    button->setEnabled(false);
    button->setBackgroundColor(kDeleteDisabledColor);
  }
}

void YQBookshelfViewController::removeAction() {
  const auto selected = collectionView()->indexPathsForSelectedItems();
  if (editable_ && !selected.empty()) {
    std::vector<std::string> shelfIds;
    for (const auto& indexPath : selected) {
      // Positions past the end and books without a shelf_id are left out of the request.
      if (indexPath.item >= static_cast<int>(books_.size())) continue;
      if (const auto& id = books_[indexPath.item]->shelf_id) shelfIds.push_back(*id);
    }
    // The ids are gathered before cancelAction clears editable_, which the test above depends on.
    removeBooksWithShelfIds(shelfIds);
  }
  // Edit mode ends at once, without waiting for the answer.
  cancelAction();
}

// ---- Opening

void YQBookshelfViewController::didSelectedBook(
    const std::shared_ptr<YQBookOfBookshelfModel>& book) {
  // Null can come from the offer header when the recommendation has gone since it was shown.
  if (!book) return;
  // A single book is pushed onto this navigation stack with the tab bar hidden; a group is
  // presented over the screen instead.
  if (!book->is_group) {
    auto detail = std::make_shared<YQBookshelfDetailViewController>(book);
    detail->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(detail, true);
    return;
  }
  YQBookshelfGroupBooksViewController::presentGroup(shared_from_this(), book->bookname,
                                                    book->books);
}

void YQBookshelfViewController::scanQRAction() {
  auto scanner = std::make_shared<YQDiscoverScanViewController>();
  scanner->setHidesBottomBarWhenPushed(true);
  if (auto nav = navigationController()) nav->pushViewController(scanner, true);
}

// ---- Search

void YQBookshelfViewController::updateSearchResultsForSearchController(
    platform::SearchController& search) {
  const auto text = search.searchBar()->text();
  // Empty text asks for nothing and leaves the last results in place.
  if (YQTool::isEmptyString(text)) return;
  // Restarting the paging makes answers to earlier texts count as outdated, so a slow answer for
  // "a" cannot mix with the one for "ab".
  searchPages_.refresh();
  // Only the collected list is emptied; the results screen holds its own copy and keeps showing it
  // until the new answer arrives.
  searchBooks_.clear();
  loadBooksWithKeyword(text);
}

void YQBookshelfViewController::loadBooksWithKeyword(const std::string& keyword) {
  ensureApi();
  const auto request = searchPages_.next();
  if (!request) return;
  api_->getBooksOfBookshelfWithIndex(
      searchPages_.cursorText(), keyword,
      platform::weakly(self(), [request = *request](YQBookshelfViewController& screen,
                                                    YQBaseApi::List<YQBookOfBookshelfModel> list,
                                                    std::string next) {
        // Only the answer to the latest text is shown.
        if (!screen.searchPages_.take(request, std::move(next)).current) return;
        // Appends, so the caller has to empty searchBooks_ when the text changes.
        screen.searchBooks_.insert(screen.searchBooks_.end(), list.begin(), list.end());
        auto nav = std::dynamic_pointer_cast<platform::NavigationController>(
            screen.searchController()->searchResultsController());
        if (!nav) return;
        auto results = std::dynamic_pointer_cast<YQBookshelfSearchResultViewController>(
            nav->topViewController());
        if (!results) return;
        // Setting the books does not redraw the grid, so the reload has to follow.
        results->setBooks(screen.searchBooks_);
        results->reloadData();
      }));
}

void YQBookshelfViewController::bookshelfSearchResultViewController(
    YQBookshelfSearchResultViewController&, const std::shared_ptr<YQBookOfBookshelfModel>& book) {
  // The search stays active; only the keyboard goes.
  searchController()->searchBar()->searchTextField()->resignFirstResponder();
  // Takes the same way as a tap on the shelf, so groups among the results open as groups.
  didSelectedBook(book);
}
