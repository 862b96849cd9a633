#pragma once

#include <memory>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/ViewController.h"

namespace platform {

class SearchBar;
class SearchController;

// Told on every change of the search text and of the active flag.
class SearchResultsUpdating {
 public:
  virtual ~SearchResultsUpdating() = default;
  virtual void updateSearchResultsForSearchController(SearchController&) = 0;
};

class SearchControllerDelegate {
 public:
  virtual ~SearchControllerDelegate() = default;
  virtual void willPresentSearchController(SearchController&) {}
  virtual void didPresentSearchController(SearchController&) {}
  virtual void willDismissSearchController(SearchController&) {}
  virtual void didDismissSearchController(SearchController&) {}
};

// Runs a search from its bar. Editing the bar makes it active (it appears, with the delegate
// told before and after); the cancel button or setActive(false) ends it, emptying the text.
// The results updater is told on every change of the text and of the active flag.
// While active, the results screen is shown over the current context: inside the view of the
// nearest screen, from the one that holds the bar outwards, that defines the presentation
// context (else the outermost one), below the bar when the bar lies in that view. The search
// controller becomes that screen's child and the results screen its own, so both appear and
// disappear with it. Ending the search takes them away. Without a results screen the results
// show in the screen that owns the bar.
class SearchController : public ViewController {
 public:
  explicit SearchController(ViewControllerPtr searchResultsController = nullptr);
  ~SearchController() override;

  const std::shared_ptr<SearchBar>& searchBar() const { return searchBar_; }
  const ViewControllerPtr& searchResultsController() const { return resultsController_; }
  void setSearchResultsUpdater(const std::shared_ptr<SearchResultsUpdating>& updater) {
    updater_ = updater;
  }
  void setDelegate(const std::shared_ptr<SearchControllerDelegate>& delegate) {
    delegate_ = delegate;
  }
  bool isActive() const { return active_; }
  void setActive(bool active);
  bool obscuresBackgroundDuringPresentation() const { return obscuresBackground_; }
  void setObscuresBackgroundDuringPresentation(bool obscures) {
    obscuresBackground_ = obscures;
    ScreenChanges::mark();
  }
  bool hidesNavigationBarDuringPresentation() const { return hidesNavigationBar_; }
  void setHidesNavigationBarDuringPresentation(bool hides) {
    hidesNavigationBar_ = hides;
    ScreenChanges::mark();
  }

  // From the bar.
  void searchBarBeganEditing();
  void searchTextChanged();

  // The screen whose area the results are shown in (none while the bar is in no screen).
  ViewControllerPtr presentationContext() const;
  // Whether the results screen is on screen now.
  bool isShowingResults() const;

 private:
  void updateResults();
  void showResults();
  void hideResults();

  std::shared_ptr<SearchBar> searchBar_;
  ViewControllerPtr resultsController_;
  std::weak_ptr<SearchResultsUpdating> updater_;
  std::weak_ptr<SearchControllerDelegate> delegate_;
  bool active_ = false;
  bool obscuresBackground_ = true;
  bool hidesNavigationBar_ = true;
};

}  // namespace platform
