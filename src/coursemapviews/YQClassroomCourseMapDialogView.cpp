/*
 * Presents a card over a dim layer in a window of its own and takes it down again. Showing builds
 * the window, puts the dim layer in it and the card on that, then starts a shrink followed by a
 * spring. Dismissing fades the card and tears the window down only once the fade has ended.
 * Subclasses supply the frame and may turn off dismissal by tap.
 */
#include "coursemapviews/YQClassroomCourseMapDialogView.h"

#include "coursemapviews/YQPopupWindow.h"
#include "platform/base/MainQueue.h"
#include "platform/ui/Display.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"

YQClassroomCourseMapDialogView::YQClassroomCourseMapDialogView() {
  setBackgroundColor(platform::Color::white());
  layer().setCornerRadius(7.5);
  setClipsToBounds(true);
}

std::shared_ptr<platform::View> YQClassroomCourseMapDialogView::backgroundView() {
  // Once the card is placed, its superview is the dim layer, so this finds it after the member has
  // been released.
  if (auto dim = superview()) return dim;
  if (!backgroundView_) backgroundView_ = YQPopupWindow::makeDimView();
  return backgroundView_;
}

void YQClassroomCourseMapDialogView::show() {
  const auto screen = platform::Display::main();
  auto window = YQPopupWindow::make(screen.bounds());
  window_ = window;
  if (dismissesOnTap()) {
    std::weak_ptr<View> weak = shared_from_this();
    window->addGestureRecognizer(
        std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
          if (auto self = weak.lock()) {
            std::static_pointer_cast<YQClassroomCourseMapDialogView>(self)->dismiss();
          }
        }));
  }
  auto dim = backgroundView();
  dim->setFrame(screen.bounds());
  window->addSubview(dim);
  dim->addSubview(shared_from_this());
  backgroundView_.reset();
  setFrame(cardFrame(screen.size()));
  // A dismissal leaves the alpha at 0, so a card shown again needs this to be visible.
  setAlpha(1);
  scaleToSmall();
  auto self = std::static_pointer_cast<YQClassroomCourseMapDialogView>(shared_from_this());
  // The spring starts 0.1 s into the 0.4 s shrink, so the card turns back before the shrink has
  // run out. The strong capture keeps the card alive until then.
  platform::MainQueue::shared().after(kSpringDelay, [self] { self->scaleAnimation(); });
}

void YQClassroomCourseMapDialogView::scaleToSmall() {
  auto shrink = platform::LayerAnimation::basic("transform.scale");
  shrink->toValue = platform::Size{0.95, 0.95};
  shrink->duration = 0.4;
  layer().addAnimation(shrink, kScaleSmallKey);
}

void YQClassroomCourseMapDialogView::scaleAnimation() {
  auto spring = platform::LayerAnimation::spring("transform.scale");
  spring->toValue = platform::Size{1, 1};
  spring->initialVelocity = 3;
  spring->parameters["velocityX"] = 3;
  spring->parameters["velocityY"] = 3;
  spring->parameters["springBounciness"] = 18;
  spring->parameters["springSpeed"] = 12;
  layer().addAnimation(spring, kScaleSpringKey);
}

void YQClassroomCourseMapDialogView::dismiss() {
  auto self = std::static_pointer_cast<YQClassroomCourseMapDialogView>(shared_from_this());
  View::animate(
      kFadeDuration, [this] { setAlpha(0); },
      [self](bool) { YQPopupWindow::tearDown(self->window_, self, self->superview()); });
}
