#include "course/YQClassroomCourseMissionDialogView.h"

#include <array>

#include "coursemapviews/YQPopupWindow.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Window.h"

namespace {
struct MissionKind {
  const char* type;
  const char* title;
  const char* icon;
};
constexpr std::array<MissionKind, 4> kMissionKinds{{
    {"1", "记录音频任务", "classroom-course-mission-audio"},
    {"2", "记录视频任务", "classroom-course-mission-video"},
    {"3", "记录图文任务", "classroom-course-mission-image"},
    {"-1", "写记录任务", "classroom-course-mission-all"},
}};
// Everything of the card but the description: margins, title, icon and button.
constexpr double kFixedHeight = 310;
}  // namespace

YQClassroomCourseMissionDialogView::YQClassroomCourseMissionDialogView() {
  setBackgroundColor(platform::Color::white());
  layer().setCornerRadius(8);
  setClipsToBounds(true);
  addSubview(tagView());
  addSubview(closeButton());
  addSubview(titleLabel());
  addSubview(descLabel());
  addSubview(iconView());
  addSubview(doneButton());
}

std::shared_ptr<platform::View> YQClassroomCourseMissionDialogView::backgoundView() {
  if (auto veil = superview()) return veil;
  if (!backgoundView_) backgoundView_ = YQPopupWindow::makeDimView();
  return backgoundView_;
}

const std::shared_ptr<platform::ImageView>& YQClassroomCourseMissionDialogView::tagView() {
  if (!tagView_) {
    tagView_ = std::make_shared<platform::ImageView>(
        platform::Image::named("classroom-course-mission-tag"));
  }
  return tagView_;
}

const std::shared_ptr<platform::Button>& YQClassroomCourseMissionDialogView::closeButton() {
  if (!closeButton_) {
    closeButton_ = platform::Button::make(platform::ButtonType::Custom);
    closeButton_->setImage(platform::Image::named("classroom-course-mission-close"));
    closeButton_->setContentEdgeInsets({3, 5, 5, 3});
    closeButton_->addTarget([this](platform::Control& sender) { closeAction(sender); },
                            platform::ControlEventTouchUpInside);
  }
  return closeButton_;
}

const std::shared_ptr<platform::Label>& YQClassroomCourseMissionDialogView::titleLabel() {
  if (!titleLabel_) {
    titleLabel_ = std::make_shared<platform::Label>();
    titleLabel_->setFont(yq_large_title());
    titleLabel_->setTextColor(yq_titleColor());
    titleLabel_->setTextAlignment(platform::TextAlignment::Center);
  }
  return titleLabel_;
}

const std::shared_ptr<platform::Label>& YQClassroomCourseMissionDialogView::descLabel() {
  if (!descLabel_) {
    descLabel_ = std::make_shared<platform::Label>();
    descLabel_->setFont(yq_sub_content());
    descLabel_->setTextColor(yq_contentColor());
    descLabel_->setNumberOfLines(0);
    descLabel_->setLineBreakMode(platform::LineBreakMode::WordWrap);
  }
  return descLabel_;
}

const std::shared_ptr<platform::ImageView>& YQClassroomCourseMissionDialogView::iconView() {
  if (!iconView_) iconView_ = std::make_shared<platform::ImageView>();
  return iconView_;
}

const std::shared_ptr<platform::Button>& YQClassroomCourseMissionDialogView::doneButton() {
  if (!doneButton_) {
    doneButton_ = platform::Button::make(platform::ButtonType::Custom);
    doneButton_->setBackgroundColor(yq_btn_themeColor());
    doneButton_->layer().setCornerRadius(25);
    doneButton_->setClipsToBounds(true);
    doneButton_->setAttributedTitle(
        YQTool::attrString("去完成", platform::Color::white(), yq_title()));
    doneButton_->addTarget([this](platform::Control& sender) { doneAction(sender); },
                           platform::ControlEventTouchUpInside);
  }
  return doneButton_;
}

void YQClassroomCourseMissionDialogView::setMission(std::shared_ptr<YQCourseMissionModel> mission) {
  mission_ = std::move(mission);
  const MissionKind* kind = nullptr;
  for (const auto& candidate : kMissionKinds) {
    if (mission_ && mission_->type == candidate.type) kind = &candidate;
  }
  titleLabel()->setText(kind ? kind->title : "");
  iconView()->setImage(kind ? platform::Image::named(kind->icon) : nullptr);
  descLabel()->setText(mission_ ? mission_->name.value_or("") : "");
  setNeedsUpdateConstraints();
}

double YQClassroomCourseMissionDialogView::selfHeight() {
  const double width = descriptionWidth(platform::Display::main().size().width);
  return platform::TextMetrics::boundingSize(descLabel()->text(), descLabel()->font(), width)
             .height +
         kFixedHeight;
}

void YQClassroomCourseMissionDialogView::show() {
  const auto screen = platform::Display::main();
  auto window = YQPopupWindow::make(screen.bounds());
  window_ = window;
  auto veil = backgoundView();
  veil->setFrame(screen.bounds());
  window->addSubview(veil);
  veil->addSubview(shared_from_this());
  // The window's tree holds the veil now; holding it here too would keep both alive.
  backgoundView_.reset();
  const double height = selfHeight();
  const double width = screen.size().width - 2 * kLeft;
  setFrame({kLeft, -height, width, height});
  const double centred = (screen.size().height - height) / 2;
  View::animate(kSlideDuration, [this, centred, width, height] {
    setFrame({kLeft, centred, width, height});
  });
}

void YQClassroomCourseMissionDialogView::dismiss() {
  auto self = std::static_pointer_cast<YQClassroomCourseMissionDialogView>(shared_from_this());
  const double below = platform::Display::main().size().height;
  auto frame = this->frame();
  frame.origin.y = below;
  View::animate(
      kSlideDuration, [this, frame] { setFrame(frame); },
      [self](bool) { YQPopupWindow::tearDown(self->window_, self, self->superview()); });
}

void YQClassroomCourseMissionDialogView::closeAction(platform::Control&) { dismiss(); }

void YQClassroomCourseMissionDialogView::doneAction(platform::Control&) {
  // The block runs at once, while the card slides away.
  auto self = shared_from_this();
  dismiss();
  if (didDoMission) didDoMission();
}

void YQClassroomCourseMissionDialogView::updateConstraints() {
  if (constrained_) return;
  constrained_ = true;
  auto self = shared_from_this();
  tagView()->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(self);
    make.left().equalTo(self).offset(18);
  });
  closeButton()->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(self).offset(4);
    make.right().equalTo(self).offset(-6);
  });
  titleLabel()->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(self).offset(35);
    make.left().right().equalTo(self);
  });
  descLabel()->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(titleLabel()->bottomAnchor()).offset(35);
    make.left().equalTo(self).offset(22);
    make.right().equalTo(self).offset(-22);
  });
  doneButton()->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(self).offset(28);
    make.right().equalTo(self).offset(-28);
    make.bottom().equalTo(self).offset(-30);
    make.height().equalTo(45);
  });
  iconView()->makeConstraints([&](platform::ConstraintMaker& make) {
    make.centerX().equalTo(self);
    make.bottom().equalTo(doneButton()->topAnchor()).offset(-39);
  });
}
