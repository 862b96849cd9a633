#pragma once

#include "platform/ui/ViewController.h"

// The code scanner (a stand-in until scanning lands: it shows its title).
class YQDiscoverScanViewController : public platform::ViewController {
 public:
  YQDiscoverScanViewController();
};
