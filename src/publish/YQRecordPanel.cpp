/*
 * Drives a record button through the states of a take and runs the owner's step for each move; it
 * records and plays nothing itself. A tap enters recordAction() and goes either to the owner's
 * tapped step or straight to advance(), which changes the progress and calls the matching step.
 * show() derives the images and visibility from the progress, but advance() does not call it, so
 * the owner has to. The panel also keeps the repeating clock and ties the idle timer to it.
 */
#include "publish/YQRecordPanel.h"

#include "platform/base/MainQueue.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"

using platform::Image;

namespace {
// When a tap begins a take at once, this lock outlasts the 1.5 seconds that the audio recorder's
// screen needs to start its converter.
constexpr double kTapLockSeconds = 2;
}  // namespace

std::shared_ptr<YQRecordPanel> YQRecordPanel::make(Look look, Steps steps,
                                                   std::weak_ptr<platform::ViewController> screen) {
  std::shared_ptr<YQRecordPanel> panel(
      new YQRecordPanel(std::move(look), std::move(steps), std::move(screen)));
  // weak_from_this() is empty inside the constructor, so the callbacks are wired only once the
  // shared_ptr owns the panel.
  panel->setupViews();
  return panel;
}

YQRecordPanel::YQRecordPanel(Look look, Steps steps, std::weak_ptr<platform::ViewController> screen)
    : look_(std::move(look)), steps_(std::move(steps)), screen_(std::move(screen)) {}

// Without this, a panel destroyed with its clock running would leave the idle timer disabled.
YQRecordPanel::~YQRecordPanel() { stopClock(); }

void YQRecordPanel::setupViews() {
  std::weak_ptr<YQRecordPanel> weak = weak_from_this();
  auto action = [weak](void (YQRecordPanel::*method)()) {
    return [weak, method](platform::Control&) {
      if (auto panel = weak.lock()) (panel.get()->*method)();
    };
  };

  recordButton_ = platform::Button::make();
  recordButton_->setName("record");
  recordButton_->setBackgroundImage(Image::named(look_.startImage));
  recordButton_->layer().setCornerRadius(30);
  recordButton_->setClipsToBounds(true);
  recordButton_->addTarget(action(&YQRecordPanel::recordAction),
                           platform::ControlEventTouchUpInside);

  hintView_ = std::make_shared<platform::ImageView>();
  hintView_->setImage(Image::named("write-record-video-reminder-bg"));
  hintView_->setClipsToBounds(true);
  hintLabel_ = std::make_shared<platform::Label>();
  hintLabel_->setFont(platform::Font::system(look_.hintFontSize));
  hintLabel_->setTextColor(platform::Color::white());
  hintLabel_->setText("点击录制");
  hintView_->addSubview(hintLabel_);

  discardButton_ = platform::Button::make();
  discardButton_->setName("discard");
  discardButton_->setImage(Image::named("write-record-btn-cancel"));
  discardButton_->addTarget(action(&YQRecordPanel::confirmDiscard),
                            platform::ControlEventTouchUpInside);
  acceptButton_ = platform::Button::make();
  acceptButton_->setName("accept");
  acceptButton_->setImage(Image::named("write-record-btn-done"));
  acceptButton_->addTarget(
      [weak](platform::Control&) {
        auto panel = weak.lock();
        if (panel && panel->steps_.accept) panel->steps_.accept();
      },
      platform::ControlEventTouchUpInside);
}

void YQRecordPanel::layoutAroundRecordButton(double sideGap) const {
  auto button = recordButton_;
  hintView_->makeConstraints([button](platform::ConstraintMaker& make) {
    make.centerX().equalTo(button);
    make.bottom().equalTo(button->topAnchor()).offset(-5);
  });
  hintLabel_->makeConstraints([](platform::ConstraintMaker& make) {
    make.centerX().equalTo(0);
    make.centerY().equalTo(0).offset(-3);
  });
  discardButton_->makeConstraints([button, sideGap](platform::ConstraintMaker& make) {
    make.centerY().equalTo(button);
    // With a gap of 55 and a button 110 wide, the discard button ends 110 left of the record
    // button's centre; the accept button mirrors it.
    make.right().equalTo(button->leftAnchor()).offset(-sideGap);
  });
  acceptButton_->makeConstraints([button, sideGap](platform::ConstraintMaker& make) {
    make.centerY().equalTo(button);
    make.left().equalTo(button->rightAnchor()).offset(sideGap);
  });
}

