/*
 * Shows the upload's percentage in a small alert-level window that slides between a place just
 * above the screen and its top edge. Sliding in builds the window and its label when needed; the
 * two are made and released as a pair, so a percentage arriving while they are absent is dropped.
 */
#include "publish/YQUploadStrip.h"

#include <string>

#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

void YQUploadStrip::make(std::int64_t percent) {
  if (window_) return;
  const double width = platform::Display::main().bounds().width();
  // Starts at y = -20 with a height of 20, so its lower edge touches the top of the screen and
  // nothing shows yet.
  window_ =
      std::make_shared<platform::Window>(platform::Rect{0, -kStatusHeight, width, kStatusHeight});
  window_->setWindowLevel(platform::WindowLevel::Alert);
  window_->setBackgroundColor(platform::Color::black());
  tipLabel_ = std::make_shared<platform::Label>();
  tipLabel_->setFrame({0, 0, width, kStatusHeight});
  tipLabel_->setTextColor(platform::Color::white());
  tipLabel_->setFont(platform::Font::system(13));
  tipLabel_->setTextAlignment(platform::TextAlignment::Center);
  window_->addSubview(tipLabel_);
  showProgress(percent);
  // Shown, out of sight above the screen while the strip is slid out.
  window_->setHidden(false);
}

void YQUploadStrip::drop() {
  if (!window_) return;
  window_->setHidden(true);
  window_.reset();
  tipLabel_.reset();
}

void YQUploadStrip::showProgress(std::int64_t percent) {
  if (!tipLabel_) return;
  tipLabel_->setText("视频上传中 " + std::to_string(percent) + "%");
}

void YQUploadStrip::slideIn(std::int64_t percent) {
  make(percent);
  // The animation captures a reference of its own, so it depends neither on this object nor on
  // window_, which drop() may clear.
  auto strip = window_;
  const double width = platform::Display::main().bounds().width();
  strip->setFrame({0, -kStatusHeight, width, kStatusHeight});
  showProgress(percent);
  platform::View::animate(kSlideDuration, [strip] {
    auto frame = strip->frame();
    frame.origin.y = 0;
    strip->setFrame(frame);
  });
}

void YQUploadStrip::slideOut() {
  auto strip = window_;
  if (!strip) return;
  platform::View::animate(kSlideDuration, [strip] {
    auto frame = strip->frame();
    frame.origin.y = -kStatusHeight;
    strip->setFrame(frame);
  });
}
