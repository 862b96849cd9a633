#pragma once

#include "platform/ui/SearchBar.h"

// A search bar in the bookshelf's warm colours: search icon, minimal style, "在书架内搜索", a
// light orange bar and a brown 13-pt placeholder, given again at every layout pass.
class YQBookshelfSearchBar : public platform::SearchBar {
 public:
  YQBookshelfSearchBar();
  void layoutSubviews() override;
};
