/*
 * Puts a resend button at the right end of the text field cell and drives its title from a
 * repeating one-second timer. setStartCount leads to startTimer or stopTimer, and each tick runs
 * captchaCount, which rewrites the button's title and enabled state. The timer pointer doubles as
 * the running flag: it is set while a countdown runs, and stopTimer clears it.
 */
#include "account/YQCaptchaTextFieldCell.h"

#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextField.h"

YQCaptchaTextFieldCell::YQCaptchaTextFieldCell(platform::TableViewCellStyle style,
                                               std::string reuseIdentifier)
    : YQLoginTextFieldCell(style, std::move(reuseIdentifier)) {
  auto button = captchaButton();
  auto content = contentView();
  content->addSubview(button);
  button->makeConstraints([&](platform::ConstraintMaker& make) {
    make.right().top().bottom().equalTo(content);
    make.width().equalTo(110);
  });
}

YQCaptchaTextFieldCell::~YQCaptchaTextFieldCell() { stopTimer(); }

const std::shared_ptr<platform::Button>& YQCaptchaTextFieldCell::captchaButton() {
  if (!captchaButton_) {
    captchaButton_ = platform::Button::make(platform::ButtonType::Custom);
    captchaButton_->layer().setCornerRadius(2);
    captchaButton_->layer().setBorderWidth(1);
    captchaButton_->layer().setBorderColor(platform::Color::rgb(0xE6, 0xE6, 0xE6));
    captchaButton_->setClipsToBounds(true);
    captchaButton_->setEnabled(false);
  }
  return captchaButton_;
}

void YQCaptchaTextFieldCell::setStartCount(bool start) {
  if (start) {
    startTimer();
  } else {
    stopTimer();
  }
}

void YQCaptchaTextFieldCell::startTimer() {
  // A countdown already under way is left alone, so a second start neither resets the count nor
  // adds another timer.
  if (timer_) return;
  timerCount_ = kCountdown;
  // The block holds the cell weakly, so a scheduled timer does not keep a discarded cell alive.
  std::weak_ptr<platform::View> weak = weak_from_this();
  timer_ = platform::Timer::scheduled(1, true, [weak] {
    if (auto cell = std::static_pointer_cast<YQCaptchaTextFieldCell>(weak.lock())) {
      cell->captchaCount();
    }
  });
  timer_->fire();
}

void YQCaptchaTextFieldCell::stopTimer() {
  if (timer_ && timer_->isValid()) timer_->invalidate();
  timer_.reset();
}

// One tick. From 60 the count drops to 59 and the title shows 59s with the button disabled; from 2
// it shows 1s; from 1 it reaches 0, and the resend title appears with the button enabled. The next
// tick starts at 0 and stops the timer.
void YQCaptchaTextFieldCell::captchaCount() {
  const long before = timerCount_;
  if (before <= 0) stopTimer();
  --timerCount_;
  auto button = captchaButton();
  if (before > 1) {
    button->setAttributedTitle(
        YQTool::attrString(platform::Text::format("已发送%@s", {std::to_string(timerCount_)}),
                           yq_contentColor(), platform::Font::system(13)));
    button->setEnabled(false);
  } else {
    button->setAttributedTitle(
        YQTool::attrString(std::string("重发验证码"), yq_themeColor(), platform::Font::system(13)));
    button->setEnabled(true);
  }
}
