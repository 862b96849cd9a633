/*
 * Lists phone areas in lettered sections and narrows them by a keyword. The full list is loaded
 * once and cached; each search update rebuilds a second list from it and reloads the table.
 * isSearching decides which of the two feeds the section and row counts, while shownGroups picks
 * the source for cells, headers and the index. Choosing a row posts the area as a notification,
 * closes an active search and pops the screen.
 */
#include "account/YQChangePhoneAreaViewController.h"

#include <algorithm>
#include <cctype>

#include "account/YQAreaSearchController.h"
#include "account/YQPhoneAreaCell.h"
#include "foundation/YQTool.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SearchBar.h"

using platform::IndexPath;

namespace {
// An empty part is found in any text, so an empty keyword would match every area.
bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The parameter is unsigned char because toupper is undefined for negative values, which the bytes
// of UTF-8 names can be where char is signed.
std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}
}  // namespace

const std::shared_ptr<platform::TableView>& YQChangePhoneAreaViewController::tableView() {
  if (!tableView_) {
    tableView_ = std::make_shared<platform::TableView>(platform::TableViewStyle::Plain);
    tableView_->registerCellClass<YQPhoneAreaCell>(YQPhoneAreaCell::reuseIdentifier());
  }
  return tableView_;
}

const std::shared_ptr<YQAreaSearchController>& YQChangePhoneAreaViewController::searchController() {
  if (!searchController_) searchController_ = std::make_shared<YQAreaSearchController>();
  return searchController_;
}

// Loaded on the first call and then reused. The optional tells "not loaded yet" from "loaded but
// empty", so an empty list is not fetched again.
const std::vector<std::shared_ptr<YQAreaViewModel>>& YQChangePhoneAreaViewController::areaGroups() {
  if (!areaGroups_) areaGroups_ = YQAreaViewModel::areaGroups();
  return *areaGroups_;
}

void YQChangePhoneAreaViewController::viewDidLoad() {
  setTitle("选择国家/地区");
  // Needs the screen to be owned by a shared_ptr, since it is handed out as updater, delegate and
  // data source.
  auto self = std::static_pointer_cast<YQChangePhoneAreaViewController>(shared_from_this());
  auto search = searchController();
  search->setSearchResultsUpdater(self);
  search->setDelegate(self);
  auto table = tableView();
  table->setDataSource(self);
  table->setDelegate(self);
  table->setTableHeaderView(search->searchBar());
  view()->addSubview(table);
  table->makeConstraints([&](platform::ConstraintMaker& make) { make.edges().equalTo(0); });
}

// Reads the pointer and not the accessor, so asking does not create a search controller.
bool YQChangePhoneAreaViewController::isSearching() const {
  return searchController_ && searchController_->isActive();
}

// Falls back to the full list when a search has no hits, unlike the section and row counts, which
// then are 0. In that state the index still lists all letters while the table has no sections.
const std::vector<std::shared_ptr<YQAreaViewModel>>&
YQChangePhoneAreaViewController::shownGroups() {
  return isSearching() && !searchedAreaGroups_.empty() ? searchedAreaGroups_ : areaGroups();
}

// Matches the keyword against the name, the code text and the index letter. The index is also
// tried in upper case: with index "B", typing "b" keeps every area carrying that index. Names are
// compared as typed, so case matters there. A code search finds any part, so "86" matches "86" and
// "186" alike.
std::vector<std::shared_ptr<YQAreaViewModel>>
YQChangePhoneAreaViewController::searchAreaWithKeyword(const std::string& keyword) {
  std::vector<std::shared_ptr<YQAreaViewModel>> found;
  for (const auto& group : areaGroups()) {
    // Hits go into a fresh group, which leaves the cached list untouched; the area objects
    // themselves are shared by both.
    auto kept = std::make_shared<YQAreaViewModel>();
    kept->title = group->title;
    for (const auto& area : group->areas) {
      const auto index = area->groupIndex.value_or("");
      if (contains(area->areaName.value_or(""), keyword) ||
          contains(area->areaCodeText(), keyword) || contains(index, keyword) ||
          contains(index, upper(keyword))) {
        kept->areas.push_back(area);
      }
    }
    // Groups without a hit are dropped, so no header stands over an empty section.
    if (!kept->areas.empty()) found.push_back(std::move(kept));
  }
  return found;
}

