#pragma once

#include <string>

#include "platform/ui/CollectionReusableView.h"

// The grid's header without a recommended book: clear and empty, it keeps room at the top for
// the search bar that lies over it.
class YQBookOfBookshelfSearchView : public platform::CollectionReusableView {
 public:
  static std::string reuseIdentifier() { return "YQBookOfBookshelfSearchView"; }
  YQBookOfBookshelfSearchView();
};
