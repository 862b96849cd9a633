#pragma once

#include "platform/ui/ViewController.h"

// The code scanner (a stand-in that shows its title until code scanning lands).
class YQDiscoverScanViewController : public platform::ViewController {
 public:
  YQDiscoverScanViewController();
};
