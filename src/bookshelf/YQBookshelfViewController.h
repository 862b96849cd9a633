#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

// The bookshelf screen, root of the bookshelf tab (a stand-in until the bookshelf lands).
class YQBookshelfViewController : public platform::ViewController {
 public:
  YQBookshelfViewController();
};
