/*
 * Declares a screen that is its own table data source and delegate and that owns its views, its
 * API objects and the data they show. Create it through a shared_ptr, give it the child with
 * setBabyModel and only then let the view load. The loads write babyModel_, babyRecords_ and
 * recordPages_, and the table methods only read the first two. Some parts are built by their
 * accessors on first use, others in viewDidLoad.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/YQPagedLoading.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class YQBabyApi;
class YQBabyModel;
class YQCommonApi;
class YQContentApi;
class YQShareAppView;
class YQUserArticleModel;
namespace platform {
class BarButtonItem;
class LoadMoreFooter;
class RefreshControl;
}  // namespace platform

// One child of the signed-in user: avatar, name, birthday, sex, the reading-count row and the
// child's learning records page by page. The navigation button opens a sheet to share the
// profile, edit the child or delete it.
class YQBabyProfileViewController : public platform::ViewController,
                                    public platform::TableViewDataSource,
                                    public platform::TableViewDelegate {
 public:
  using Text = std::optional<std::string>;
  static constexpr const char* kPageName = "baby.profile";
  // Posted by this screen after a successful delete, whereas the next one is observed here and
  // makes the screen reload the child.
  static constexpr const char* kDeleteNotification = "com.syw.babyDeleteBabyNotification";
  static constexpr const char* kInfoChangeNotification = "com.syw.babyInfoChangeNotification";

  YQBabyProfileViewController();
  ~YQBabyProfileViewController() override;

  const std::shared_ptr<YQBabyModel>& babyModel() const { return babyModel_; }
  // Only stores the child. A screen already on display needs refreshAll afterwards, or it keeps
  // showing the old rows.
  void setBabyModel(const std::shared_ptr<YQBabyModel>& baby) { babyModel_ = baby; }
  const std::vector<std::shared_ptr<YQUserArticleModel>>& babyRecords() const {
    return babyRecords_;
  }
  const std::string& currentIndex() const { return recordPages_.cursorText(); }
  const Text& shareUrl() const { return shareUrl_; }
  const Text& shareTitle() const { return shareTitle_; }
  const Text& shareText() const { return shareText_; }
  const Text& shareImageUrl() const { return shareImageUrl_; }
  // Builds a new list on each call, so don't keep references into a result that isn't stored.
  std::vector<std::map<std::string, std::string>> keysArray() const;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void refreshAll();
  void loadBabyInfo();
  void loadBabyRecords();
  void moreAction(platform::BarButtonItem& sender);
  void loadShareUserInfo();
  void showShareView();
  void confirmDelete();
  // Sends the request without asking; the user's path to it goes through confirmDelete.
  void deleteBaby();
  void setupNotification();
  void updateBabyInfo();

  const std::shared_ptr<platform::TableView>& tableView();
  const std::shared_ptr<platform::BarButtonItem>& moreItem();
  const std::shared_ptr<YQShareAppView>& shareView();
  // Null until viewDidLoad has run, and so is the footer; unlike tableView(), these accessors
  // create nothing.
  const std::shared_ptr<platform::RefreshControl>& refreshControl() const { return refresh_; }
  const std::shared_ptr<platform::LoadMoreFooter>& loadMoreFooter() const { return footer_; }

  int numberOfSectionsInTableView(platform::TableView&) override;
  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView& table,
                                                   const platform::IndexPath& path) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath& path) override;
  std::optional<double> heightForHeaderInSection(platform::TableView&, int section) override;
  std::optional<double> heightForFooterInSection(platform::TableView&, int) override;
  platform::ViewPtr viewForHeaderInSection(platform::TableView&, int section) override;
  void didSelectRowAtIndexPath(platform::TableView& table,
                               const platform::IndexPath& path) override;

 private:
  std::shared_ptr<YQBabyProfileViewController> strongSelf();
  YQBabyApi& babyApi();
  YQContentApi& contentApi();
  YQCommonApi& commonApi();
  // Takes the answer to one page request, whether it worked or not.
  void finishRecords(const YQPagedLoading::Request& request,
                     std::vector<std::shared_ptr<YQUserArticleModel>> records, std::string next);

  // Null is allowed: the table is then empty, and loading, sharing and deleting do nothing.
  std::shared_ptr<YQBabyModel> babyModel_;
  // Grows together with recordPages_, so change the two only through finishRecords; otherwise the
  // cursor no longer matches the rows.
  std::vector<std::shared_ptr<YQUserArticleModel>> babyRecords_;
  // Offsets from "0"; "-1" when no page follows.
  YQPagedLoading recordPages_;
  // The four share values come from one reply. The address and the text together mark it as
  // present, and they are kept for the life of the screen.
  Text shareUrl_;
  Text shareTitle_;
  Text shareText_;
  Text shareImageUrl_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::BarButtonItem> moreItem_;
  std::shared_ptr<YQShareAppView> shareView_;
  std::shared_ptr<platform::RefreshControl> refresh_;
  std::shared_ptr<platform::LoadMoreFooter> footer_;
  // Owned here, so requests held by these objects must not hold the screen strongly for longer
  // than they run.
  std::shared_ptr<YQBabyApi> babyApi_;
  std::shared_ptr<YQContentApi> contentApi_;
  std::shared_ptr<YQCommonApi> commonApi_;
};
