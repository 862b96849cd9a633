#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

// The sign-in landing screen (the sign-in flows replace this stand-in).
class YQLogin_RegisterViewController : public platform::ViewController {
 public:
  YQLogin_RegisterViewController();
};
