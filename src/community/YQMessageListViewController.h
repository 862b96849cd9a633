#pragma once

#include "platform/ui/ViewController.h"

// The user's messages (a stand-in until the message list lands: it shows its title).
class YQMessageListViewController : public platform::ViewController {
 public:
  YQMessageListViewController();
};
