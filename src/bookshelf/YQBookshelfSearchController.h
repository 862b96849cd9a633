#pragma once

#include "platform/ui/SearchController.h"

// The bookshelf's search: the platform's search controller with the bookshelf's bar (search
// icon, theme tint, minimal style, light grey, opaque) and a grey 13-pt placeholder, given
// again each time the search appears.
class YQBookshelfSearchController : public platform::SearchController {
 public:
  explicit YQBookshelfSearchController(platform::ViewControllerPtr searchResultsController);

  // The bar's placeholder text, in grey at 13 pt.
  void stylePlaceholder();
  void viewWillAppear(bool animated) override;
};
