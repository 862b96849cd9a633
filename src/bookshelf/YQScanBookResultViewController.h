#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bookshelf/YQScanViewModel.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/EmptyDataSetView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "records/YQBookOfBookshelfModel.h"

class YQBooksApi;

// The books a scan found, one row each with a button that adds the book to the bookshelf or
// opens it; rows that are all one group not yet on the bookshelf are added at once from the
// navigation bar ("一键添加到书架"). After each confirmed add the bookshelves are told and the
// lookup runs again, so the rows show their new state. No books: an empty state.
class YQScanBookResultViewController : public platform::ViewController,
                                       public platform::TableViewDataSource,
                                       public platform::TableViewDelegate,
                                       public platform::EmptyDataSetSource {
 public:
  using Books = std::vector<std::shared_ptr<YQBookOfBookshelfModel>>;
  static constexpr const char* kPageName = "qrcode.addBookshelf";
  static constexpr double kRowHeight = 110;

  YQScanBookResultViewController();
  ~YQScanBookResultViewController() override;

  // Set by the opener before the screen is shown.
  Books books;
  int scanType = 0;  // 0 by ISBN, 1 by channel; others: the lookup is never repeated
  std::optional<std::string> resultId;

  const std::shared_ptr<YQScanViewModel>& scanViewModel() const { return scanViewModel_; }
  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
  bool isAllGroup() const { return isAllGroup_; }
  // The navigation button that adds a whole group, made on first use.
  const std::shared_ptr<platform::BarButtonItem>& addItem();

  void reloadData();
  void loadBookInfo();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView&,
                                                   const platform::IndexPath&) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override {
    return kRowHeight;
  }
  std::optional<double> heightForHeaderInSection(platform::TableView&, int) override { return 10; }

  platform::ImagePtr imageForEmptyDataSet(platform::ScrollView&) override;
  std::optional<platform::AttributedString> titleForEmptyDataSet(platform::ScrollView&) override;
  double verticalOffsetForEmptyDataSet(platform::ScrollView&) override { return -100; }

 private:
  void setupObservers();
  void booksDidChange();
  void addToBookshelfDidChange(bool added);
  void loadBooksWithGoods(const std::shared_ptr<YQBookOfBookshelfModel>& book);
  void addToBookshelf(const std::optional<std::string>& goodsId);
  void displayArticleController(const std::shared_ptr<YQBookOfBookshelfModel>& book);
  void displayGroupController(const Books& books, const std::optional<std::string>& goodsName);
  void addToBookshelfAction();
  // True when the rows are all one group that is not on the bookshelf yet.
  bool rowsAreOneNewGroup() const;

  std::shared_ptr<YQScanViewModel> scanViewModel_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::BarButtonItem> addItem_;
  std::unique_ptr<YQBooksApi> groupApi_;
  bool isAllGroup_ = false;
};
