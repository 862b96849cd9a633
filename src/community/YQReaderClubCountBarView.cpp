/*
 * Draws the like and comment counts with their buttons and the thin line that closes a row. It
 * only shows state: the owning cell attaches the tap handlers to the buttons and passes in new
 * counts. Each update turns the numbers into text, sets the liked look and lays the bar out at
 * once. Positions are measured from the right edge, so both groups stay in place on screens of
 * different widths.
 */
#include "community/YQReaderClubCountBarView.h"

#include <cmath>

#include "foundation/YQTheme.h"
#include "platform/base/Numbers.h"
#include "platform/base/Text.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"

YQReaderClubCountBarView::YQReaderClubCountBarView() {
  addSubview(likesButton());
  addSubview(likesLabel());
  addSubview(commentsButton());
  addSubview(commentsLabel());
  addSubview(bottomLine());
  setNeedsUpdateConstraints();
}

const std::shared_ptr<platform::Button>& YQReaderClubCountBarView::likesButton() {
  if (!likesButton_) {
    likesButton_ = platform::Button::make(platform::ButtonType::Custom);
    // The plain heart stands for the normal state and the red one for the selected state, so
    // updateWithComments switches pictures through setSelected alone.
    likesButton_->setImage(platform::Image::named("reader-club-like"));
    likesButton_->setImage(platform::Image::named("reader-club-like-red"),
                           platform::ControlStateSelected);
  }
  return likesButton_;
}

const std::shared_ptr<platform::Label>& YQReaderClubCountBarView::likesLabel() {
  if (!likesLabel_) {
    likesLabel_ = std::make_shared<platform::Label>();
    likesLabel_->setFont(platform::Font::system(13));
    likesLabel_->setTextColor(yq_contentColor());
  }
  return likesLabel_;
}

const std::shared_ptr<platform::Button>& YQReaderClubCountBarView::commentsButton() {
  if (!commentsButton_) {
    commentsButton_ = platform::Button::make(platform::ButtonType::Custom);
    commentsButton_->setImage(platform::Image::named("reader-club-comment"));
  }
  return commentsButton_;
}

const std::shared_ptr<platform::Label>& YQReaderClubCountBarView::commentsLabel() {
  if (!commentsLabel_) {
    commentsLabel_ = std::make_shared<platform::Label>();
    commentsLabel_->setFont(platform::Font::system(12));
    commentsLabel_->setTextColor(yq_contentColor());
  }
  return commentsLabel_;
}

const std::shared_ptr<platform::View>& YQReaderClubCountBarView::bottomLine() {
  if (!bottomLine_) {
    bottomLine_ = std::make_shared<platform::View>();
    bottomLine_->setBackgroundColor(platform::Color::rgb(229, 229, 229));
  }
  return bottomLine_;
}

// Turns a count into its label text. The order of the checks matters: a missing or unusable value
// ends as "0" before anything reads it, and the cap is tested before any formatting. The cap
// itself still reads as a number; only counts above it become "10000+". A value of 12.0 reads
// "12", while one with a fraction takes the last path.
std::string YQReaderClubCountBarView::countText(const std::optional<double>& value) {
  // A count no whole number holds (not finite, beyond 64 bits) counts as missing.
  const auto whole = value ? platform::Numbers::whole<long long>(*value) : std::nullopt;
  if (!whole) return "0";
  if (*whole > kCountCap) return "10000+";
  // Counts come as numbers; a whole one reads without a fraction.
  if (*value == std::trunc(*value)) return std::to_string(*whole);
  return platform::Text::describe(nlohmann::json(*value));
}

void YQReaderClubCountBarView::updateWithComments(const std::optional<double>& comments,
                                                  const std::optional<double>& likes, bool liked) {
  commentsLabel()->setText(countText(comments));
  likesLabel()->setText(countText(likes));
  // The picture and the number's colour both follow the same flag and are set in both cases, so a
  // reused bar loses the liked look of the post before.
  likesButton()->setSelected(liked);
  likesLabel()->setTextColor(liked ? yq_themeColor() : yq_contentColor());
  setNeedsUpdateConstraints();
  layoutIfNeeded();
}

void YQReaderClubCountBarView::updateConstraints() {
  // The like button covers the stretch from 170 to 140 points off the right edge and the comment
  // button the one from 87 to 57. That leaves 53 points for the like count before the comment
  // button begins, and 57 for the comment count up to the edge.
  likesButton()->updateConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(0);
    make.right().equalTo(-140);
    make.width().equalTo(30);
  });
  auto likes = likesButton();
  likesLabel()->updateConstraints([likes](platform::ConstraintMaker& make) {
    make.left().equalTo(likes->rightAnchor());
    make.centerY().equalTo(likes->centerYAnchor()).offset(2);
  });
  commentsButton()->updateConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(0);
    make.right().equalTo(-57);
    make.width().equalTo(30);
  });
  auto comments = commentsButton();
  commentsLabel()->updateConstraints([comments](platform::ConstraintMaker& make) {
    make.left().equalTo(comments->rightAnchor());
    make.centerY().equalTo(comments->centerYAnchor()).offset(2);
  });
  // The buttons get no height of their own; this line settles it. In a bar 38.5 high, the 0.5 of
  // the line and the 16 above it leave 22 for the like button, so changing any of these numbers
  // resizes the button.
  bottomLine()->updateConstraints([likes](platform::ConstraintMaker& make) {
    make.top().equalTo(likes->bottomAnchor()).offset(16);
    make.left().right().bottom().equalTo(0);
    make.height().equalTo(0.5);
  });
}
