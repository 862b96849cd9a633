#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/EmptyDataSetView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"
#include "records/YQArticleOfBookModel.h"

class YQArticlesOfBookCell;
class YQClassroomApi;
class YQWriteRecordNavView;

// The reader articles of one book, loaded once when the screen loads, with a toolbar button
// "阅读记录" that opens the compose menu. An article opens its content detail unless only
// readers who bought the book may see it.
class YQArticlesOfBookViewController : public platform::ViewController,
                                       public platform::TableViewDataSource,
                                       public platform::TableViewDelegate,
                                       public platform::EmptyDataSetSource {
 public:
  static constexpr const char* kPageName = "bookshelf.articleList";
  static constexpr const char* kLoadFailedMessage = "获取内容失败";
  static constexpr const char* kLockedMessage = "很抱歉，需要购买过此书才能查看本内容";
  static constexpr double kToolbarHeight = 44;
  static constexpr double kSectionGap = 10;
  using Articles = std::vector<std::shared_ptr<YQArticleOfBookModel>>;

  // The screen of the book with this ISBN id (empty: no book, nothing is asked).
  explicit YQArticlesOfBookViewController(std::string isbnId);
  ~YQArticlesOfBookViewController() override;
  std::string className() const override { return "YQArticlesOfBookViewController"; }

  const std::string& isbnId() const { return isbnId_; }
  // The title; none gives "文章列表". Set before the screen is shown.
  std::optional<std::string> bookname;
  void setBookname(std::optional<std::string> name) { bookname = std::move(name); }
  const Articles& articles() const { return articles_; }

  // Made on first use.
  const std::shared_ptr<platform::TableView>& tableView();
  const std::shared_ptr<platform::Toolbar>& toolbar();
  const std::shared_ptr<platform::Button>& writeButton();
  const std::shared_ptr<YQWriteRecordNavView>& writeRecordView();

  void loadArticles();
  // The placeholder only for an empty list; the table reloads.
  void reloadData();
  // The toolbar button: the compose menu, without a book.
  void addArticle();

  // Shared by every articles screen, made on first use.
  static YQArticlesOfBookCell& sizingCell();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView&,
                                                   const platform::IndexPath&) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override;
  std::optional<double> heightForHeaderInSection(platform::TableView&, int) override {
    return kSectionGap;
  }
  std::optional<double> heightForFooterInSection(platform::TableView&, int) override {
    return kSectionGap;
  }
  void didSelectRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override;

  platform::ImagePtr imageForEmptyDataSet(platform::ScrollView&) override;
  std::optional<platform::AttributedString> titleForEmptyDataSet(platform::ScrollView&) override;
  double verticalOffsetForEmptyDataSet(platform::ScrollView&) override { return -100; }

 private:
  void setupViews();

  std::string isbnId_;
  Articles articles_;
  std::shared_ptr<YQClassroomApi> api_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::Toolbar> toolbar_;
  std::shared_ptr<platform::Button> writeButton_;
  std::shared_ptr<YQWriteRecordNavView> writeRecordView_;
};
