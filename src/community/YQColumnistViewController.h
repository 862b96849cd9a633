#pragma once

#include "platform/ui/ViewController.h"

// The columnists' articles and authors (a stand-in until the columnist screen lands: it shows
// its title).
class YQColumnistViewController : public platform::ViewController {
 public:
  YQColumnistViewController();
};
