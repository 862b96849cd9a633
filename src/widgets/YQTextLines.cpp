#include "widgets/YQTextLines.h"

#include <algorithm>
#include <cmath>

int yq_numberOfTextLines(const platform::TextView& view) {
  platform::EdgeInsets inset = view.textContainerInset();
  double textHeight = view.contentSize().height - inset.top - inset.bottom;
  double lineHeight = view.font().lineHeight();
  if (lineHeight <= 0) return 1;
  // Heights are sums of line heights: a rounding error must not count as a line of its own.
  double lines = std::ceil(textHeight / lineHeight - 1e-9);
  return std::max(1, static_cast<int>(lines));
}
