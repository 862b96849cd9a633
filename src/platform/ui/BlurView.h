#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace platform {

enum class BlurStyle { ExtraLight, Light, Dark };

// A frosted background; what it holds goes into its content view.
class BlurView : public View {
 public:
  explicit BlurView(BlurStyle style = BlurStyle::Light);
  BlurStyle style() const { return style_; }
  const ViewPtr& contentView() const { return content_; }

  void layoutSubviews() override;
  void describe(std::vector<std::string>& facts) const override;

 private:
  BlurStyle style_;
  ViewPtr content_;
};

}  // namespace platform
