/*
 * Switches a search on and off and places its results over the screen that hosts them. setActive()
 * is where active_ changes: an edit in the bar and a direct call both end there, and it surrounds
 * showResults() or hideResults() with delegate calls and an appearance transition.
 * presentationContext() finds the hosting screen by walking outwards from the bar. Text changes
 * reach the updater only while the search is active.
 */
#include "platform/ui/SearchController.h"

#include <algorithm>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TextField.h"

namespace platform {

SearchController::SearchController(ViewControllerPtr searchResultsController)
    : searchBar_(std::make_shared<SearchBar>()),
      resultsController_(std::move(searchResultsController)) {
  // A raw back pointer: the bar is shared and may outlive the controller, so the destructor clears
  // it.
  searchBar_->controller_ = this;
}

SearchController::~SearchController() { searchBar_->controller_ = nullptr; }

void SearchController::setActive(bool active) {
  ScreenChanges::mark();
  if (active == active_) return;
  // Keeps the controller alive through the delegate calls and the removal from its parent, which
  // could drop the last other reference.
  auto keep = shared_from_this();
  auto delegate = delegate_.lock();
  if (active) {
    if (delegate) delegate->willPresentSearchController(*this);
    // Set before the field takes focus, so a nested searchBarBeganEditing() finds the state
    // already reached and returns early.
    active_ = true;
    showResults();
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
  // Cleared before the text is emptied, so searchTextChanged() stays quiet and the updater is told
  // once, at the end.
  active_ = false;
  hideResults();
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

ViewControllerPtr SearchController::presentationContext() const {
  ViewControllerPtr owner;
  for (ViewPtr v = searchBar_; v && !owner; v = v->superview()) owner = v->owningViewController();
  if (!owner) return nullptr;
  ViewControllerPtr outermost = owner;
  for (auto screen = owner; screen; screen = screen->parent()) {
    if (screen->definesPresentationContext()) return screen;
    outermost = screen;
  }
  return outermost;
}

bool SearchController::isShowingResults() const {
  return resultsController_ && isViewLoaded() && viewIfLoaded()->superview() &&
         resultsController_->isViewLoaded() &&
         resultsController_->viewIfLoaded()->isDescendantOf(viewIfLoaded().get());
}

void SearchController::showResults() {
  if (!resultsController_) return;
  auto context = presentationContext();
  if (!context) return;
  auto self = shared_from_this();
  auto area = context->view();
  Rect frame = area->bounds();
  // The bar stays usable: the results begin under it when it lies in the context's area.
  if (searchBar_->isDescendantOf(area.get())) {
    const double barBottom = searchBar_->convertRectTo(searchBar_->bounds(), area.get()).maxY();
    const double top = std::clamp(barBottom, frame.minY(), frame.maxY());
    // With an area from 0 to 800 and the bar's bottom at 100, the height becomes 700 and the
    // origin 100. The height comes first because maxY() depends on the origin.
    frame.size.height = frame.maxY() - top;
    frame.origin.y = top;
  }
  auto host = view();
  host->setFrame(frame);
  auto results = resultsController_->view();
  results->setFrame({{0, 0}, frame.size});
  results->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  // hideResults() leaves the results screen a child, so a second search skips this.
  if (resultsController_->parent() != self) addChild(resultsController_);
  host->addSubview(results);
  resultsController_->didMoveToParent(self);
  // A container keeps its own children; over one, the search tells its screens of appearance
  // itself.
  const bool asChild = !context->managesChildAppearance();
  if (asChild) context->addChild(self);
  area->addSubview(host);
  if (asChild) didMoveToParent(context);
}

void SearchController::hideResults() {
  if (!isViewLoaded() || !viewIfLoaded()->superview()) return;
  auto keep = shared_from_this();
  viewIfLoaded()->removeFromSuperview();
  // There is no parent to leave when the context manages its children's appearance itself.
  if (parent()) removeFromParent();
}

void SearchController::updateResults() {
  if (auto updater = updater_.lock()) updater->updateSearchResultsForSearchController(*this);
}

}  // namespace platform