void YQRecordPanel::show() const {
  const std::string& image = progress_ == Ready                               ? look_.startImage
                             : progress_ == Recording || progress_ == Playing ? look_.progressImage
                                                                              : look_.doneImage;
  if (look_.stateImageInFront) {
    recordButton_->setImage(Image::named(image));
  } else {
    recordButton_->setBackgroundImage(Image::named(image));
  }
  // Relies on the order of the progress values: recorded 2, playing 3 and paused 4 count as having
  // a take, ready 0 and recording 1 do not.
  const bool hasTake = progress_ >= Recorded;
  discardButton_->setHidden(!hasTake);
  acceptButton_->setHidden(!hasTake);
  hintView_->setHidden(progress_ != Ready);
}

void YQRecordPanel::recordAction() {
  // Locked before the step runs, so a quick second tap cannot advance the progress twice.
  recordButton_->setUserInteractionEnabled(false);
  std::weak_ptr<YQRecordPanel> weak = weak_from_this();
  platform::MainQueue::shared().after(kTapLockSeconds, [weak] {
    if (auto panel = weak.lock()) panel->recordButton_->setUserInteractionEnabled(true);
  });
  if (steps_.tapped) {
    steps_.tapped();
  } else {
    advance();
  }
}

// Ready leads to Recording, then Recorded, then Playing, and from there back and forth between
// Playing and Paused. It never returns to Ready; the owner sets that on discard. The progress
// changes before the step runs, so a step that reads it sees the new value: startPlay() reaches
// startTimer() at Playing, and no converter is made.
void YQRecordPanel::advance() {
  const std::function<void()>* step = nullptr;
  switch (progress_) {
    case Ready:
      progress_ = Recording;
      step = &steps_.startRecording;
      break;
    case Recording:
      progress_ = Recorded;
      step = &steps_.stopRecording;
      break;
    case Recorded:
    case Paused:
      progress_ = Playing;
      step = &steps_.play;
      break;
    case Playing:
      progress_ = Paused;
      step = &steps_.pause;
      break;
  }
  if (step && *step) (*step)();
}

void YQRecordPanel::confirmDiscard() {
  auto screen = screen_.lock();
  if (!screen) return;
  std::weak_ptr<YQRecordPanel> weak = weak_from_this();
  auto alert = platform::AlertController::make(look_.discardQuestion, std::nullopt);
  alert->addAction(platform::AlertAction::make("放弃", platform::AlertActionStyle::Default,
                                               [weak](platform::AlertAction&) {
                                                 auto panel = weak.lock();
                                                 if (panel && panel->steps_.discard)
                                                   panel->steps_.discard();
                                               }));
  alert->addAction(
      platform::AlertAction::make("取消", platform::AlertActionStyle::Cancel, nullptr));
  screen->present(alert, true);
}

bool YQRecordPanel::startClock(double interval, std::function<void()> tick) {
  // Replaces a running clock, so the panel holds at most one. If the new clock cannot be made, the
  // idle timer stays enabled, because it is disabled only once the clock exists.
  stopClock();
  clock_ = platform::MainQueue::shared().every(interval, std::move(tick), true);
  if (!clock_) return false;
  platform::Application::shared().setIdleTimerDisabled(true);
  return true;
}

void YQRecordPanel::stopClock() {
  // Repeated stops are expected: stopRecord() and the recorder's finish report both come here, and
  // the later one finds no clock and changes nothing.
  if (!clock_) return;
  clock_->invalidate();
  clock_.reset();
  platform::Application::shared().setIdleTimerDisabled(false);
}

std::shared_ptr<platform::BarButtonItem> YQRecordPanel::makeCloseItem(
    std::function<void()> action) {
  auto item = platform::BarButtonItem::withSystemItem(
      platform::BarButtonSystemItem::Cancel,
      [action = std::move(action)](platform::BarButtonItem&) { action(); });
  platform::TextAttributes white;
  white.foregroundColor = platform::Color::white();
  white.font = platform::Font::system(17);
  item->setTitleTextAttributes(white, platform::ControlStateNormal);
  return item;
}

void YQRecordPanel::close(platform::ViewController& screen) {
  // Inside a navigation controller it is the controller that is dismissed, not just this screen.
  if (auto nav = screen.navigationController()) {
    nav->dismiss(true);
  } else {
    screen.dismiss(true);
  }
}
