/*
 * Sets up the search bar's look once at construction, and its placeholder style again at each
 * appearance.
 */
#include "account/YQAreaSearchController.h"

#include "foundation/YQTheme.h"
#include "platform/ui/Font.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TextField.h"

YQAreaSearchController::YQAreaSearchController() : SearchController(nullptr) {
  // Keeps the list behind the search undimmed, which matters because the results show in that same
  // list.
  setObscuresBackgroundDuringPresentation(false);
  auto& bar = searchBar();
  bar->setPlaceholder("搜索");
  bar->setImage(platform::Image::named("user-bookshelf-search"), platform::SearchBarIcon::Search,
                platform::ControlStateNormal);
  bar->setTintColor(yq_themeColor());
  bar->setBarTintColor(platform::Color::rgb(0xF2, 0xF2, 0xF2));
  bar->setTranslucent(false);
  bar->setSearchBarStyle(platform::SearchBarStyle::Minimal);
  bar->sizeToFit();
  stylePlaceholder();
}

void YQAreaSearchController::viewWillAppear(bool animated) {
  SearchController::viewWillAppear(animated);
  stylePlaceholder();
}

// The attributed text replaces the plain placeholder set in the constructor, so both must carry
// the same words.
void YQAreaSearchController::stylePlaceholder() {
  platform::TextAttributes attributes;
  attributes.font = platform::Font::system(13);
  attributes.foregroundColor = platform::Color::rgb(0xB2, 0xB2, 0xB2);
  searchBar()->searchTextField()->setAttributedPlaceholder(
      platform::AttributedString("搜索", attributes));
}
