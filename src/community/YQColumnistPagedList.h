#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/YQDBManager.h"
#include "foundation/YQPagedLoading.h"
#include "foundation/YQTheme.h"
#include "foundation/YQUserScopedKey.h"
#include "platform/base/MainQueue.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/Display.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// The frame both columnist lists share: a screen whose view is its table, paged with
// pull-to-refresh and load-more, whose first 20 records are kept in the key/object store (a
// table and key named after the list) when it disappears, shown at once the next time it
// loads and refreshed a second later.
template <class Record>
class YQColumnistPagedList : public platform::ViewController,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate {
 public:
  using Records = std::vector<std::shared_ptr<Record>>;
  using Done = std::function<void(Records, std::string)>;
  static constexpr std::size_t kCachedCount = 20;
  static constexpr double kCachedRefreshDelay = 1;

  const Records& records() const { return records_; }
  // The cursor of the next page: nothing before the first refresh, "-1" after the last page.
  const std::optional<std::string>& currentIndex() const { return pages_.cursor(); }
  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<platform::RefreshControl>& refreshControl() const { return refresh_; }
  const std::shared_ptr<platform::LoadMoreFooter>& loadMoreFooter() const { return footer_; }

  void loadView() override {
    tableView_ = std::make_shared<platform::TableView>(platform::Display::main().bounds(),
                                                       platform::TableViewStyle::Plain);
    setView(tableView_);
  }

  void viewDidLoad() override {
    tableView_->setBackgroundColor(yq_backgroundColor());
    tableView_->setTableFooterView(std::make_shared<platform::View>());
    tableView_->setDataSource(selfList());
    tableView_->setDelegate(selfList());
    configureTable(*tableView_);
    std::weak_ptr<YQColumnistPagedList> weak = selfList();
    footer_ = platform::LoadMoreFooter::make([weak] {
      if (auto list = weak.lock()) list->loadList();
    });
    tableView_->addSubview(footer_);
    refresh_ = std::make_shared<platform::RefreshControl>();
    refresh_->addTarget(
        [weak](platform::Control&) {
          if (auto list = weak.lock()) list->refreshList();
        },
        platform::ControlEventValueChanged);
    tableView_->addSubview(refresh_);
    fecthDataWithLocal();
  }

  void viewWillAppear(bool) override {
    platform::StatisticsClient::shared().beginLogPageView(pageName());
  }
  void viewWillDisappear(bool) override {
    platform::StatisticsClient::shared().endLogPageView(pageName());
  }
  void viewDidDisappear(bool) override { syncDataToLocal(); }

  // Starts again from the first page; answers to requests sent before no longer count.
  void refreshList() {
    makeApi();
    pages_.refresh();
    loadList();
  }

  // Asks for the page at the cursor; after the last page nothing is sent.
  void loadList() {
    const auto request = pages_.next();
    if (!request) {
      footer_->endRefreshing();
      return;
    }
    std::weak_ptr<YQColumnistPagedList> weak = selfList();
    const bool sent =
        requestPage(request->cursor, [weak, request = *request](Records page, std::string next) {
          if (auto list = weak.lock()) list->answerPage(request, std::move(page), std::move(next));
        });
    // Before the first refresh there is nothing to ask with.
    if (!sent) footer_->endRefreshing();
  }

  // Keeps the first records; an empty list leaves the stored page as it was.
  void syncDataToLocal() {
    if (records_.empty() || !localKey_) return;
    const auto end = records_.begin() + static_cast<long>(std::min(records_.size(), kCachedCount));
    const Records first(records_.begin(), end);
    auto& store = YQDBManager::manager();
    const auto table = cacheKey();
    if (store.deleteObjectForKey(*localKey_, table)) {
      store.insertObject(YQDBObject(first), *localKey_, table);
    }
  }

  // Shows the stored page and refreshes a second later; with nothing stored, refreshes now.
  void fecthDataWithLocal() {
    // Follows and likes are the account's own: each account has its own stored page.
    const auto table = cacheKey();
    localKey_ = YQUserScopedKey::forKey(table);
    // A stored page that cannot be read is no page to show: the list is fetched.
    const auto stored =
        localKey_ ? YQDBManager::manager().objectForKey(*localKey_, table).valueOrEvenIfUnknown({})
                  : std::vector<YQDBObject>{};
    const auto cached = stored.empty() ? Records() : stored.front().template records<Record>();
    if (cached.empty()) {
      refreshList();
      return;
    }
    records_.insert(records_.end(), cached.begin(), cached.end());
    tableView_->reloadData();
    std::weak_ptr<YQColumnistPagedList> weak = selfList();
    platform::MainQueue::shared().after(kCachedRefreshDelay, [weak] {
      if (auto list = weak.lock()) list->refreshList();
    });
  }

  int numberOfRowsInSection(platform::TableView&, int) override {
    return static_cast<int>(records_.size());
  }

 protected:
  // The store's table (its key is this followed by the account's id), and the page view's name.
  virtual std::string cacheKey() const = 0;
  virtual std::string pageName() const = 0;
  virtual void configureTable(platform::TableView& table) = 0;
  // Makes the API object when there is none.
  virtual void makeApi() = 0;
  // Sends the page request; false (nothing sent) without an API object.
  virtual bool requestPage(const std::optional<std::string>& index, Done done) = 0;

  Records records_;

 private:
  std::shared_ptr<YQColumnistPagedList> selfList() {
    return std::static_pointer_cast<YQColumnistPagedList>(shared_from_this());
  }

  // A failed or refused request comes as an answer without records: a refresh then empties the
  // list, a load-more changes nothing. A page asked for before the latest refresh only stops
  // the spinners, so pages never mix.
  void answerPage(const YQPagedLoading::Request& request, Records page, std::string next) {
    const bool empty = page.empty();
    pages_.takeInto(records_, request, std::move(page),
                    empty ? std::nullopt : std::optional(std::move(next)));
    refresh_->endRefreshing();
    footer_->endRefreshing();
    tableView_->reloadData();
  }

  // The cursor is nothing before the first refresh, which the stored page may put off.
  YQPagedLoading pages_{{.startsAtFirstPage = false}};
  // The stored page's key for the account this list was made for (none signed in: none).
  std::optional<std::string> localKey_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::RefreshControl> refresh_;
  std::shared_ptr<platform::LoadMoreFooter> footer_;
};
