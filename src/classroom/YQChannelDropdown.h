#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace platform {
class Button;
}

// A title view with a downward arrow button centred in it; it has no title and no action of
// its own.
class YQChannelDropdown : public platform::View {
 public:
  YQChannelDropdown();
  explicit YQChannelDropdown(const platform::Rect& frame) : YQChannelDropdown() { setFrame(frame); }

  const std::shared_ptr<platform::Button>& dropButton() const { return dropButton_; }
  void updateConstraints() override;
  std::string className() const override { return "YQChannelDropdown"; }

 private:
  std::shared_ptr<platform::Button> dropButton_;
  bool constrained_ = false;
};
