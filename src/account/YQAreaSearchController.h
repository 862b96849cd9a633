#pragma once

#include "platform/ui/SearchController.h"

// The picker's search: results show in the picker's own table; the bar's look is set here.
class YQAreaSearchController : public platform::SearchController {
 public:
  YQAreaSearchController();

  void viewWillAppear(bool animated) override;

 private:
  void stylePlaceholder();
};
