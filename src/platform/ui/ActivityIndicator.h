/*
 * Declares a view whose animating flag and hide-when-stopped setting together decide whether it is
 * hidden, while its style decides its natural size.
 */
#pragma once

#include "platform/ui/View.h"

namespace platform {

enum class ActivityIndicatorStyle { White, WhiteLarge, Gray };

// The spinning wheel; hidden while stopped unless told otherwise.
class ActivityIndicator : public View {
 public:
  explicit ActivityIndicator(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);

  ActivityIndicatorStyle style() const { return style_; }
  void setStyle(ActivityIndicatorStyle style);
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  // Takes effect at once on a stopped wheel when true; a running wheel stays visible until
  // stopAnimating.
  void setHidesWhenStopped(bool hides);

  Size intrinsicContentSize() const override;
  void describe(std::vector<std::string>& facts) const override;

 private:
  ActivityIndicatorStyle style_;
  bool animating_ = false;
  bool hidesWhenStopped_ = true;
};

}  // namespace platform
