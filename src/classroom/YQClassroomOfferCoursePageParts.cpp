/*
 * Makes and places the pieces shared by the content pages, through static functions that keep no
 * state. The make functions return views without a parent and the place functions add none, so
 * adding them to the page is left to the caller. The screen width is read anew on each call and
 * picks between two sets of distances.
 */
#include "classroom/YQClassroomOfferCoursePageParts.h"

#include "platform/ui/AttributedString.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutAnchor.h"

using platform::Color;

bool YQClassroomOfferCoursePageParts::isNarrow() {
  // The limit itself is not narrow: a width of 320 gives a card top of 90, a width of 375 gives
  // 100.
  return platform::Display::main().size().width < 375;
}

std::shared_ptr<platform::Label> YQClassroomOfferCoursePageParts::makeDescLabel() {
  auto label = std::make_shared<platform::Label>();
  label->setFont(platform::Font::system(15));
  label->setTextColor(Color::white());
  label->setNumberOfLines(3);
  label->setLineBreakMode(platform::LineBreakMode::TruncateTail);
  return label;
}

// Line spacing needs attributed text, which carries its own font and colour, so these repeat the
// values of makeDescLabel and must be changed together with them. A missing summary sets an empty
// text, which clears an earlier one.
void YQClassroomOfferCoursePageParts::setSummary(platform::Label& label,
                                                 const std::optional<std::string>& summary) {
  platform::ParagraphStyle paragraph;
  paragraph.lineSpacing = 5;
  paragraph.lineBreakMode = platform::LineBreakMode::TruncateTail;
  platform::TextAttributes attributes;
  attributes.font = platform::Font::system(15);
  attributes.foregroundColor = Color::white();
  attributes.paragraphStyle = paragraph;
  label.setAttributedText(platform::AttributedString(summary.value_or(""), attributes));
}

std::shared_ptr<platform::Label> YQClassroomOfferCoursePageParts::makeTypeLabel(
    const std::string& text) {
  auto label = std::make_shared<platform::Label>();
  label->setFont(platform::Font::system(26));
  label->setTextColor(Color::white());
  label->setText(text);
  return label;
}

std::shared_ptr<platform::ImageView> YQClassroomOfferCoursePageParts::makeStateView() {
  // Both pictures are set once, so a page switches the mark through the highlight alone.
  auto view =
      std::make_shared<platform::ImageView>(platform::Image::named("classroom-course-no-complete"));
  view->setHighlightedImage(platform::Image::named("classroom-course-has-complete"));
  return view;
}

void YQClassroomOfferCoursePageParts::placeDescLabel(
    const std::shared_ptr<platform::Label>& label) {
  label->makeConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(0);
    make.left().equalTo(20);
    // Negative because offsets count to the right. No height is set, so the text decides it, up to
    // the label's three lines.
    make.right().equalTo(-20);
  });
}

double YQClassroomOfferCoursePageParts::cardTop() { return isNarrow() ? 90 : 100; }

void YQClassroomOfferCoursePageParts::placeCaption(
    const std::shared_ptr<platform::Label>& typeLabel,
    const std::shared_ptr<platform::ImageView>& stateView,
    const std::shared_ptr<platform::View>& card) {
  const bool narrow = isNarrow();
  typeLabel->makeConstraints([&](platform::ConstraintMaker& make) {
    // Below the label's hold on its own height: on a page too short for both, the label keeps
    // its height and comes closer to the card (at equal priorities any split would do).
    make.top()
        .greaterThanOrEqualTo(card->bottomAnchor())
        .offset(narrow ? 16.5 : 26.5)
        .priority(platform::LayoutPriority::DefaultHigh - 1);
    // The bottom is fixed and the top is only a least distance, so spare height goes between card
    // and caption. On a wide screen the caption ends 10 points above the page's bottom and wants
    // at least 26.5 points under the card.
    make.bottom().equalTo(narrow ? 0 : -10);
    make.centerX().equalTo(0);
  });
  // The mark hangs on the caption and not the other way round, so the caption stays centred by
  // itself.
  stateView->makeConstraints([&](platform::ConstraintMaker& make) {
    make.centerY().equalTo(typeLabel);
    make.left().equalTo(typeLabel->rightAnchor()).offset(7.5);
  });
}
