/*
 * Holds one content view, attached at construction and stretched over the full bounds at each
 * layout.
 */
#include "platform/ui/BlurView.h"

namespace platform {

BlurView::BlurView(BlurStyle style) : style_(style), content_(std::make_shared<View>()) {
  addSubview(content_);
}

void BlurView::layoutSubviews() { content_->setFrame(bounds()); }

void BlurView::describe(std::vector<std::string>& facts) const {
  // Indexed by the enum's value, so the order must match BlurStyle.
  static const char* const kStyles[] = {"extra-light", "light", "dark"};
  facts.push_back(std::string("blur=") + kStyles[static_cast<int>(style_)]);
  View::describe(facts);
}

}  // namespace platform
