/*
 * Declares a screen that is its own table data source, table delegate, empty state source and
 * editing delegate. The table, refresh control and editing mode are built by their accessors on
 * first call, while the footer is made when the view loads. Paging state lives in pages_ and the
 * loaded rows in items_; the two change together when a page arrives.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/YQPagedLoading.h"
#include "platform/ui/EmptyDataSetView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "widgets/YQTableEditModeDelegate.h"

// Forward declarations are enough because these types are held by pointer; the constructor and
// destructor are therefore defined in the source file.
class YQFavoriteApi;
class YQFavoriteModel;
class YQTableEditMode;
namespace platform {
class LoadMoreFooter;
class RefreshControl;
}  // namespace platform

// The screen "收藏": the user's favourites page by page, a tap opens the content, and an
// editing mode removes several at once.
class YQUserFavoriteViewController : public platform::ViewController,
                                     public platform::TableViewDataSource,
                                     public platform::TableViewDelegate,
                                     public platform::EmptyDataSetSource,
                                     public YQTableEditModeDelegate {
 public:
  // Begins and ends the page view in the statistics, so both calls must use this same name.
  static constexpr const char* kPageName = "user.favorite";
  static constexpr double kRowHeight = 90;

  YQUserFavoriteViewController();
  ~YQUserFavoriteViewController() override;
  std::string className() const override { return "YQUserFavoriteViewController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Starts again from the first page, for the first load, a pull and after a deletion.
  void refreshFarvoites();
  // Asks for the next page; does nothing but stop the footer once the end is reached.
  void loadFarvoites();
  // Redraws from items_, switches the empty state and stops both loading indicators.
  void reloadData();
  // Deletes the rows selected in the editing mode, and returns without a request when none has a
  // usable collection id.
  void deleteFavorites();
  // Editing
  void deleteAction() override;
  void cancelAction() override;
  void deleteSelectedRows() override { deleteFavorites(); }

  const std::vector<std::shared_ptr<YQFavoriteModel>>& favoriteItems() const { return items_; }
  const std::optional<std::string>& currentIndex() const { return pages_.cursor(); }
  // Not const, because the first call creates the table; the same holds for refreshControl() and
  // editMode().
  const std::shared_ptr<platform::TableView>& tableView();
  const std::shared_ptr<platform::RefreshControl>& refreshControl();
  // Null until viewDidLoad has run.
  const std::shared_ptr<platform::LoadMoreFooter>& loadMoreFooter() const { return footer_; }
  // The editing mode: the toolbar and the bar items "删除", "取消", "全选", "删除(N)".
  const std::shared_ptr<YQTableEditMode>& editMode();

  // Table
  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView& table,
                                                   const platform::IndexPath& path) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override;
  void didSelectRowAtIndexPath(platform::TableView& table,
                               const platform::IndexPath& path) override;
  void didDeselectRowAtIndexPath(platform::TableView& table,
                                 const platform::IndexPath& path) override;
  bool canEditRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override {
    return true;
  }
  // Empty state
  platform::ImagePtr imageForEmptyDataSet(platform::ScrollView&) override;
  std::optional<platform::AttributedString> titleForEmptyDataSet(platform::ScrollView&) override;
  double verticalOffsetForEmptyDataSet(platform::ScrollView&) override { return -100; }

 private:
  std::shared_ptr<YQUserFavoriteViewController> self();
  std::weak_ptr<YQUserFavoriteViewController> weakSelf();
  void setTableViewEditing(bool editing);

  // Created by the first load or deletion, whichever comes first.
  std::unique_ptr<YQFavoriteApi> api_;
  // In display order: a row's number is its index here, which cells, taps and deletion rely on.
  std::vector<std::shared_ptr<YQFavoriteModel>> items_;
  // One page at a time: a second request for the same cursor would repeat its rows.
  YQPagedLoading pages_{{.startsAtFirstPage = false, .oneRequestAtATime = true}};
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::RefreshControl> refreshControl_;
  std::shared_ptr<platform::LoadMoreFooter> footer_;
  std::shared_ptr<YQTableEditMode> editMode_;
};
