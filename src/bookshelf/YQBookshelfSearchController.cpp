/*
 * Dresses the search bar once at construction, while the placeholder, whose text the owner sets
 * afterwards, is styled by a separate call that viewWillAppear repeats.
 */
#include "bookshelf/YQBookshelfSearchController.h"

#include "foundation/YQTheme.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TextField.h"

YQBookshelfSearchController::YQBookshelfSearchController(
    platform::ViewControllerPtr searchResultsController)
    : SearchController(std::move(searchResultsController)) {
  // No placeholder text is set here, so an owner sets one on the bar and then calls
  // stylePlaceholder.
  auto& bar = searchBar();
  bar->setImage(platform::Image::named("user-bookshelf-search"), platform::SearchBarIcon::Search,
                platform::ControlStateNormal);
  bar->setTintColor(yq_themeColor());
  bar->setSearchBarStyle(platform::SearchBarStyle::Minimal);
  bar->setBarTintColor(platform::Color::rgb(242, 242, 242));
  bar->setTranslucent(false);
}

void YQBookshelfSearchController::stylePlaceholder() {
  // Works on the text the bar holds now: a text set later stays unstyled until the next call.
  platform::TextAttributes attributes;
  attributes.font = platform::Font::system(13);
  attributes.foregroundColor = platform::Color::rgb(178, 178, 178);
  searchBar()->searchTextField()->setAttributedPlaceholder(
      platform::AttributedString(searchBar()->placeholder().value_or(""), attributes));
}

void YQBookshelfSearchController::viewWillAppear(bool animated) {
  stylePlaceholder();
  SearchController::viewWillAppear(animated);
}
