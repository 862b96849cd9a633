#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

// The card shown after a section's last practice: the mean score in one of three tiers over a
// dimmed screen, and "继续学习". It shows itself in a window of its own at alert level; while
// shown, the window holds the card and the card the window, until its button dismisses it.
class YQCourseTestCompleteView : public platform::View {
 public:
  static std::shared_ptr<YQCourseTestCompleteView> make();

  std::int64_t score() const { return score_; }
  void setScore(std::int64_t score);
  void setButtonAction(std::function<void()> action) { buttonAction_ = std::move(action); }
  void show();
  void dismiss();

  const std::shared_ptr<platform::Window>& window() const { return window_; }
  const std::shared_ptr<platform::View>& backgroundView() const { return backgroundView_; }
  const std::shared_ptr<platform::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<platform::Button>& button() const { return button_; }
  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::Label>& detailLabel() const { return detailLabel_; }

  void updateConstraints() override;

  YQCourseTestCompleteView();

 private:
  void buttonTapped();

  std::int64_t score_ = 0;
  std::function<void()> buttonAction_;
  std::shared_ptr<platform::Window> window_;
  std::shared_ptr<platform::View> backgroundView_;
  std::shared_ptr<platform::ImageView> imageView_;
  std::shared_ptr<platform::Button> button_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Label> detailLabel_;
  bool dismissing_ = false;
};
