#include "bookshelf/YQBookOfBookshelfSearchView.h"

#include "platform/ui/Color.h"

YQBookOfBookshelfSearchView::YQBookOfBookshelfSearchView() {
  setBackgroundColor(platform::Color::clear());
}
