/*
 * The constructor fixes the looks and the plain placeholder text; layoutSubviews reads that text
 * back and hands it to the inner text field with font and colour.
 */
#include "bookshelf/YQBookshelfSearchBar.h"

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextField.h"

YQBookshelfSearchBar::YQBookshelfSearchBar() {
  setImage(platform::Image::named("user-bookshelf-search"), platform::SearchBarIcon::Search,
           platform::ControlStateNormal);
  setSearchBarStyle(platform::SearchBarStyle::Minimal);
  setPlaceholder("在书架内搜索");
  setBarTintColor(platform::Color::rgb(255, 241, 224));
  setTranslucent(false);
}

void YQBookshelfSearchBar::layoutSubviews() {
  SearchBar::layoutSubviews();
  // The text is read again at each pass, so one set later gets the same style.
  platform::TextAttributes attributes;
  attributes.font = platform::Font::system(13);
  attributes.foregroundColor = platform::Color::rgb(176, 148, 115);
  searchTextField()->setAttributedPlaceholder(
      platform::AttributedString(placeholder().value_or(""), attributes));
}
