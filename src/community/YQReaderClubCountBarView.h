#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The count bar at the bottom of a reading-circle row: the like button and count, the comment
// button and count, and a thin line under them.
class YQReaderClubCountBarView : public platform::View {
 public:
  static constexpr double kCountCap = 10000;

  YQReaderClubCountBarView();

  const std::shared_ptr<platform::Button>& likesButton();
  const std::shared_ptr<platform::Label>& likesLabel();
  const std::shared_ptr<platform::Button>& commentsButton();
  const std::shared_ptr<platform::Label>& commentsLabel();
  const std::shared_ptr<platform::View>& bottomLine();

  // Both counts by countText; a liked post shows the red like image and a red count.
  void updateWithComments(const std::optional<double>& comments, const std::optional<double>& likes,
                          bool liked);
  // "10000+" from 10001 on, else the number as it is ("0" without one, or with one that no
  // whole number holds).
  static std::string countText(const std::optional<double>& value);

  using View::updateConstraints;
  void updateConstraints() override;

 private:
  std::shared_ptr<platform::Button> likesButton_;
  std::shared_ptr<platform::Label> likesLabel_;
  std::shared_ptr<platform::Button> commentsButton_;
  std::shared_ptr<platform::Label> commentsLabel_;
  std::shared_ptr<platform::View> bottomLine_;
};
