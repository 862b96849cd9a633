#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bookshelf/YQBookshelfSearchResultViewController.h"
#include "foundation/YQPagedLoading.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/EmptyDataSetView.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/SearchController.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"
#include "records/YQBookOfBookshelfModel.h"

class YQBooksApi;
class YQBookshelfGridLayout;
class YQBookshelfSearchController;

// The bookshelf: the user's picture books in a paged grid standing on shelves, with a search
// bar, the recommended book above the grid when the service has one, a scan button, a
// long-press edit mode that deletes several books at once, and a local copy of the last list
// so that the shelf shows at once on the next start. Every bookshelf refreshes from page "1"
// when the bookshelf-updated notice is posted, on screen or not.
class YQBookshelfViewController : public platform::ViewController,
                                  public platform::CollectionViewDataSource,
                                  public platform::CollectionViewDelegateFlowLayout,
                                  public platform::EmptyDataSetSource,
                                  public platform::EmptyDataSetDelegate,
                                  public platform::SearchResultsUpdating,
                                  public YQBookshelfSearchResultViewControllerDelegate {
 public:
  using Books = std::vector<std::shared_ptr<YQBookOfBookshelfModel>>;

  // Posted (no object, no user information) after books were added to the bookshelf.
  static constexpr const char* kBookshelfUpdatedNotification =
      "com.syw.userBookshelfUpdatedNotification";
  // The local copy: one table of the key/object database, the list and the recommended book,
  // each under its key followed by the account's id (YQUserScopedKey::forKey).
  static constexpr const char* kLocalTable = "YQBookshelfViewController";
  static constexpr const char* kBookListKey = "YQBookList";
  static constexpr const char* kRecommendBookKey = "YQRecommandBook";
  static constexpr const char* kPageName = "bookshelf.home";
  static constexpr double kLocalRefreshDelay = 1.0;
  static constexpr double kToolbarSlideDuration = 0.3;
  // The content offset that keeps the search field under the navigation bar.
  static constexpr double kHiddenSearchOffset = -25;

  YQBookshelfViewController();
  ~YQBookshelfViewController() override;

  // ---- State
  const Books& books() const { return books_; }
  const std::string& currentIndex() const { return pages_.cursorText(); }
  const std::optional<std::string>& totalPage() const { return pages_.lastPage(); }
  const std::shared_ptr<YQBookOfBookshelfModel>& recommendBook() const { return recommendBook_; }
  bool editable() const { return editable_; }
  bool shouldReload() const { return shouldReload_; }
  bool shouldHideSearchBar() const { return shouldHideSearchBar_; }
  const Books& searchBooks() const { return searchBooks_; }
  const std::string& searchIndex() const { return searchPages_.cursorText(); }
  const std::shared_ptr<YQBooksApi>& booksApi() const { return api_; }

  // ---- Views
  const std::shared_ptr<platform::CollectionView>& collectionView();
  const std::shared_ptr<YQBookshelfGridLayout>& shelfGridLayout();
  const std::shared_ptr<platform::RefreshControl>& refreshControl();
  const std::shared_ptr<platform::LoadMoreFooter>& loadMoreFooter();
  const std::shared_ptr<YQBookshelfSearchController>& searchController();
  const std::shared_ptr<platform::Toolbar>& toolbar();
  const std::shared_ptr<platform::Button>& deleteButton();
  const std::shared_ptr<platform::BarButtonItem>& scanQRItem();
  const std::shared_ptr<platform::BarButtonItem>& cancelItem();

  // ---- Operations
  // From page "1": the recommended book first, then the page.
  void refreshBookshelf();
  void loadRecomendBook();
  // The next page, unless the last answer's total has been passed.
  void loadBooks();
  void reloadCollectionView();
  void syncDataToLocal();
  void fecthDataWithLocal();
  void bookshelfUpdatedNotification();
  void scanQRAction();
  void longPressGesture();
  void cancelAction();
  void removeAction();
  void removeBooksWithShelfIds(const std::vector<std::string>& shelfIds);
  void updateDeleteButton();
  // A single book's detail is pushed; a group's books are presented over the shelf.
  void didSelectedBook(const std::shared_ptr<YQBookOfBookshelfModel>& book);
  void loadBooksWithKeyword(const std::string& keyword);

  // ---- Life cycle
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // ---- Grid
  int numberOfItemsInSection(platform::CollectionView&, int section) override;
  platform::CollectionViewCellPtr cellForItemAtIndexPath(platform::CollectionView&,
                                                         const platform::IndexPath&) override;
  std::shared_ptr<platform::CollectionReusableView> viewForSupplementaryElementOfKind(
      platform::CollectionView&, const std::string& kind, const platform::IndexPath&) override;
  void didSelectItemAtIndexPath(platform::CollectionView&, const platform::IndexPath&) override;
  void didDeselectItemAtIndexPath(platform::CollectionView&, const platform::IndexPath&) override;
  void scrollViewDidEndDragging(platform::ScrollView&, bool willDecelerate) override;

  // ---- Empty shelf
  platform::ImagePtr imageForEmptyDataSet(platform::ScrollView&) override;
  std::optional<platform::AttributedString> descriptionForEmptyDataSet(
      platform::ScrollView&) override;
  double verticalOffsetForEmptyDataSet(platform::ScrollView&) override;
  void emptyDataSetDidTapView(platform::ScrollView&, platform::View&) override;

  // ---- Search
  void updateSearchResultsForSearchController(platform::SearchController&) override;
  void bookshelfSearchResultViewController(
      YQBookshelfSearchResultViewController&,
      const std::shared_ptr<YQBookOfBookshelfModel>& book) override;

 private:
  std::shared_ptr<YQBookshelfViewController> self();
  void setupNotifications();
  void setBarsHidden(bool hidden);
  void ensureApi();

  Books books_;
  // Page numbers from "1"; the shelf ends at the next page "-1" or past the last page the
  // service tells.
  YQPagedLoading pages_{{.firstPage = "1"}};
  std::shared_ptr<YQBookOfBookshelfModel> recommendBook_;
  // The keys of the local copy of the account this shelf was made for (none signed in: no
  // copy is read or written).
  std::optional<std::string> listKey_;
  std::optional<std::string> recommendKey_;
  bool editable_ = false;
  bool shouldReload_ = false;
  bool shouldHideSearchBar_ = true;
  Books searchBooks_;
  // Only the answer to the latest text is shown.
  YQPagedLoading searchPages_{{.endMarker = std::nullopt, .latestRequestOnly = true}};

  std::shared_ptr<YQBooksApi> api_;
  std::shared_ptr<platform::CollectionView> collectionView_;
  std::shared_ptr<YQBookshelfGridLayout> shelfGridLayout_;
  std::shared_ptr<platform::RefreshControl> refreshControl_;
  std::shared_ptr<platform::LoadMoreFooter> loadMoreFooter_;
  std::shared_ptr<YQBookshelfSearchController> searchController_;
  std::shared_ptr<YQBookshelfSearchResultViewController> searchResults_;
  std::shared_ptr<platform::Toolbar> toolbar_;
  std::shared_ptr<platform::Button> deleteButton_;
  std::shared_ptr<platform::BarButtonItem> scanQRItem_;
  std::shared_ptr<platform::BarButtonItem> cancelItem_;
};
