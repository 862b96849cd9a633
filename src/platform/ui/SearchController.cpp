#include "platform/ui/SearchController.h"

#include "platform/ui/SearchBar.h"
#include "platform/ui/TextField.h"

namespace platform {

SearchController::SearchController(ViewControllerPtr searchResultsController)
    : searchBar_(std::make_shared<SearchBar>()),
      resultsController_(std::move(searchResultsController)) {
  searchBar_->controller_ = this;
}

SearchController::~SearchController() { searchBar_->controller_ = nullptr; }

void SearchController::setActive(bool active) {
  if (active == active_) return;
  auto keep = shared_from_this();
  auto delegate = delegate_.lock();
  if (active) {
    if (delegate) delegate->willPresentSearchController(*this);
    active_ = true;
    beginAppearanceTransition(true, true);
    searchBar_->setShowsCancelButton(true);
    if (!searchBar_->searchTextField()->isFirstResponder()) {
      searchBar_->searchTextField()->becomeFirstResponder();
    }
    endAppearanceTransition();
    updateResults();
    if (delegate) delegate->didPresentSearchController(*this);
    return;
  }
  if (delegate) delegate->willDismissSearchController(*this);
  active_ = false;
  beginAppearanceTransition(false, true);
  searchBar_->setText("");
  searchBar_->setShowsCancelButton(false);
  searchBar_->searchTextField()->resignFirstResponder();
  endAppearanceTransition();
  updateResults();
  if (delegate) delegate->didDismissSearchController(*this);
}

void SearchController::searchBarBeganEditing() { setActive(true); }

void SearchController::searchTextChanged() {
  if (active_) updateResults();
}

void SearchController::updateResults() {
  if (auto updater = updater_.lock()) updater->updateSearchResultsForSearchController(*this);
}

}  // namespace platform