// ---- Table

int YQChangePhoneAreaViewController::numberOfSectionsInTableView(platform::TableView&) {
  // While searching, the count comes straight from the results, so a search without hits shows an
  // empty table.
  return static_cast<int>(isSearching() ? searchedAreaGroups_.size() : areaGroups().size());
}

int YQChangePhoneAreaViewController::numberOfRowsInSection(platform::TableView&, int section) {
  const auto& groups = isSearching() ? searchedAreaGroups_ : areaGroups();
  if (section < 0 || section >= static_cast<int>(groups.size())) return 0;
  return static_cast<int>(groups[section]->areas.size());
}

platform::TableViewCellPtr YQChangePhoneAreaViewController::cellForRowAtIndexPath(
    platform::TableView& table, const IndexPath& path) {
  auto cell = std::dynamic_pointer_cast<YQPhoneAreaCell>(
      table.dequeueReusableCell(YQPhoneAreaCell::reuseIdentifier(), path));
  const auto& groups = shownGroups();
  // The path is checked against shownGroups before indexing, as the list may be shorter than the
  // path asks for; such a cell is returned without a new model.
  if (cell && path.section < static_cast<int>(groups.size()) &&
      path.row() < static_cast<int>(groups[path.section]->areas.size())) {
    cell->setAreaModel(groups[path.section]->areas[path.row()]);
  }
  return cell;
}

std::optional<std::string> YQChangePhoneAreaViewController::titleForHeaderInSection(
    platform::TableView&, int section) {
  const auto& groups = shownGroups();
  if (section < 0 || section >= static_cast<int>(groups.size())) return std::nullopt;
  return groups[section]->title;
}

std::vector<std::string> YQChangePhoneAreaViewController::sectionIndexTitlesForTableView(
    platform::TableView&) {
  std::vector<std::string> titles;
  for (const auto& group : shownGroups()) titles.push_back(group->title);
  return titles;
}

int YQChangePhoneAreaViewController::sectionForSectionIndexTitle(platform::TableView& table,
                                                                 const std::string&, int index) {
  // While a search has found nothing there is no section to go to.
  return index < table.numberOfSections() ? index : -1;
}

void YQChangePhoneAreaViewController::didSelectRowAtIndexPath(platform::TableView& table,
                                                              const IndexPath& path) {
  // Takes the area from the visible cell, not from the lists, so the user gets what the row
  // showed. Without a cell or model nothing is posted and the screen stays.
  auto cell = std::dynamic_pointer_cast<YQPhoneAreaCell>(table.cellForRowAtIndexPath(path));
  if (!cell || !cell->areaModel()) return;
  // Posted before the search closes and the screen is popped, while the cell still holds the
  // chosen model.
  platform::NotificationCenter::defaultCenter().post(kDidSelectCountryNotification, nullptr,
                                                     cell->areaModel());
  if (searchController_ && searchController_->isActive()) {
    // Closed without animation, so that only the pop that follows is animated.
    platform::View::performWithoutAnimation([&] { searchController_->setActive(false); });
  }
  if (auto nav = navigationController()) nav->popViewController(true);
}

// ---- Search

void YQChangePhoneAreaViewController::updateSearchResultsForSearchController(
    platform::SearchController& controller) {
  // Runs on each search update. An empty keyword copies the full list, so a search just opened
  // shows all areas and not an empty table. The reload comes last, once the results are in place.
  searchedAreaGroups_.clear();
  const auto& text = controller.searchBar()->text();
  if (YQTool::isEmptyString(text)) {
    searchedAreaGroups_ = areaGroups();
  } else {
    searchedAreaGroups_ = searchAreaWithKeyword(text);
  }
  tableView()->reloadData();
}

void YQChangePhoneAreaViewController::willPresentSearchController(
    platform::SearchController& controller) {
  // The bar has the default style while the search is presented; the dismiss callback below
  // switches it to minimal.
  controller.searchBar()->setSearchBarStyle(platform::SearchBarStyle::Default);
}

void YQChangePhoneAreaViewController::willDismissSearchController(
    platform::SearchController& controller) {
  controller.searchBar()->setSearchBarStyle(platform::SearchBarStyle::Minimal);
}
