/*
 * Shows a dialog card with an attachment's picture, its name and a button, or a fixed notice when
 * there is no attachment. Setting the attachment refills the views in updateViews, which also
 * records the picture size and the text height that the constraints and the card's frame are
 * worked out from. Both buttons dismiss the card, but only the main one then runs the caller's
 * buttonAction. The card must already be held by a shared pointer when its constraints are built
 * or the main button is tapped.
 */
#include "coursemapviews/YQClassroomCourseMapAttachView.h"

#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/MainQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextMetrics.h"
#include "records/YQCourseAttachmentModel.h"

using platform::Color;

namespace {
double screenWidth() { return platform::Display::main().size().width; }
}  // namespace

YQClassroomCourseMapAttachView::YQClassroomCourseMapAttachView() {
  addSubview(closeButton());
  addSubview(imageView());
  addSubview(descLabel());
  addSubview(button());
}

const std::shared_ptr<platform::Button>& YQClassroomCourseMapAttachView::closeButton() {
  if (!closeButton_) {
    closeButton_ = platform::Button::make(platform::ButtonType::Custom);
    closeButton_->setImage(platform::Image::named("classroom-course-map-attach-close"));
    closeButton_->addTarget([this](platform::Control& sender) { closeAction(sender); },
                            platform::ControlEventTouchUpInside);
  }
  return closeButton_;
}

const std::shared_ptr<platform::ImageView>& YQClassroomCourseMapAttachView::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<platform::ImageView>();
    imageView_->setContentMode(platform::ContentMode::ScaleAspectFit);
  }
  return imageView_;
}

const std::shared_ptr<platform::Label>& YQClassroomCourseMapAttachView::descLabel() {
  if (!descLabel_) {
    descLabel_ = std::make_shared<platform::Label>();
    descLabel_->setNumberOfLines(0);
    descLabel_->setLineBreakMode(platform::LineBreakMode::WordWrap);
    // updateViews measures the text at this same width, so the two values have to change together.
    descLabel_->setPreferredMaxLayoutWidth(screenWidth() - 135);
  }
  return descLabel_;
}

const std::shared_ptr<platform::Button>& YQClassroomCourseMapAttachView::button() {
  if (!button_) {
    button_ = platform::Button::make(platform::ButtonType::Custom);
    button_->setBackgroundColor(Color::rgb(252, 190, 0));
    button_->layer().setCornerRadius(20);
    button_->setClipsToBounds(true);
    button_->addTarget([this](platform::Control& sender) { mainButtonAction(sender); },
                       platform::ControlEventTouchUpInside);
  }
  return button_;
}

void YQClassroomCourseMapAttachView::setAttach(std::shared_ptr<YQCourseAttachmentModel> attach) {
  attach_ = std::move(attach);
  updateViews();
}

platform::TextAttributes YQClassroomCourseMapAttachView::attributes() const {
  platform::ParagraphStyle paragraph;
  paragraph.lineBreakMode = platform::LineBreakMode::WordWrap;
  paragraph.alignment = platform::TextAlignment::Center;
  paragraph.lineSpacing = 3;
  platform::TextAttributes attributes;
  attributes.font = yq_content();
  attributes.foregroundColor = yq_contentColor();
  attributes.paragraphStyle = paragraph;
  return attributes;
}

void YQClassroomCourseMapAttachView::updateViews() {
  std::string description;
  std::string title;
  if (attach_) {
    description = attach_->name.value_or("");
    title = "去看看";
    platform::ImageLoader::shared().setImage(imageView(), attach_->cover);
    imageSize = imageSizeFormUrl(attach_->cover.value_or(""));
  } else {
    imageView()->setImage(platform::Image::named("classroom-course-map-attach-no-book"));
    description = "课程暂无关联书籍";
    title = "我知道了";
  }
  platform::AttributedString text(description, attributes());
  descLabel()->setAttributedText(text);
  button()->setAttributedTitle(YQTool::attrString(title, Color::white(), yq_title()));
  // contentHeight adds this to its fixed parts, so it must be measured before the frame is asked
  // for.
  descHeight = platform::TextMetrics::layout(text, yq_content(), screenWidth() - 135).size.height;
  setNeedsUpdateConstraints();
  layoutIfNeeded();
}

platform::Size YQClassroomCourseMapAttachView::imageSizeFormUrl(const std::string& address) {
  auto size = YQTool::imageSizeFromURL(address);
  if (size.width > 0 && size.height > 0) {
    // The longer side becomes 120 points, or 100 on screens narrower than 375, and the other
    // follows in proportion. A 400 by 300 cover on a 375 screen gives 120 by 90, and a 300 by 400
    // one gives 90 by 120.
    const double limit = screenWidth() < 375 ? 100 : 120;
    if (size.width >= size.height) return {limit, limit * size.height / size.width};
    return {limit * size.width / size.height, limit};
  }
  // Without two positive sides there is nothing to scale; a zero height makes updateConstraints
  // use 120 by 120.
  return {size.width, size.height};
}

double YQClassroomCourseMapAttachView::contentHeight() const {
  // 178 is the 38 above the picture, 120 for the picture and 20 below it; then come the 34 gap,
  // the 40 button and the 35 under it. A text 20 high gives 307. These numbers mirror
  // updateConstraints.
  return descHeight + 178 + 34 + 40 + 35;
}

platform::Rect YQClassroomCourseMapAttachView::cardFrame(platform::Size screen) {
  const double height = contentHeight();
  // The card sits 49 points above the middle. With a height of 307 on a 375 by 667 screen it
  // starts at y 131 and is 315 wide.
  return {30, (screen.height - height) / 2 - 49, screen.width - 60, height};
}

void YQClassroomCourseMapAttachView::closeAction(platform::Control&) { dismiss(); }

void YQClassroomCourseMapAttachView::mainButtonAction(platform::Control&) {
  dismiss();
  auto self = std::static_pointer_cast<YQClassroomCourseMapAttachView>(shared_from_this());
  // The shared pointer keeps the card alive through the delay after dismissal, and buttonAction is
  // read when the delay ends, not at the tap.
  platform::MainQueue::shared().after(kActionDelay, [self] {
    if (self->buttonAction) self->buttonAction();
  });
}

void YQClassroomCourseMapAttachView::updateConstraints() {
  auto self = shared_from_this();
  const platform::Size shown = imageSize.height > 0
                                   ? platform::Size{imageSize.width, imageSize.height}
                                   : platform::Size{120, 120};
  if (constrained_) {
    // Later passes change only the picture's size; the text and button hang below it and move
    // along.
    imageView()->updateConstraints([&](platform::ConstraintMaker& make) {
      make.width().equalTo(shown.width);
      make.height().equalTo(shown.height);
    });
    return;
  }
  constrained_ = true;
  closeButton()->makeConstraints([&](platform::ConstraintMaker& make) {
    make.width().height().equalTo(25);
    make.top().equalTo(self).offset(7);
    make.right().equalTo(self).offset(-7);
  });
  imageView()->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(self).offset(38);
    make.centerX().equalTo(self);
    make.width().equalTo(shown.width);
    make.height().equalTo(shown.height);
  });
  descLabel()->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(imageView()->bottomAnchor()).offset(20);
    make.left().equalTo(self).offset(20);
    make.right().equalTo(self).offset(-20);
  });
  button()->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(descLabel()->bottomAnchor()).offset(34);
    make.left().equalTo(self).offset(20);
    make.right().equalTo(self).offset(-20);
    make.height().equalTo(40);
    make.bottom().equalTo(self).offset(-35);
  });
}
