/*
 * Builds a result card, fills it from a score, and slides it over the screen and away again. The
 * constructor sets colours, fonts and starting texts; setScore swaps the words, the picture and
 * the number; show puts the dimming view and then the card into a new window. A set window_ marks
 * the card as shown, so show does nothing until dismiss has finished its slide and cleared it. A
 * tap on the button runs the stored action first and dismisses afterwards.
 */
#include "coursetest/YQCourseTestCompleteView.h"

#include <utility>

#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/Layer.h"

namespace {
constexpr double kSlide = 0.2;

// One row of the score table. The last row starts at INT64_MIN, so every score finds a tier,
// negative ones included.
struct Tier {
  std::int64_t lowest;
  const char* words;
  const char* image;
};
// Highest first: the first tier whose lowest score the score reaches.
constexpr Tier kTiers[] = {
    {91, "学霸，请收下我的膝盖！", "course-test-score-100"},
    {61, "不错哦，加油加油！", "course-test-score-80"},
    {INT64_MIN, "还需多加努力哦~", "course-test-score-59"},
};
}  // namespace

// The tap handler is added here and not in the constructor, because a weak pointer to the card
// needs the shared_ptr that owns it. The handler is weak since the card owns the button: a strong
// capture would keep both alive for good.
std::shared_ptr<YQCourseTestCompleteView> YQCourseTestCompleteView::make() {
  auto view = std::make_shared<YQCourseTestCompleteView>();
  std::weak_ptr<YQCourseTestCompleteView> weak = view;
  view->button_->addTarget(
      [weak](platform::Control&) {
        if (auto self = weak.lock()) self->buttonTapped();
      },
      platform::ControlEventTouchUpInside);
  return view;
}

YQCourseTestCompleteView::YQCourseTestCompleteView()
    : backgroundView_(std::make_shared<platform::View>()),
      imageView_(
          std::make_shared<platform::ImageView>(platform::Image::named("course-test-score-100"))),
      button_(platform::Button::make(platform::ButtonType::Custom)),
      titleLabel_(std::make_shared<platform::Label>("100分")),
      detailLabel_(std::make_shared<platform::Label>("你已完成全部练习")) {
  setBackgroundColor(platform::Color::white());
  layer().setCornerRadius(10);
  setClipsToBounds(true);
  backgroundView_->setBackgroundColor(platform::Color::white(0, 0.4));

  titleLabel_->setFont(platform::Font::system(30));
  titleLabel_->setTextColor(yq_titleColor());
  titleLabel_->setTextAlignment(platform::TextAlignment::Center);
  detailLabel_->setFont(platform::Font::system(15));
  detailLabel_->setTextColor(yq_contentColor());
  detailLabel_->setTextAlignment(platform::TextAlignment::Center);

  button_->setBackgroundColor(yq_btn_themeColor());
  button_->layer().setCornerRadius(22);
  button_->setClipsToBounds(true);
  button_->setAttributedTitle(YQTool::attrString(std::string("继续学习"), platform::Color::white(),
                                                 platform::Font::system(17)));

  for (const auto& part : std::vector<std::shared_ptr<platform::View>>{titleLabel_, detailLabel_,
                                                                       imageView_, button_}) {
    addSubview(part);
  }
  setNeedsUpdateConstraints();
}

// Constraints are remade, not added, so that a repeated pass replaces the earlier set. Title and
// detail hang from the card's top while picture and button stand on its bottom, so a change in
// card height is taken up by the gap between detail and picture.
void YQCourseTestCompleteView::updateConstraints() {
  auto self = shared_from_this();
  titleLabel_->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(self->topAnchor()).offset(31);
    make.centerX().equalTo(self);
  });
  detailLabel_->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(titleLabel_->bottomAnchor()).offset(30);
    make.centerX().equalTo(self);
  });
  imageView_->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.bottom().equalTo(button_->topAnchor()).offset(-36);
    make.centerX().equalTo(self);
  });
  button_->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(self->leftAnchor()).offset(28);
    make.right().equalTo(self->rightAnchor()).offset(-28);
    make.bottom().equalTo(self->bottomAnchor()).offset(-31);
    make.height().equalTo(45);
  });
}

void YQCourseTestCompleteView::setScore(std::int64_t score) {
  score_ = score;
  // A score of 91 stops at the first row, 90 falls to the second, and 60 reaches the last. The
  // break matters: without it the lower rows would match too and overwrite the choice.
  for (const auto& tier : kTiers) {
    if (score < tier.lowest) continue;
    detailLabel_->setText(tier.words);
    imageView_->setImage(platform::Image::named(tier.image));
    break;
  }
  titleLabel_->setText(std::to_string(score) + "分");
  setNeedsUpdateConstraints();
}

void YQCourseTestCompleteView::show() {
  if (window_) return;
  const auto screen = platform::Display::main().bounds();
  window_ = std::make_shared<platform::Window>(screen);
  window_->setHidden(false);
  window_->setWindowLevel(platform::WindowLevel::Alert);
  backgroundView_->setFrame(screen);
  window_->addSubview(backgroundView_);
  // On a screen 375 by 667 the card is 315 wide and 358 high; it starts at y 667, just below the
  // screen, and ends at (667 - 358) / 2 = 154.5.
  const double height = screen.size.width >= 375 ? 358 : 320;
  setFrame({30, screen.size.height, screen.size.width - 60, height});
  window_->addSubview(shared_from_this());
  // Lays out the card's contents at the starting place, so that the animation has only the card's
  // own move to show.
  layoutIfNeeded();
  auto self = std::static_pointer_cast<YQCourseTestCompleteView>(shared_from_this());
  platform::View::animate(kSlide, [self, screen, height] {
    auto frame = self->frame();
    frame.origin.y = (screen.size.height - height) / 2;
    self->setFrame(frame);
  });
}

void YQCourseTestCompleteView::buttonTapped() {
  // The action runs once; a second tap while the card slides away only closes it.
  if (auto action = std::exchange(buttonAction_, nullptr)) action();
  dismiss();
}

void YQCourseTestCompleteView::dismiss() {
  // dismissing_ covers the time of the slide, when window_ is still set; a second call then starts
  // no second animation.
  if (!window_ || dismissing_) return;
  dismissing_ = true;
  const double screenHeight = platform::Display::main().bounds().size.height;
  // The strong capture keeps the card alive until the completion has run, even though removing it
  // from the window drops the window's hold on it.
  auto self = std::static_pointer_cast<YQCourseTestCompleteView>(shared_from_this());
  platform::View::animate(
      kSlide,
      [self, screenHeight] {
        auto frame = self->frame();
        frame.origin.y = screenHeight;
        self->setFrame(frame);
      },
      [self](bool) {
        self->removeFromSuperview();
        self->backgroundView_->removeFromSuperview();
        if (self->window_) self->window_->setHidden(true);
        self->window_.reset();
        self->dismissing_ = false;
      });
}
