#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/EmptyDataSetView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "records/YQArticleOfBookModel.h"

// The reader shares of a book, handed over by the book's detail: one row each; a row opens the
// content's detail (the video detail for a video), whoever may see it.
class YQBookshelfArticlesViewController : public platform::ViewController,
                                          public platform::TableViewDataSource,
                                          public platform::TableViewDelegate,
                                          public platform::EmptyDataSetSource {
 public:
  static constexpr const char* kPageName = "bookshelf.articles";
  static constexpr double kRowHeight = 100;
  using Articles = std::vector<std::shared_ptr<YQArticleOfBookModel>>;

  explicit YQBookshelfArticlesViewController(Articles articles);
  std::string className() const override { return "YQBookshelfArticlesViewController"; }

  const Articles& articles() const { return articles_; }
  // Replaces the list; the placeholder shows only for an empty one.
  void setArticles(Articles articles);
  const std::optional<std::string>& isbnId() const { return isbnId_; }
  void setIsbnId(std::optional<std::string> id) { isbnId_ = std::move(id); }
  const std::optional<std::string>& bookname() const { return bookname_; }
  void setBookname(std::optional<std::string> name) { bookname_ = std::move(name); }
  const std::shared_ptr<platform::TableView>& tableView();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView&,
                                                   const platform::IndexPath&) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override {
    return kRowHeight;
  }
  void didSelectRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override;

  platform::ImagePtr imageForEmptyDataSet(platform::ScrollView&) override {
    return emptyListImage();
  }
  std::optional<platform::AttributedString> titleForEmptyDataSet(platform::ScrollView&) override {
    return emptyListTitle();
  }
  double verticalOffsetForEmptyDataSet(platform::ScrollView&) override { return -100; }

  // The detail screen of an article: the video detail for content type "2", else the content
  // detail with the type's screen number.
  static std::shared_ptr<platform::ViewController> detailScreen(
      const YQArticleOfBookModel& article);
  // The placeholder of an empty list of a book's articles.
  static platform::ImagePtr emptyListImage();
  static platform::AttributedString emptyListTitle();

 private:
  Articles articles_;
  std::optional<std::string> isbnId_;
  std::optional<std::string> bookname_;
  std::shared_ptr<platform::TableView> tableView_;
};
