/*
 * Runs a countdown dialog in its own window and reports how it ended. show builds the window, puts
 * the veil in it and the dialog on the veil, fades in and then starts a one-second timer.
 * countDown writes the numbers and calls dismiss when they run out; the end of the fade-out tears
 * the window down and calls didAutoSwitch if autoSwitch still holds. Cancelling clears that flag
 * before the same fade-out. The veil is owned by the dialog while hidden and by the window's tree
 * while shown, which avoids an ownership cycle.
 */
#include "coursesteps/YQClassroomCourseAutoSwitchDialogView.h"

#include "coursemapviews/YQPopupWindow.h"
#include "coursesteps/YQCourseSteps.h"
#include "foundation/YQTool.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"

using platform::Color;
using platform::Font;

namespace {
const Color kGreen = Color::rgb(121, 175, 66);
}

YQClassroomCourseAutoSwitchDialogView::YQClassroomCourseAutoSwitchDialogView() {
  setClipsToBounds(true);
  backgroundView_ = YQPopupWindow::makeDimView();
  dialogView_ = std::make_shared<platform::ImageView>(
      platform::Image::named("classroom-course-auto-switch-dialog"));
  dialogView_->setUserInteractionEnabled(true);
  textLabel_ = std::make_shared<platform::Label>();
  textLabel_->setFont(Font::system(16));
  textLabel_->setTextColor(Color::rgb(69, 69, 69));
  textLabel_->setTextAlignment(platform::TextAlignment::Center);
  countLabel_ = std::make_shared<platform::Label>();
  countLabel_->setFont(Font::named("Menlo-Bold", 47));
  countLabel_->setTextColor(kGreen);
  countLabel_->setText(std::to_string(kCountFrom));
  // The card keeps its picture's height: the count takes the room the texts leave.
  countLabel_->setContentHuggingPriority(platform::LayoutPriority::DefaultLow - 50,
                                         platform::LayoutAxis::Vertical);
  cancelButton_ = platform::Button::make(platform::ButtonType::System);
  cancelButton_->setBackgroundColor(kGreen);
  cancelButton_->layer().setCornerRadius(18);
  cancelButton_->setClipsToBounds(true);
  cancelButton_->setAttributedTitle(
      YQTool::attrString("不，再学一次", Color::white(), Font::system(17)));
  // A plain this suffices, since the dialog owns the button; a shared pointer could not be taken
  // in the constructor anyway.
  cancelButton_->addTarget([this](platform::Control& sender) { cancelAction(sender); },
                           platform::ControlEventTouchUpInside);
  addSubview(dialogView_);
  dialogView_->addSubview(textLabel_);
  dialogView_->addSubview(countLabel_);
  dialogView_->addSubview(cancelButton_);
  setSwitchProgress(0);
}

// The timer refers to the dialog weakly, so the dialog can go while counting; the repeating timer
// has to be stopped here.
YQClassroomCourseAutoSwitchDialogView::~YQClassroomCourseAutoSwitchDialogView() { stopTimer(); }

std::string YQClassroomCourseAutoSwitchDialogView::textForStep(int step) {
  switch (step) {
    case YQCourseSteps::kSectionVideo:
      return "课程即将进入下一小节";
    case YQCourseSteps::kVideos:
      return "课程即将进入小节视频资源";
    case YQCourseSteps::kAudios:
      return "课程即将进入小节音频资源";
    case YQCourseSteps::kPractice:
      return "课程即将进入小节练习";
    default:
      return "";
  }
}

void YQClassroomCourseAutoSwitchDialogView::setSwitchProgress(int step) {
  switchProgress_ = step;
  textLabel_->setText(textForStep(step));
  setNeedsUpdateConstraints();
}

std::shared_ptr<platform::View> YQClassroomCourseAutoSwitchDialogView::backgroundView() {
  // While shown, the member is empty and the veil is found as the superview.
  if (auto veil = superview()) return veil;
  return backgroundView_;
}

