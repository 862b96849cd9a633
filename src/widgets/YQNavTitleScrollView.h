#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/base/Timer.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

// A screen title in white for the navigation area. A title wider than the view runs as a
// marquee: it scrolls left until a second copy, 40 pt behind it, stands where it stood, jumps
// back unseen, pauses and starts again. Owners start it once the view is on screen and laid
// out and stop it when their screen goes.
class YQNavTitleScrollView : public platform::ScrollView {
 public:
  static constexpr double kLabelGap = 40;
  // Labels are measured on one line within this width.
  static constexpr double kMeasuringWidth = 2000;

  YQNavTitleScrollView();
  ~YQNavTitleScrollView() override;

  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> title);
  const std::shared_ptr<platform::Label>& currentLabel();
  const std::shared_ptr<platform::Label>& nextLabel();
  // Length of one scroll in seconds (recomputed by every scroll), and the pause after it.
  double duration() const { return duration_; }
  void setDuration(double seconds) { duration_ = seconds; }
  double delay() const { return delay_; }
  void setDelay(double seconds) { delay_ = seconds; }
  bool isAnimating() const { return timer_ != nullptr; }

  // Starts the marquee when the title does not fit and it is not already running; the first
  // scroll starts at once, then one every duration + delay seconds.
  void startAnimating();
  void stopAnimating();

  using ScrollView::updateConstraints;
  void updateConstraints() override;
  void layoutSubviews() override;

 private:
  static std::shared_ptr<platform::Label> label();
  void animatingLable();

  std::optional<std::string> title_;
  std::shared_ptr<platform::Label> currentLabel_;
  std::shared_ptr<platform::Label> nextLabel_;
  double duration_ = 2;
  double delay_ = 3;
  platform::TimerPtr timer_;
};
