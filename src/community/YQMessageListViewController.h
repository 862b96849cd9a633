#pragma once

#include <memory>

#include "community/YQMessageViewModel.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/EmptyDataSetView.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// The user's messages: likes and comments on the user's contents, paged with pull-to-refresh
// and load-more. A swipe deletes one, "清空" deletes all at once, and a tap opens the content a
// message is about. After an answer with no messages the list shows "暂无消息" and stays still.
class YQMessageListViewController : public platform::ViewController,
                                    public platform::TableViewDataSource,
                                    public platform::TableViewDelegate,
                                    public platform::EmptyDataSetSource {
 public:
  static constexpr const char* kPageName = "message.home";
  static constexpr const char* kEmptyTitle = "暂无消息";
  static constexpr double kEstimatedRowHeight = 100;

  const std::shared_ptr<YQMessageViewModel>& viewModel();
  const std::shared_ptr<platform::BarButtonItem>& clearItem();
  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<platform::RefreshControl>& refreshControl() const { return refresh_; }
  const std::shared_ptr<platform::LoadMoreFooter>& loadMoreFooter() const { return footer_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void refreshMessages();
  void reloadData();
  void clearAllAction();

  // Table.
  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView&,
                                                   const platform::IndexPath&) override;
  bool supportsSwipeToDelete(platform::TableView&) override { return true; }
  void commitEditingStyle(platform::TableView&, platform::TableViewCellEditingStyle,
                          const platform::IndexPath&) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override;
  void didSelectRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override;

  // Empty state.
  platform::ImagePtr imageForEmptyDataSet(platform::ScrollView&) override;
  std::optional<platform::AttributedString> titleForEmptyDataSet(platform::ScrollView&) override;
  double verticalOffsetForEmptyDataSet(platform::ScrollView&) override { return -100; }

 private:
  std::shared_ptr<YQMessageListViewController> self();

  std::shared_ptr<YQMessageViewModel> viewModel_;
  std::shared_ptr<platform::BarButtonItem> clearItem_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::RefreshControl> refresh_;
  std::shared_ptr<platform::LoadMoreFooter> footer_;
};
