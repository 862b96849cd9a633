#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/YQPagedLoading.h"
#include "platform/ui/EmptyDataSetView.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "records/YQFriendModel.h"
#include "service/YQFollowApi.h"

// What the follows list and the fans list share: a paged table of follow rows with
// pull-to-refresh and load-more, the empty-state placeholder after a load that leaves the list
// empty, the homepage of a tapped row, the unfollow confirmation and the follow calls. Each
// list says which page it asks for, which id of a record is the other user, its texts and
// what its row's button does.
class YQUserFriendListViewController : public platform::ViewController,
                                       public platform::TableViewDataSource,
                                       public platform::TableViewDelegate,
                                       public platform::EmptyDataSetSource {
 public:
  using Friends = std::vector<std::shared_ptr<YQFriendModel>>;
  static constexpr const char* kNoMoreData = "没有更多数据了~~";
  static constexpr const char* kConfirmUnfollow = "确定要取消关注？";
  static constexpr double kPlaceholderOffset = -100;

  ~YQUserFriendListViewController() override;

  const Friends& friends() const { return friends_; }
  const std::string& currentIndex() const { return pages_.cursorText(); }
  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<platform::RefreshControl>& refreshControl() const { return refresh_; }
  const std::shared_ptr<platform::LoadMoreFooter>& footer() const { return footer_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // The first page anew.
  void refresh();
  // The page at the cursor; past the last page only a message.
  void loadPage();
  void reloadData();

  int numberOfRowsInSection(platform::TableView&, int) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView& table,
                                                   const platform::IndexPath& path) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override;
  void didSelectRowAtIndexPath(platform::TableView& table,
                               const platform::IndexPath& path) override;

  platform::ImagePtr imageForEmptyDataSet(platform::ScrollView&) override;
  std::optional<platform::AttributedString> titleForEmptyDataSet(platform::ScrollView&) override;
  double verticalOffsetForEmptyDataSet(platform::ScrollView&) override;

 protected:
  YQUserFriendListViewController() = default;

  // What each list tells.
  virtual const char* pageName() const = 0;
  virtual const char* placeholderTitle() const = 0;
  virtual void requestPage(YQFollowApi& api, const std::string& cursor,
                           YQFollowApi::Friends::Done done) = 0;
  // The other user of a record: the followed user or the fan.
  virtual std::optional<std::string> friendId(const YQFriendModel& record) const = 0;
  // A tap on a row's button.
  virtual void followTapped(const std::shared_ptr<YQFriendModel>& record) = 0;
  // After a successful follow (true) or unfollow of the record's user.
  virtual void followChanged(const std::shared_ptr<YQFriendModel>& record, bool following) = 0;

  // Asks in an alert whether to stop following, then unfollows.
  void confirmUnfollow(const std::shared_ptr<YQFriendModel>& record);
  // Follows or unfollows the record's user; a failure shows `failure` and changes nothing.
  void changeFollow(const std::shared_ptr<YQFriendModel>& record, bool follow,
                    const std::string& failure);

  Friends friends_;

 private:
  std::shared_ptr<YQUserFriendListViewController> self();
  void answerPage(const YQPagedLoading::Request& request, const Friends& list,
                  const std::string& next);

  YQPagedLoading pages_;
  std::shared_ptr<YQFollowApi> api_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::RefreshControl> refresh_;
  std::shared_ptr<platform::LoadMoreFooter> footer_;
};
