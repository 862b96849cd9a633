#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/YQPagedLoading.h"
#include "platform/ui/EmptyDataSetView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class YQBabyModel;
class YQCommonApi;
class YQContentApi;
class YQShareAppView;
class YQUserArticleModel;
class YQUserDiaryBabyBarView;
class YQWriteRecordNavView;
namespace platform {
class BarButtonItem;
class Button;
class LoadMoreFooter;
class Toolbar;
}  // namespace platform

// The signed-in user's own published records as a time line, all children's or one child's
// (chosen in the child filter bar), paged by load-more; a row opens its record, the share item
// shares a link to the user's homepage and "阅读记录" opens the compose menu. The diary and the
// article screens are this one screen with the few differences of their Variant.
class YQUserTimelineViewController : public platform::ViewController,
                                     public platform::TableViewDataSource,
                                     public platform::TableViewDelegate,
                                     public platform::EmptyDataSetSource {
 public:
  using Articles = std::vector<std::shared_ptr<YQUserArticleModel>>;
  using Babies = std::vector<std::shared_ptr<YQBabyModel>>;
  static constexpr const char* kPageName = "user.diary";
  static constexpr const char* kNewContentNotification = "com.syw.addNewContentSuccessNotification";
  static constexpr double kRowHeight = 99;

  ~YQUserTimelineViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // The shown list from its first page.
  void refreshAllArticels();
  void loadAllBabyArticles();
  void loadSomeBabyArticles();
  // Shows the empty state while the shown list is empty, and reloads the table.
  void reloadData();
  void shareAction();
  void addDiary();

  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<platform::Toolbar>& toolbar() const { return toolbar_; }
  const std::shared_ptr<platform::Button>& writeButton() const { return writeButton_; }
  const std::shared_ptr<platform::LoadMoreFooter>& loadMoreFooter() const { return footer_; }
  const std::shared_ptr<YQUserDiaryBabyBarView>& babyView() const { return babyView_; }
  const std::shared_ptr<platform::BarButtonItem>& shareItem() const { return shareItem_; }
  const std::shared_ptr<YQShareAppView>& shareView() const { return shareView_; }
  const std::shared_ptr<YQWriteRecordNavView>& writeRecordView() const { return writeRecordView_; }
  const Babies& babies() const { return babies_; }
  const std::shared_ptr<YQBabyModel>& currentBaby() const { return currentBaby_; }
  const Articles& articles() const { return articles_; }
  const Articles& babyArticles() const { return babyArticles_; }
  const std::string& artilcesIndex() const { return allPages_.cursorText(); }
  const std::string& babyArticlesIndex() const { return babyPages_.cursorText(); }
  // The list the table shows: the chosen child's, else all children's.
  const Articles& shownArticles() const { return currentBaby_ ? babyArticles_ : articles_; }

  // Table
  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView& table,
                                                   const platform::IndexPath& path) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override {
    return kRowHeight;
  }
  std::optional<double> heightForHeaderInSection(platform::TableView&, int) override;
  void didSelectRowAtIndexPath(platform::TableView& table,
                               const platform::IndexPath& path) override;

  // Empty state
  platform::ImagePtr imageForEmptyDataSet(platform::ScrollView&) override;
  std::optional<platform::AttributedString> titleForEmptyDataSet(platform::ScrollView&) override;
  double verticalOffsetForEmptyDataSet(platform::ScrollView&) override;
  double spaceHeightForEmptyDataSet(platform::ScrollView&) override { return 22; }
  std::optional<platform::Color> backgroundColorForEmptyDataSet(platform::ScrollView&) override;

 protected:
  // What sets the diary and the article screens apart.
  struct Variant {
    std::string title;
    bool articleRows;              // the article list's rows, else the diary's
    bool grouped;                  // grouped with separators and an 8-point section header
    bool holdsScrollWhileLoading;  // no scrolling from a page request until its answer
    bool emptyStateBackground;     // the empty state on the theme background
  };
  explicit YQUserTimelineViewController(Variant variant);

 private:
  std::shared_ptr<YQUserTimelineViewController> self();
  void setupViews();
  void loadBabies();
  void setupNotification();
  void selectAll();
  void selectBaby(int index);
  // Asks for the next page of one list; the answer lands only while it answers that list's
  // latest load for the same choice.
  void loadPage(bool ofBaby);
  void loadShareUserInfo();
  void showShareView();
  std::string textRowIdentifier() const;
  std::string mediaRowIdentifier() const;

  Variant variant_;
  Babies babies_;
  std::shared_ptr<YQBabyModel> currentBaby_;
  Articles articles_;
  Articles babyArticles_;
  // Each list takes only the answer to its latest load.
  YQPagedLoading allPages_{{.latestRequestOnly = true}};
  YQPagedLoading babyPages_{{.latestRequestOnly = true}};
  // The latest load of both lists, whose answer gives scrolling back.
  int lastLoad_ = 0;
  std::optional<std::string> shareUrl_, shareTitle_, shareText_, shareImageUrl_;
  std::shared_ptr<YQContentApi> contentApi_;
  std::shared_ptr<YQCommonApi> commonApi_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::Toolbar> toolbar_;
  std::shared_ptr<platform::Button> writeButton_;
  std::shared_ptr<platform::LoadMoreFooter> footer_;
  std::shared_ptr<platform::BarButtonItem> shareItem_;
  std::shared_ptr<YQUserDiaryBabyBarView> babyView_;
  std::shared_ptr<YQShareAppView> shareView_;
  std::shared_ptr<YQWriteRecordNavView> writeRecordView_;
};
