#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ViewController.h"
#include "records/YQBookOfBookshelfModel.h"

// The books of one group as a grid of covers under the group's name, over a blurred view of
// the screen that opened it. A cover opens the book's detail; the close button dismisses the
// screen. The navigation bar stays transparent and without a title until the name has scrolled
// away. It makes no service call: the opener hands it the books.
class YQBookshelfGroupBooksViewController : public platform::ViewController,
                                            public platform::CollectionViewDataSource,
                                            public platform::CollectionViewDelegateFlowLayout {
 public:
  using Books = std::vector<std::shared_ptr<YQBookOfBookshelfModel>>;
  static constexpr double kInitialHeaderHeight = 90;

  // How the openers show it: a blur (extra light) behind everything in the screen's view, in a
  // navigation stack of its own presented over the full screen, so the opener shows through.
  static void presentGroup(const std::shared_ptr<platform::ViewController>& opener,
                           const std::optional<std::string>& bookname, const Books& books);

  const std::optional<std::string>& bookname() const { return bookname_; }
  void setBookname(std::optional<std::string> bookname);
  const Books& books() const { return books_; }
  // An equal list changes nothing; another one is kept and the grid reloads.
  void setBooks(const Books& books);
  const std::shared_ptr<platform::BarButtonItem>& backItem() const { return backItem_; }
  const std::shared_ptr<platform::CollectionView>& collectionView();
  double headerHeight() const { return headerHeight_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  int numberOfItemsInSection(platform::CollectionView&, int section) override;
  platform::CollectionViewCellPtr cellForItemAtIndexPath(platform::CollectionView&,
                                                         const platform::IndexPath&) override;
  std::shared_ptr<platform::CollectionReusableView> viewForSupplementaryElementOfKind(
      platform::CollectionView&, const std::string& kind, const platform::IndexPath&) override;
  std::optional<platform::Size> referenceSizeForHeaderInSection(platform::CollectionView&,
                                                                platform::CollectionViewFlowLayout&,
                                                                int) override;
  void didSelectItemAtIndexPath(platform::CollectionView&, const platform::IndexPath&) override;
  void scrollViewDidScroll(platform::ScrollView&) override;

 private:
  // Transparent and untitled while the header shows, else the normal bar with the name.
  void updateNavigationBar();
  void restoreNavigationBar();

  std::optional<std::string> bookname_;
  Books books_;
  std::shared_ptr<platform::BarButtonItem> backItem_;
  std::shared_ptr<platform::CollectionView> collectionView_;
  double headerHeight_ = kInitialHeaderHeight;
};
