/*
 * Gives the ring its 37x37 frame, lets touches pass it by, and holds the progress within 0..1.
 */
#include "platform/ui/ProgressRingView.h"

#include <algorithm>

namespace platform {

ProgressRingView::ProgressRingView() {
  setFrame({0, 0, 37, 37});
  setUserInteractionEnabled(false);
}

// 1.4 is kept as 1.
void ProgressRingView::setProgress(double progress) { progress_ = std::clamp(progress, 0.0, 1.0); }

void ProgressRingView::describe(std::vector<std::string>& facts) const {
  facts.push_back("progress=" + formatNumber(progress_));
  View::describe(facts);
}

}  // namespace platform
