#include "bookshelf/YQBookOfBookshelfSearchView.h"

#include "platform/ui/Color.h"

YQBookOfBookshelfSearchView::YQBookOfBookshelfSearchView() {
  setBackgroundColor(platform::Color::clear());
  // Only room: the search bar it keeps room for lies under it (the grid's z index puts the
  // header above), so touches go through to the bar.
  setUserInteractionEnabled(false);
}