void YQClassroomCourseAutoSwitchDialogView::show() {
  const auto bounds = platform::Display::main().bounds();
  if (auto veil = superview()) {  // shown again before the last fade-out ended
    // The old veil is taken back before the teardown removes it from its window, so the new window
    // can reuse it.
    backgroundView_ = veil;
    YQPopupWindow::tearDown(window_, shared_from_this(), veil);
  }
  auto window = YQPopupWindow::make(bounds);
  window_ = window;
  auto veil = backgroundView();
  veil->setFrame(bounds);
  window->addSubview(veil);
  veil->addSubview(shared_from_this());
  // The veil now holds the dialog as its subview; keeping this reference as well would make the
  // two hold each other.
  backgroundView_.reset();
  setFrame(veil->bounds());
  // The count and the flag are renewed for each showing, as the previous one may have used up the
  // first and cleared the second.
  kCountTimes = kCountFrom;
  autoSwitch = true;
  setAlpha(0);
  std::weak_ptr<View> weak = shared_from_this();
  View::animate(
      kFadeDuration, [this] { setAlpha(1); },
      [weak](bool) {
        auto self = std::static_pointer_cast<YQClassroomCourseAutoSwitchDialogView>(weak.lock());
        // A cancel or dismissal during the fade-in leaves nothing to count.
        if (self && self->autoSwitch && self->window()) self->startTimer();
      });
}

void YQClassroomCourseAutoSwitchDialogView::startTimer() {
  // Ends a countdown that is still running, so two timers never share one count.
  stopTimer();
  std::weak_ptr<View> weak = shared_from_this();
  timer_ = platform::Timer::scheduled(1, true, [weak] {
    if (auto self = weak.lock()) {
      std::static_pointer_cast<YQClassroomCourseAutoSwitchDialogView>(self)->countDown();
    }
  });
  // The first count shows at once.
  auto timer = timer_;
  timer->fire();
}

void YQClassroomCourseAutoSwitchDialogView::stopTimer() {
  if (!timer_) return;
  timer_->invalidate();
  timer_.reset();
}

void YQClassroomCourseAutoSwitchDialogView::countDown() {
  // From 3, the immediate call shows 3 and the next two show 2 and 1. The fourth, three seconds
  // after the first, finds 0 and dismisses, so the switch follows after another 0.3 seconds of
  // fading.
  if (kCountTimes > 0) {
    countLabel_->setText(std::to_string(kCountTimes));
    --kCountTimes;
    return;
  }
  stopTimer();
  dismiss();
}

void YQClassroomCourseAutoSwitchDialogView::dismiss() {
  // The completion block holds this reference, so the dialog lasts through the fade even if its
  // owner lets go.
  auto self = std::static_pointer_cast<YQClassroomCourseAutoSwitchDialogView>(shared_from_this());
  View::animate(
      kFadeDuration, [this] { setAlpha(0); },
      [self](bool) {
        auto veil = self->superview();
        // Kept for the next show; after the teardown the window no longer holds the veil.
        if (veil) self->backgroundView_ = veil;
        YQPopupWindow::tearDown(self->window_, self, veil);
        self->stopTimer();
        // A direct call of dismiss also ends in didAutoSwitch, unless autoSwitch has been cleared
        // before the fade-out ends.
        if (self->autoSwitch && self->didAutoSwitch) {
          // The block may show this dialog again; it runs on its own copy.
          auto block = self->didAutoSwitch;
          block();
        }
      });
}

void YQClassroomCourseAutoSwitchDialogView::cancelAction(platform::Control&) {
  // The cancel block may drop the owner's reference, and members are still used after it.
  auto self = shared_from_this();
  if (didCancel) {
    auto block = didCancel;
    block();
  }
  // Cleared before dismiss, whose completion reads it to decide whether to switch.
  autoSwitch = false;
  stopTimer();
  dismiss();
}

void YQClassroomCourseAutoSwitchDialogView::updateConstraints() {
  auto card = dialogView_;
  if (!constrained_) {
    constrained_ = true;
    auto self = shared_from_this();
    // Only the centre is fixed, which leaves the card's size to its picture.
    card->makeConstraints([&](platform::ConstraintMaker& make) { make.center().equalTo(self); });
    textLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(card).offset(47);
      make.left().equalTo(card).offset(30);
      make.right().equalTo(card).offset(-30);
    });
    countLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(textLabel_->bottomAnchor()).offset(22.5);
      make.centerX().equalTo(card);
    });
    // The fixed parts of the column add up to 47 + 22.5 + 28 + 35 + 27 = 159.5. In a card 260 high
    // with a text line of 20, the count gets the remaining 80.5.
    cancelButton_->makeConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(countLabel_->bottomAnchor()).offset(28);
      make.left().equalTo(card).offset(40);
      make.right().equalTo(card).offset(-40);
      make.bottom().equalTo(card).offset(-27);
      make.height().equalTo(35);
    });
  }
  View::updateConstraints();
}
