/*
 * Fills in the hooks of a generic paged list for article records: the base class holds the
 * records, while this one sets up the table, starts page requests and turns articles into rows.
 */
#pragma once

#include "community/YQColumnistPagedList.h"
#include "records/YQContentModel.h"

class YQContentApi;

// The "文章" list of the columnist screen: the columnists' articles, an audio article with its
// own inline player. A row opens the article; the author's name opens the author's homepage.
class YQColumnistArticleListViewController : public YQColumnistPagedList<YQContentModel> {
 public:
  static constexpr const char* kCacheKey = "YQColumnistArticleListViewController";
  static constexpr const char* kPageName = "column.articles";
  // Just the table's first guess; heightForRowAtIndexPath() gives the measured height.
  static constexpr double kEstimatedRowHeight = 385;

  YQColumnistArticleListViewController();
  ~YQColumnistArticleListViewController() override;

  const Records& articles() const { return records(); }
  const std::shared_ptr<YQContentApi>& api() const { return api_; }
  void refreshArticles() { refreshList(); }
  void loadArticles() { loadList(); }

  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView&,
                                                   const platform::IndexPath&) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override;
  void didSelectRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override;

 protected:
  std::string cacheKey() const override { return kCacheKey; }
  std::string pageName() const override { return kPageName; }
  void configureTable(platform::TableView& table) override;
  void makeApi() override;
  // Returns whether a request was started; on false, `done` is not called.
  bool requestPage(const std::optional<std::string>& index, Done done) override;

 private:
  // Reached from the handler that cellForRowAtIndexPath() sets on a row.
  void pushUserHomePage(const std::optional<std::string>& userId);

  // Null until makeApi() runs, which creates it once and keeps it on later calls.
  std::shared_ptr<YQContentApi> api_;
};
