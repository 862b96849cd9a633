#pragma once

#include <memory>

#include "account/YQLoginTextFieldCell.h"
#include "platform/base/Timer.h"

namespace platform {
class Button;
}

// The SMS code field: the icon field with a resend button that counts down 60 seconds once the
// screen starts it ("已发送59s" … "已发送1s", then "重发验证码").
class YQCaptchaTextFieldCell : public YQLoginTextFieldCell {
 public:
  static constexpr int kCountdown = 60;

  static std::string reuseIdentifier() { return "YQCaptchaTextFieldCell"; }

  YQCaptchaTextFieldCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
  ~YQCaptchaTextFieldCell() override;

  const std::shared_ptr<platform::Button>& captchaButton();
  // YES starts a countdown unless one runs; NO stops a running one.
  void setStartCount(bool start);
  void startTimer();
  void stopTimer();
  void captchaCount();

  bool isCounting() const { return timer_ != nullptr; }
  long timerCount() const { return timerCount_; }

 private:
  std::shared_ptr<platform::Button> captchaButton_;
  platform::TimerPtr timer_;
  long timerCount_ = 0;
};
