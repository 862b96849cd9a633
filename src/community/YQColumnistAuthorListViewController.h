/*
 * Declares the author list as one use of the paged list template. The base keeps the records, the
 * cursor, the stored page and the refresh controls, and calls the protected overrides for
 * everything that depends on authors. The public wrappers only give base operations author names,
 * while the follow methods are this class's own.
 */
#pragma once

#include "community/YQColumnistPagedList.h"
#include "records/YQAuthorModel.h"

class YQContentApi;
class YQFollowApi;

// The "作家" list of the columnist screen: the columnists, each row with a follow button. A
// follow goes at once, an unfollow after "确定要取消关注？"; a row opens the homepage.
class YQColumnistAuthorListViewController : public YQColumnistPagedList<YQAuthorModel> {
 public:
  // Names the store's table and begins the stored key, so a changed value would leave pages
  // already stored unread.
  static constexpr const char* kCacheKey = "YQColumnistAuthorListViewController";
  static constexpr const char* kPageName = "column.authors";
  // Leaves 23 points under the cell's avatar, which ends at 17 + 60 = 77.
  static constexpr double kRowHeight = 100;
  static constexpr const char* kUnfollowQuestion = "确定要取消关注？";

  YQColumnistAuthorListViewController();
  ~YQColumnistAuthorListViewController() override;

  const Records& authors() const { return records(); }
  const std::shared_ptr<YQContentApi>& api() const { return api_; }
  const std::shared_ptr<YQFollowApi>& followApi() const { return followApi_; }
  void refreshAuthors() { refreshList(); }
  // Sends nothing before the first refresh, since only refreshAuthors makes the API object.
  void loadAuthors() { loadList(); }

  void followWithAuthor(const std::shared_ptr<YQAuthorModel>& author);
  void unfollowWithAuthor(const std::shared_ptr<YQAuthorModel>& author);
  // Changes the shown list only; no request is sent.
  void updateAuthorsWithAuthor(const std::shared_ptr<YQAuthorModel>& author);

  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView&,
                                                   const platform::IndexPath&) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override {
    return kRowHeight;
  }
  void didSelectRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override;

 protected:
  std::string cacheKey() const override { return kCacheKey; }
  std::string pageName() const override { return kPageName; }
  void configureTable(platform::TableView& table) override;
  void makeApi() override;
  bool requestPage(const std::optional<std::string>& index, Done done) override;

 private:
  std::shared_ptr<YQColumnistAuthorListViewController> self();
  void changeFollow(const std::shared_ptr<YQAuthorModel>& author, bool follow);
  void askToUnfollow(const std::shared_ptr<YQAuthorModel>& author);

  // Null until the first refresh, then kept for later pages.
  std::shared_ptr<YQContentApi> api_;
  // Null until the first follow or unfollow of a record.
  std::shared_ptr<YQFollowApi> followApi_;
};
