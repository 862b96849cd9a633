/*
 * Declares a picker that acts as its own table data source, table delegate, search updater and
 * search delegate. It keeps two lists: the cached full one and the results of the latest search,
 * and the table methods choose between them by whether the search is active. The accessors for
 * list, table and search controller create their object on first use.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/YQAreaViewModel.h"
#include "platform/ui/SearchController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class YQAreaSearchController;

// The phone area-code picker: the area list by index letter, with a search. It answers only
// through the notification "didSelectCountry" (object: the chosen YQAreaModel), then leaves.
class YQChangePhoneAreaViewController : public platform::ViewController,
                                        public platform::TableViewDataSource,
                                        public platform::TableViewDelegate,
                                        public platform::SearchResultsUpdating,
                                        public platform::SearchControllerDelegate {
 public:
  // Observers must register under this exact name; the area arrives as the notification's object
  // and the sender is null.
  static constexpr const char* kDidSelectCountryNotification = "didSelectCountry";

  void viewDidLoad() override;

  // Not const, because the first call loads the list. The reference stays valid as long as the
  // screen, which never reassigns the list once loaded.
  const std::vector<std::shared_ptr<YQAreaViewModel>>& areaGroups();
  // Outside a search this still holds the results of the last update, or nothing if there was
  // none.
  const std::vector<std::shared_ptr<YQAreaViewModel>>& searchedAreaGroups() const {
    return searchedAreaGroups_;
  }
  const std::shared_ptr<YQAreaSearchController>& searchController();
  const std::shared_ptr<platform::TableView>& tableView();

  // Returns new groups and leaves the stored results alone; updateSearchResultsForSearchController
  // is what keeps them.
  std::vector<std::shared_ptr<YQAreaViewModel>> searchAreaWithKeyword(const std::string& keyword);

  // Table
  int numberOfSectionsInTableView(platform::TableView&) override;
  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView& table,
                                                   const platform::IndexPath& path) override;
  std::optional<std::string> titleForHeaderInSection(platform::TableView&, int section) override;
  std::vector<std::string> sectionIndexTitlesForTableView(platform::TableView&) override;
  int sectionForSectionIndexTitle(platform::TableView& table, const std::string&,
                                  int index) override;
  void didSelectRowAtIndexPath(platform::TableView& table,
                               const platform::IndexPath& path) override;
  // Search
  void updateSearchResultsForSearchController(platform::SearchController& controller) override;
  void willPresentSearchController(platform::SearchController& controller) override;
  void willDismissSearchController(platform::SearchController& controller) override;

 private:
  // False as long as the search controller has not been created.
  bool isSearching() const;
  // The groups the rows, headers and index come from.
  const std::vector<std::shared_ptr<YQAreaViewModel>>& shownGroups();

  // No value until areaGroups() first runs.
  std::optional<std::vector<std::shared_ptr<YQAreaViewModel>>> areaGroups_;
  // Rebuilt on each search update. Its areas are the same objects as in the full list, so a change
  // to one shows in both.
  std::vector<std::shared_ptr<YQAreaViewModel>> searchedAreaGroups_;
  std::shared_ptr<YQAreaSearchController> searchController_;
  std::shared_ptr<platform::TableView> tableView_;
};
