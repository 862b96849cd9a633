#pragma once

#include <memory>
#include <string>

#include "platform/ui/Color.h"

class YQChannelModel;
namespace platform {
class Button;
}

// The title button of the age-channel screens: the channel's name with an arrow picture to its
// right, as wide as the name plus 40 and 44 high.
class YQChannelTitleButton {
 public:
  YQChannelTitleButton() = delete;

  // A plain button with the arrow picture for the normal state.
  static std::shared_ptr<platform::Button> make(const std::string& arrowImage);
  // The width of a name in the title's font, within one line as wide as the screen.
  static double titleWidth(const std::string& name);
  // Shows the channel's trimmed name (no channel: no text) and sizes the button around it.
  static void setChannel(platform::Button& button, const std::shared_ptr<YQChannelModel>& channel,
                         const platform::Color& color);
};
