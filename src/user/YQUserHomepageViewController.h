#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/YQPagedLoading.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class YQBabyModel;
class YQContentApi;
class YQFollowApi;
class YQUserArticleModel;
class YQUserDiaryBabyBarView;
class YQUserHomePageModel;
namespace platform {
class Button;
class ImageView;
class Label;
class LoadMoreFooter;
class NavigationBar;
}  // namespace platform

// The homepage of one user: a header with avatar, name, counters, signature, place and the
// follow button, a child filter bar for a user with children, and below it the user's records
// (all of them, or one child's under the child card and "宝宝学习记录"). Rows open their
// record. The navigation bar is transparent over the header and opaque past it.
class YQUserHomepageViewController : public platform::ViewController,
                                     public platform::TableViewDataSource,
                                     public platform::TableViewDelegate {
 public:
  using Articles = std::vector<std::shared_ptr<YQUserArticleModel>>;
  static constexpr const char* kPageName = "user.homepage";
  static constexpr double kHeaderHeight = 248;
  static constexpr double kHeaderWithBabiesHeight = 337;
  // Past this offset the header has scrolled away and the bar turns opaque.
  static constexpr double kTransparentOffset = 148;

  explicit YQUserHomepageViewController(std::string userId);
  ~YQUserHomepageViewController() override;

  const std::string& userId() const { return userId_; }
  // A child of an opened link: kept, but the screen starts with all records whatever it holds.
  std::optional<std::string> babyId;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void loadUserInfo();
  void updateUserInfo();
  // The active list from its first page.
  void refreshArticles();
  void loadArticles();
  void loadSomeBabyArticles();
  void followAction();
  void setNavigationBarTransparent(bool transparent);

  const std::shared_ptr<YQUserHomePageModel>& userInfo() const { return userInfo_; }
  const std::shared_ptr<YQBabyModel>& currentBaby() const { return currentBaby_; }
  const Articles& articles() const { return articles_; }
  const Articles& babyArticles() const { return babyArticles_; }
  const std::optional<std::string>& articlesIndex() const { return allPages_.cursor(); }
  const std::optional<std::string>& babyArticlesIndex() const { return babyPages_.cursor(); }
  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<platform::LoadMoreFooter>& loadMoreFooter() const { return footer_; }
  const std::shared_ptr<YQUserDiaryBabyBarView>& babyView() const { return babyView_; }
  const std::shared_ptr<platform::ImageView>& avatarView() const { return avatarView_; }
  const std::shared_ptr<platform::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<platform::Label>& countLabel() const { return countLabel_; }
  const std::shared_ptr<platform::Label>& twitterLabel() const { return twitterLabel_; }
  const std::shared_ptr<platform::Label>& locationLabel() const { return locationLabel_; }
  const std::shared_ptr<platform::Button>& followButton() const { return followButton_; }

  // Table
  int numberOfSectionsInTableView(platform::TableView&) override;
  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView& table,
                                                   const platform::IndexPath& path) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView& table,
                                                const platform::IndexPath& path) override;
  std::optional<double> heightForHeaderInSection(platform::TableView&, int section) override;
  std::optional<double> heightForFooterInSection(platform::TableView&, int) override;
  platform::ViewPtr viewForHeaderInSection(platform::TableView&, int section) override;
  void didSelectRowAtIndexPath(platform::TableView& table,
                               const platform::IndexPath& path) override;
  void scrollViewDidScroll(platform::ScrollView& scrollView) override;

 private:
  std::shared_ptr<YQUserHomepageViewController> self();
  // The header in its variant with or without the filter bar; the one set of header views
  // moves into it.
  std::shared_ptr<platform::View> makeHeader(bool withBabies);
  void updateFollowButtonWithFollow(bool follow);
  void followUser();
  void unfollowUser();
  void loadPage(bool ofBaby);
  bool isColumnist() const;
  // The active list's record at a row, or none beyond it.
  std::shared_ptr<YQUserArticleModel> recordAt(const platform::IndexPath& path) const;

  std::string userId_;
  std::shared_ptr<YQUserHomePageModel> userInfo_;
  std::shared_ptr<YQBabyModel> currentBaby_;
  Articles articles_;
  Articles babyArticles_;
  // Each list takes only the answer to its latest load; its cursor is nothing until the first.
  YQPagedLoading allPages_{{.startsAtFirstPage = false, .latestRequestOnly = true}};
  YQPagedLoading babyPages_{{.startsAtFirstPage = false, .latestRequestOnly = true}};
  std::shared_ptr<YQContentApi> contentApi_;
  std::shared_ptr<YQFollowApi> followApi_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::LoadMoreFooter> footer_;
  std::shared_ptr<YQUserDiaryBabyBarView> babyView_;
  std::shared_ptr<platform::ImageView> backgroundView_;
  std::shared_ptr<platform::View> lineView_;
  std::shared_ptr<platform::ImageView> avatarView_;
  std::shared_ptr<platform::Label> nameLabel_;
  std::shared_ptr<platform::Label> countLabel_;
  std::shared_ptr<platform::Label> twitterLabel_;
  std::shared_ptr<platform::ImageView> locationView_;
  std::shared_ptr<platform::Label> locationLabel_;
  std::shared_ptr<platform::Button> followButton_;
  std::weak_ptr<platform::NavigationBar> navigationBar_;
};
