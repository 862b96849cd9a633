/*
 * Declares the search result screen and the interface through which it reports a choice. The
 * screen does no searching: its owner gives it the books, asks it to reload and receives the
 * tapped book through the delegate, which decides what opens.
 */
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/EmptyDataSetView.h"
#include "platform/ui/ViewController.h"
#include "records/YQBookOfBookshelfModel.h"

// Declared ahead because the delegate's method takes the screen by reference.
class YQBookshelfSearchResultViewController;

// Told which result the person chose.
class YQBookshelfSearchResultViewControllerDelegate {
 public:
  virtual ~YQBookshelfSearchResultViewControllerDelegate() = default;
  // The empty body lets a listener leave the choice unhandled.
  virtual void bookshelfSearchResultViewController(YQBookshelfSearchResultViewController&,
                                                   const std::shared_ptr<YQBookOfBookshelfModel>&) {
  }
};

// The books a bookshelf search found, as covers in a plain grid (no shelves, no header), or
// "没有找到你想要的书" when it found none.
class YQBookshelfSearchResultViewController : public platform::ViewController,
                                              public platform::CollectionViewDataSource,
                                              public platform::CollectionViewDelegateFlowLayout,
                                              public platform::EmptyDataSetSource {
 public:
  using Books = std::vector<std::shared_ptr<YQBookOfBookshelfModel>>;
  static constexpr double kBottomGap = 49;

  // Held weakly, so an owner that is also the listener and keeps this screen in a shared_ptr forms
  // no ownership cycle.
  std::weak_ptr<YQBookshelfSearchResultViewControllerDelegate> delegate;

  const Books& books() const { return books_; }
  // Copies the list of pointers, not the books, and leaves the grid as it is until reloadData.
  void setBooks(const Books& books) { books_ = books; }
  // Shows the placeholder only while there are no books, and reloads the grid.
  void reloadData();
  // Creates the grid on the first call, so reloadData works even before viewDidLoad.
  const std::shared_ptr<platform::CollectionView>& collectionView();

  void viewDidLoad() override;

  int numberOfItemsInSection(platform::CollectionView&, int section) override;
  platform::CollectionViewCellPtr cellForItemAtIndexPath(platform::CollectionView&,
                                                         const platform::IndexPath&) override;
  void didSelectItemAtIndexPath(platform::CollectionView&, const platform::IndexPath&) override;

  platform::ImagePtr imageForEmptyDataSet(platform::ScrollView&) override;
  std::optional<platform::AttributedString> titleForEmptyDataSet(platform::ScrollView&) override;
  double verticalOffsetForEmptyDataSet(platform::ScrollView&) override { return -100; }

 private:
  Books books_;
  std::shared_ptr<platform::CollectionView> collectionView_;
};
