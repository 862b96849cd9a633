/*
 * Runs a number down in an overlay, one step a second, and then calls the caller's function. start
 * builds the overlay on first use and reuses it later, stop ends the timer alone, and tick does
 * the counting.
 */
#include "coursetest/YQCourseTestCountDown.h"

#include "platform/base/MainQueue.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"

YQCourseTestCountDown::~YQCourseTestCountDown() { stop(); }

void YQCourseTestCountDown::start(const std::shared_ptr<platform::View>& view,
                                  const std::string& text, std::function<void()> done) {
  if (!hud_) {
    hud_ = platform::ProgressHUD::showAdded(view, true);
    hud_->setMode(platform::ProgressHUDMode::Text);
    hud_->label()->setFont(platform::Font::system(55));
    hud_->detailsLabel()->setFont(platform::Font::system(17));
  } else {
    if (!hud_->superview()) view->addSubview(hud_);
    hud_->showAnimated(true);
  }
  kCountDown = 3;
  done_ = std::move(done);
  hud_->detailsLabel()->setText(text);
  // Ends an earlier run's timer before timer_ is replaced, or two timers would call tick.
  stop();
  std::weak_ptr<YQCourseTestCountDown> weak = shared_from_this();
  timer_ = platform::MainQueue::shared().every(
      1.0,
      [weak] {
        if (auto count = weak.lock()) count->tick();
      },
      true);
}

void YQCourseTestCountDown::stop() {
  if (timer_) timer_->invalidate();
}

void YQCourseTestCountDown::tick() {
  // Three ticks show 3, 2 and 1; the fourth finds 0 and finishes.
  if (kCountDown > 0) {
    hud_->label()->setText(std::to_string(kCountDown));
    --kCountDown;
    return;
  }
  stop();
  hud_->hideAnimated(true);
  if (done_) done_();
}
