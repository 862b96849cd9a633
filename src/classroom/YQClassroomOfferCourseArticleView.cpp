/*
 * Builds the article page of a course and fills it from one content record. The constructor
 * creates and wires the subviews without placing them; the first constraint pass places them once,
 * and updateWithContentModel() then changes only texts, cover, lock and read mark. Taps on the
 * cover and on the link meet in readAllAction(), which runs the block set by the host, so the host
 * decides what a tap opens.
 */
#include "classroom/YQClassroomOfferCourseArticleView.h"

#include "classroom/YQClassroomOfferCourseLockView.h"
#include "classroom/YQClassroomOfferCoursePageParts.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "records/YQCourseContentModel.h"

using Parts = YQClassroomOfferCoursePageParts;

YQClassroomOfferCourseArticleView::YQClassroomOfferCourseArticleView()
    : descLabel_(Parts::makeDescLabel()),
      coverBgView_(std::make_shared<platform::View>()),
      coverView_(std::make_shared<platform::ImageView>()),
      titleLabel_(std::make_shared<platform::Label>()),
      lineView_(std::make_shared<platform::View>()),
      readAllButton_(platform::Button::make()),
      arrowView_(
          std::make_shared<platform::ImageView>(platform::Image::named("columnist-arrow-right"))),
      typeLabel_(Parts::makeTypeLabel("看文章")),
      stateView_(Parts::makeStateView()),
      lockView_(std::make_shared<YQClassroomOfferCourseLockView>()) {
  coverBgView_->setBackgroundColor(platform::Color::white());
  coverBgView_->layer().setCornerRadius(4);
  coverBgView_->setClipsToBounds(true);
  coverView_->layer().setCornerRadius(3);
  coverView_->setClipsToBounds(true);
  // Touches must be enabled on the image view, or the tap recognizer added below would get none.
  coverView_->setUserInteractionEnabled(true);
  coverView_->setName("文章封面");
  coverView_->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>(
      [this](platform::GestureRecognizer&) { readAllAction(); }));
  titleLabel_->setFont(platform::Font::system(17));
  titleLabel_->setTextColor(yq_titleColor());
  titleLabel_->setNumberOfLines(1);
  lineView_->setBackgroundColor(yq_lineColor());
  readAllButton_->setAttributedTitle(
      YQTool::attrString("阅读全文", yq_titleColor(), platform::Font::system(16)));
  readAllButton_->setContentHorizontalAlignment(platform::ContentHorizontalAlignment::Left);
  readAllButton_->addSubview(arrowView_);
  readAllButton_->addTarget([this](platform::Control&) { readAllAction(); },
                            platform::ControlEventTouchUpInside);
  lockView_->layer().setCornerRadius(3.5);
  lockView_->setClipsToBounds(true);

  addSubview(descLabel_);
  addSubview(coverBgView_);
  for (const auto& view : std::initializer_list<platform::ViewPtr>{coverView_, titleLabel_,
                                                                   lineView_, readAllButton_}) {
    coverBgView_->addSubview(view);
  }
  addSubview(typeLabel_);
  addSubview(stateView_);
  // Added last so that the lock lies over the card, whose edges it shares.
  addSubview(lockView_);
}

void YQClassroomOfferCourseArticleView::updateConstraints() {
  // Constraint passes repeat, and updateWithContentModel() asks for a new one each time. Without
  // the flag every pass would add the same constraints again.
  if (!constraintsMade_) {
    constraintsMade_ = true;
    makeConstraints();
  }
  platform::View::updateConstraints();
}

void YQClassroomOfferCourseArticleView::makeConstraints() {
  const double screen = platform::Display::main().size().width;
  Parts::placeDescLabel(descLabel_);
  coverBgView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(Parts::cardTop());
    make.left().equalTo(20);
    make.right().equalTo(-20);
    // The card is 20 points in from both sides, so its width is screen - 40. On a 375 point screen
    // that is 335 / 1.196, a height of about 280.
    make.height().equalTo((screen - 40) / kCardAspect);
  });
  coverView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(15);
    make.left().equalTo(15);
    make.right().equalTo(-15);
    make.height().equalTo((screen - 52 - 30) * 9 / 16);
  });
  titleLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(coverView_->bottomAnchor()).offset(17);
    make.left().equalTo(12.5);
    make.right().equalTo(-12.5);
  });
  // The line gets its vertical place from the button: the button is 44 high, sits on the card's
  // bottom edge and has its top tied to the line's bottom. The line therefore ends 44 points above
  // the card's bottom.
  lineView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().right().equalTo(0);
    make.height().equalTo(0.5);
  });
  readAllButton_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(lineView_->bottomAnchor());
    make.left().equalTo(12.5);
    make.right().equalTo(-12.5);
    make.bottom().equalTo(0);
    make.height().equalTo(44);
  });
  arrowView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.right().equalTo(0);
    make.centerY().equalTo(0);
  });
  lockView_->makeConstraints(
      [&](platform::ConstraintMaker& make) { make.edges().equalTo(coverBgView_); });
  Parts::placeCaption(typeLabel_, stateView_, coverBgView_);
}

void YQClassroomOfferCourseArticleView::updateWithContentModel(
    const std::shared_ptr<YQCourseContentModel>& content) {
  // A null content is shown as a default-constructed record, so the same assignments run in both
  // cases and overwrite what the page showed before.
  YQCourseContentModel empty;
  const auto& shown = content ? *content : empty;
  // A space keeps the title row's height.
  titleLabel_->setText(shown.title.value_or(" "));
  Parts::setSummary(*descLabel_, shown.summary);
  platform::ImageLoader::shared().setImage(
      coverView_, shown.cover_middle, platform::Image::named("reader-club-big-image-placeholder"));
  // Only the value 1 opens the page; anything else leaves the lock showing.
  lockView_->setHidden(shown.is_visible == 1);
  stateView_->setHighlighted(shown.is_read == 1);
  setNeedsUpdateConstraints();
  layoutIfNeeded();
}

// Changes the mark alone and stores nothing: the next updateWithContentModel() sets it again from
// the record's is_read.
void YQClassroomOfferCourseArticleView::updateReadedState(bool read) {
  stateView_->setHighlighted(read);
}

void YQClassroomOfferCourseArticleView::readAllAction() {
  // Without a block from the host a tap has no effect; calling an empty std::function would throw.
  if (!readAllAction_) return;
  auto action = readAllAction_;  // the block may rebuild this page
  action();
}
