/*
 * Lays out two buttons of equal width with a thin line between them and lights the one that
 * matches a single stored string. Tapping a button and calling setSex both write that string and
 * end in updateSexState, which redraws both sides from it. Only a tap runs the callback. The
 * buttons and their marks are made on first use, and the constructor already asks for all four. It
 * does not call updateSexState, so neither side is lit until setSex or a tap.
 */
#include "account/YQBabySexCell.h"

#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

namespace {
// The highlighted picture is found by name: "baby-sex-boy" also needs an image called
// "baby-sex-boy-selected".
std::shared_ptr<platform::ImageView> markView(const std::string& image) {
  auto view = std::make_shared<platform::ImageView>();
  view->setImage(platform::Image::named(image));
  view->setHighlightedImage(platform::Image::named(image + "-selected"));
  return view;
}
}  // namespace

YQBabySexCell::YQBabySexCell(platform::TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)),
      verticalLine_(std::make_shared<platform::View>()) {
  verticalLine_->setBackgroundColor(yq_lineColor());
  auto content = contentView();
  auto boy = boyButton();
  auto girl = girlButton();
  auto line = verticalLine_;
  content->addSubview(boy);
  content->addSubview(line);
  content->addSubview(girl);
  // Besides making the mark, the accessor puts it inside its button, so the constraints below tie
  // it to its own parent's right edge.
  auto boyMark = boyView();
  auto girlMark = girlView();

  boy->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(content->leftAnchor()).offset(17.5);
    make.centerY().equalTo(content->centerYAnchor());
  });
  boyMark->makeConstraints([&](platform::ConstraintMaker& make) {
    make.right().equalTo(boy->rightAnchor());
    make.centerY().equalTo(boy->centerYAnchor());
  });
  line->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(boy->rightAnchor()).offset(24);
    make.centerY().equalTo(content->centerYAnchor());
    make.width().equalTo(1);
    make.height().equalTo(20);
  });
  girl->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(line->rightAnchor()).offset(18);
    make.right().equalTo(content->rightAnchor()).offset(-17.5);
    // The boy button has no width of its own; this equality fixes both. In a content view 320
    // wide, 320 - 17.5 - 24 - 1 - 18 - 17.5 leaves 242, so each button gets 121.
    make.width().equalTo(boy->widthAnchor());
    make.centerY().equalTo(content->centerYAnchor());
  });
  girlMark->makeConstraints([&](platform::ConstraintMaker& make) {
    make.right().equalTo(girl->rightAnchor());
    make.centerY().equalTo(girl->centerYAnchor());
  });
}

YQBabySexCell::~YQBabySexCell() = default;

// Gives both buttons the same font and tap handler, with one title colour for normal and one for
// selected. The handler captures plain this, so a button does not keep its cell alive.
std::shared_ptr<platform::Button> YQBabySexCell::makeChoice(const std::string& title) {
  auto button = platform::Button::make(platform::ButtonType::Custom);
  button->setContentHorizontalAlignment(platform::ContentHorizontalAlignment::Left);
  button->setAttributedTitle(
      YQTool::attrString(title, yq_contentColor(), platform::Font::system(17)));
  button->setAttributedTitle(YQTool::attrString(title, yq_titleColor(), platform::Font::system(17)),
                             platform::ControlStateSelected);
  // The buttons belong to the cell and are tapped only inside it.
  button->addTarget([this](platform::Control& sender) { selectAction(sender); },
                    platform::ControlEventTouchUpInside);
  return button;
}

const std::shared_ptr<platform::Button>& YQBabySexCell::boyButton() {
  if (!boyButton_) boyButton_ = makeChoice("男");
  return boyButton_;
}

const std::shared_ptr<platform::Button>& YQBabySexCell::girlButton() {
  if (!girlButton_) girlButton_ = makeChoice("女");
  return girlButton_;
}

const std::shared_ptr<platform::ImageView>& YQBabySexCell::boyView() {
  if (!boyView_) {
    boyView_ = markView("baby-sex-boy");
    boyButton()->addSubview(boyView_);
  }
  return boyView_;
}

const std::shared_ptr<platform::ImageView>& YQBabySexCell::girlView() {
  if (!girlView_) {
    girlView_ = markView("baby-sex-girl");
    girlButton()->addSubview(girlView_);
  }
  return girlView_;
}

// Does not run the callback, so a form can fill the row without being told of its own change.
void YQBabySexCell::setSex(std::optional<std::string> sex) {
  sex_ = std::move(sex);
  updateSexState();
}

void YQBabySexCell::selectAction(platform::Control& sender) {
  // A repeated tap on the chosen side reports again.
  sex_ = (&sender == boyButton().get()) ? "1" : "2";
  // An empty std::function throws when called, hence the test. The argument refers to the stored
  // string itself, so a callback that needs it later must copy it. The redraw comes afterwards and
  // reads sex_ again.
  if (didSelectedSex_) didSelectedSex_(*sex_);
  updateSexState();
}

void YQBabySexCell::updateSexState() {
  // Both sides are cleared before one is set, so the two are never lit together whatever was shown
  // before.
  boyButton()->setSelected(false);
  girlButton()->setSelected(false);
  boyView()->setHighlighted(false);
  girlView()->setHighlighted(false);
  // Comparing an empty optional with a string gives false and reads nothing, so no separate test
  // for a missing value is needed.
  const bool boy = sex_ == "1";
  (boy ? boyButton() : girlButton())->setSelected(true);
  (boy ? boyView() : girlView())->setHighlighted(true);
}
