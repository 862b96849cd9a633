/*
 * Builds one course page from a summary, a framed cover picture, a play button, a caption row and
 * a lock overlay, and fills it from a content record. The constructor creates the views, the first
 * constraint pass places them, and each layout pass fits the dark shade to the cover. Filling the
 * page decides whether the play button or the lock is shown. A tap on the button passes the
 * cover's rectangle to the block the host has set.
 */
#include "classroom/YQClassroomOfferCourseVideoView.h"

#include "classroom/YQClassroomOfferCourseLockView.h"
#include "classroom/YQClassroomOfferCoursePageParts.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Window.h"
#include "records/YQCourseContentModel.h"

using Parts = YQClassroomOfferCoursePageParts;

YQClassroomOfferCourseVideoView::YQClassroomOfferCourseVideoView()
    : descLabel_(Parts::makeDescLabel()),
      videoBgView_(
          std::make_shared<platform::ImageView>(platform::Image::named("classroom-video-bg"))),
      coverView_(std::make_shared<platform::ImageView>()),
      playButton_(platform::Button::make()),
      typeLabel_(Parts::makeTypeLabel("看短片")),
      stateView_(Parts::makeStateView()),
      lockView_(std::make_shared<YQClassroomOfferCourseLockView>()),
      shapeLayer_(std::make_shared<platform::ShapeLayer>()) {
  coverView_->layer().setCornerRadius(3);
  coverView_->setClipsToBounds(true);
  shapeLayer_->setBackgroundColor(platform::Color::black().withAlpha(0.4));
  playButton_->setImage(platform::Image::named("classroom-video-play"));
  playButton_->setName("播放视频");
  // The page owns the button, so a shared pointer to the page kept in this handler would form a
  // cycle. A bare pointer avoids it.
  playButton_->addTarget([this](platform::Control&) { playAction(); },
                         platform::ControlEventTouchUpInside);
  lockView_->layer().setCornerRadius(8);
  lockView_->setClipsToBounds(true);
  // The order is the stacking order: a later view lies above an earlier one, so the lock, added
  // last, covers the frame, the cover and the button.
  for (const auto& view : std::initializer_list<platform::ViewPtr>{
           descLabel_, videoBgView_, coverView_, playButton_, typeLabel_, stateView_, lockView_}) {
    addSubview(view);
  }
  coverView_->layer().addSublayer(shapeLayer_);
}

void YQClassroomOfferCourseVideoView::updateConstraints() {
  // Filling the page asks for a constraint pass each time, so this flag keeps the same constraints
  // from being added twice.
  if (!constraintsMade_) {
    constraintsMade_ = true;
    makeConstraints();
  }
  platform::View::updateConstraints();
}

void YQClassroomOfferCourseVideoView::makeConstraints() {
  const double screen = platform::Display::main().size().width;
  const auto picture = platform::Image::named("classroom-video-bg")->size();
  Parts::placeDescLabel(descLabel_);
  videoBgView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(Parts::cardTop());
    make.left().equalTo(20);
    make.right().equalTo(-20);
    // The frame picture keeps its proportions across the card's width.
    make.height().equalTo((screen - 40) / (picture.width / picture.height));
  });
  coverView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(videoBgView_->topAnchor()).offset(15);
    make.left().equalTo(videoBgView_->leftAnchor()).offset(15);
    make.right().equalTo(videoBgView_->rightAnchor()).offset(-15);
    // From the screen width less 82, so a little flatter than 16 : 9.
    make.height().equalTo((screen - 52 - 30) * 9 / 16);
  });
  playButton_->makeConstraints(
      [&](platform::ConstraintMaker& make) { make.center().equalTo(coverView_); });
  lockView_->makeConstraints(
      [&](platform::ConstraintMaker& make) { make.edges().equalTo(videoBgView_); });
  Parts::placeCaption(typeLabel_, stateView_, videoBgView_);
}

void YQClassroomOfferCourseVideoView::layoutSubviews() {
  platform::View::layoutSubviews();
  // The shade is a sublayer and has no constraints, so its frame must follow the cover's bounds by
  // hand.
  shapeLayer_->setFrame(coverView_->bounds());
}

void YQClassroomOfferCourseVideoView::updateWithContentModel(
    const std::shared_ptr<YQCourseContentModel>& content) {
  contentModel_ = content;
  // Stands in for a null record, so the page shows a record's default values instead of the
  // previous content. It must live as long as the reference below.
  YQCourseContentModel empty;
  const auto& shown = content ? *content : empty;
  Parts::setSummary(*descLabel_, shown.summary);
  platform::ImageLoader::shared().setImage(
      coverView_, shown.cover_middle, platform::Image::named("reader-club-big-image-placeholder"));
  stateView_->setHighlighted(shown.is_read == 1);
  // Any value but 1 locks the page. The button and the lock take opposite states, so exactly one
  // of them is visible.
  const bool open = shown.is_visible == 1;
  playButton_->setHidden(!open);
  lockView_->setHidden(open);
  setNeedsUpdateConstraints();
  layoutIfNeeded();
}

// Changes the mark alone: the record keeps its own is_read, and the next fill sets the mark from
// that again.
void YQClassroomOfferCourseVideoView::updateReadedState(bool read) {
  stateView_->setHighlighted(read);
}

void YQClassroomOfferCourseVideoView::playAction() {
  if (!playAction_) return;
  // The cover's frame is relative to its superview, so it is converted through that view; the null
  // target stands for the window.
  const auto frame = coverView_->superview()
                         ? coverView_->superview()->convertRectTo(coverView_->frame(), nullptr)
                         : coverView_->frame();
  auto action = playAction_;  // the block may rebuild this page
  action(frame);
}
