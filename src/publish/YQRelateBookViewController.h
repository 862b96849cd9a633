/*
 * Declares a table screen that serves as its own data source, table delegate, search bar delegate
 * and empty-state source. The search side writes latestKeyword_, books_ and showsPlaceholder_, and
 * the table side reads the last two, so a change to them needs a reload to be seen. The object
 * must be owned by a shared_ptr, because it registers itself through shared_from_this.
 */
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/EmptyDataSetView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "publish/YQRelateBookViewControllerDelegate.h"

// A forward declaration is enough for the shared_ptr member; the full type is needed only where
// the object is made.
class YQBooksApi;

// The related-book picker: every change of the search text asks the service for books of that
// name; choosing one hands it to the composer and goes back.
class YQRelateBookViewController : public platform::ViewController,
                                   public platform::TableViewDataSource,
                                   public platform::TableViewDelegate,
                                   public platform::SearchBarDelegate,
                                   public platform::EmptyDataSetSource,
                                   public platform::EmptyDataSetDelegate {
 public:
  YQRelateBookViewController();
  ~YQRelateBookViewController() override;

  // Null when no delegate was set or it is gone; hold the returned pointer for the length of a
  // call.
  std::shared_ptr<YQRelateBookViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<YQRelateBookViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  const std::shared_ptr<platform::SearchBar>& searchBar();
  const std::shared_ptr<platform::View>& tableHeaderView();
  // Null until viewDidLoad has run.
  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
  // Raw elements of the service's answer: check that a key exists and its type before reading it.
  const std::vector<nlohmann::json>& books() const { return books_; }
  // Whether the last answer held no book ("未找到相关数据" shows while the list is empty).
  bool showsPlaceholder() const { return showsPlaceholder_; }

  void viewDidLoad() override;

  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView&,
                                                   const platform::IndexPath&) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override;
  void didSelectRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override;

  void searchBarTextDidChange(platform::SearchBar&, const std::string& text) override;
  void searchBarSearchButtonClicked(platform::SearchBar&) override;

  std::optional<platform::AttributedString> titleForEmptyDataSet(platform::ScrollView&) override;
  double verticalOffsetForEmptyDataSet(platform::ScrollView&) override { return -100; }
  bool emptyDataSetShouldDisplay(platform::ScrollView&) override { return showsPlaceholder_; }

  std::string className() const override { return "YQRelateBookViewController"; }

 private:
  // `keyword` is the text the request was sent with, compared with latestKeyword_ to tell a late
  // answer.
  void answered(const std::string& keyword, const nlohmann::json& answer);

  // Weak, so the picker does not keep its listener alive.
  std::weak_ptr<YQRelateBookViewControllerDelegate> delegate_;
  std::shared_ptr<platform::SearchBar> searchBar_;
  std::shared_ptr<platform::View> tableHeaderView_;
  std::shared_ptr<platform::TableView> tableView_;
  // Made at the first search with text that is not blank, then reused.
  std::shared_ptr<YQBooksApi> booksApi_;
  // The last answer that held books; an empty one does not clear it.
  std::vector<nlohmann::json> books_;
  // The text of the last search sent: only its answer counts.
  std::string latestKeyword_;
  // Starts false, so the screen does not say that nothing was found before a search was answered.
  bool showsPlaceholder_ = false;
};
