/*
 * Shows one question as a card that slides up over a dimmed screen, and reports the chosen option
 * through a callback. Setting a question rebuilds the row texts, clears the choice and resizes the
 * card, so the same card can carry a series of questions while it stays up. Row taps change only
 * the stored row number; the cells and the submit button are then redrawn from it. The view must
 * already be held by a shared_ptr when a question is set or the card is shown, because the table
 * is built from shared_from_this().
 */
#include "coursemapviews/YQBabyQuestionView.h"

#include "coursemapviews/YQPopupWindow.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Window.h"
#include "records/YQQuestionModel.h"

using platform::Color;
using platform::Font;

namespace {
constexpr const char* kCellIdentifier = "Cell";
platform::Size screenSize() { return platform::Display::main().size(); }
}  // namespace

// Adds only the title bar and the button. The table has to wait for addParts(), since
// shared_from_this() cannot be used inside a constructor.
YQBabyQuestionView::YQBabyQuestionView() {
  setBackgroundColor(Color::white());
  layer().setCornerRadius(4);
  setClipsToBounds(true);
  addSubview(titleView());
  titleView()->addSubview(titleLabel());
  addSubview(nextButton());
}

const std::shared_ptr<platform::View>& YQBabyQuestionView::backgroundView() {
  if (!backgroundView_) backgroundView_ = YQPopupWindow::makeDimView();
  return backgroundView_;
}

const std::shared_ptr<platform::View>& YQBabyQuestionView::titleView() {
  if (!titleView_) {
    titleView_ = std::make_shared<platform::View>();
    titleView_->setBackgroundColor(Color::rgb(243, 109, 109));
  }
  return titleView_;
}

const std::shared_ptr<platform::Label>& YQBabyQuestionView::titleLabel() {
  if (!titleLabel_) {
    titleLabel_ = std::make_shared<platform::Label>();
    titleLabel_->setFont(Font::system(17));
    titleLabel_->setTextColor(Color::white());
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setLineBreakMode(platform::LineBreakMode::CharWrap);
  }
  return titleLabel_;
}

// The table is made once the view is owned: it is the table's data source and delegate.
const std::shared_ptr<platform::TableView>& YQBabyQuestionView::tableView() {
  if (!tableView_) {
    tableView_ = std::make_shared<platform::TableView>(platform::TableViewStyle::Plain);
    tableView_->setScrollEnabled(false);
    auto self = std::static_pointer_cast<YQBabyQuestionView>(shared_from_this());
    tableView_->setDataSource(self);
    tableView_->setDelegate(self);
  }
  return tableView_;
}

const std::shared_ptr<platform::Button>& YQBabyQuestionView::nextButton() {
  if (!nextButton_) {
    nextButton_ = platform::Button::make(platform::ButtonType::Custom);
    nextButton_->setBackgroundColor(Color::white());
    nextButton_->setName("question-submit");
    // The plain this pointer avoids a cycle: the view owns the button and the button keeps this
    // handler, so a shared_ptr here would keep the view alive for good. The button is also first
    // made in the constructor, where no shared_ptr to the view exists yet.
    nextButton_->addTarget([this](platform::Control& sender) { nextAction(sender); },
                           platform::ControlEventTouchUpInside);
  }
  return nextButton_;
}

// Safe to repeat: the table is added only while it has no superview. Both reloadData() and show()
// call this, so either may come first.
void YQBabyQuestionView::addParts() {
  if (!tableView()->superview()) {
    addSubview(tableView());
    setNeedsUpdateConstraints();
  }
}

void YQBabyQuestionView::setQuestion(std::shared_ptr<YQQuestionModel> question) {
  question_ = std::move(question);
  reloadData();
}

void YQBabyQuestionView::reloadData() {
  addParts();
  // A row chosen for the previous question must not count for the new one. Clearing it before
  // updateButtonTitle() also leaves the button disabled until a row is tapped.
  selectedRow_ = kNotFound;
  answers_.clear();
  if (question_) {
    for (const auto& answer : question_->answers) {
      if (!answer) continue;
      // A row reads as option, colon, description: option "A" with description "Yes" gives
      // "A:Yes". A missing part appears as "(null)".
      answers_.push_back(answer->option.value_or("(null)") + ":" + answer->desc.value_or("(null)"));
    }
  }
  titleLabel()->setText(question_ ? question_->question.value_or("") : "");
  updateButtonTitle();
  auto frame = this->frame();
  // Only the height changes. On a card already on screen the top edge stays put, so a longer
  // question extends it downward.
  frame.size.height = cardHeight();
  setFrame(frame);
  setNeedsUpdateConstraints();
  layoutIfNeeded();
}

// Adds the three stacked parts. A title of 41, a table of 176 and the button's 44 make a card of
// 261. Measuring the table also reloads it, so a call here is not a pure query.
double YQBabyQuestionView::cardHeight() {
  return calculateTitleHeight() + calculateTableHeight() + kButtonHeight;
}

// Measures the text slightly narrower than the label that shows it. On a screen 320 wide the card
// is 300 and the label 275 after its insets of 15 and 10, while the text is wrapped at 270. The
// added 20 is the label's 10 above and 10 below. Font and line break mode must match titleLabel(),
// or the measured height no longer fits.
double YQBabyQuestionView::calculateTitleHeight() const {
  const std::string text = question_ ? question_->question.value_or("") : "";
  return platform::TextMetrics::layout(text, Font::system(17), screenSize().width - 50, 0,
                                       platform::LineBreakMode::CharWrap)
             .size.height +
         20;
}

double YQBabyQuestionView::calculateTableHeight() {
  const auto screen = screenSize();
  // The content height is known only after a layout pass, so the table first gets the card's width
  // and a full screen of height as a temporary frame. The constraints set its real place later.
  tableView()->setFrame({0, 0, screen.width - 20, screen.height});
  tableView()->reloadData();
  tableView()->layoutIfNeeded();
  return tableView()->contentSize().height;
}

void YQBabyQuestionView::updateButtonTitle() {
  const bool chosen = selectedRow_ != kNotFound;
  // The titles for both states are set below, so toggling this flag is enough to switch between
  // the theme colour and grey.
  nextButton()->setEnabled(chosen);
  nextButton()->setAttributedTitle(YQTool::attrString("提  交", yq_themeColor(), Font::system(16)),
                                   platform::ControlStateNormal);
  nextButton()->setAttributedTitle(
      YQTool::attrString("提  交", Color::rgb(179, 179, 179), Font::system(16)),
      platform::ControlStateDisabled);
}

void YQBabyQuestionView::show() {
  // A view on its way in counts as shown: a second window would stand over the first.
  if (showInWindow_ || window()) return;
  addParts();
  const auto screen = platform::Display::main();
  const double w = screen.size().width;
  const double h = screen.size().height;
  auto window = YQPopupWindow::make(screen.bounds());
  window_ = window;
  backgroundView()->setFrame(screen.bounds());
  window->addSubview(backgroundView());
  window->addSubview(shared_from_this());
  // Starts just below the bottom edge of the screen, with a margin of 10 on each side, so that the
  // slide begins out of sight.
  setFrame({10, h, w - 20, cardHeight()});
  setNeedsUpdateConstraints();
  std::weak_ptr<View> weak = shared_from_this();
  View::animate(
      kSlideDuration,
      [this] {
        auto frame = this->frame();
        // Centres the card vertically: with a screen 568 high and a card of 244, the top moves to
        // 284 - 122 = 162.
        frame.origin.y = backgroundView()->center().y - frame.height() / 2;
        setFrame(frame);
      },
      [weak](bool) {
        if (auto self = std::static_pointer_cast<YQBabyQuestionView>(weak.lock())) {
          // The window may be gone by the time the slide ends, and the card then must not be
          // marked as shown, or show() would refuse to open it again.
          if (self->window()) self->showInWindow_ = true;
        }
      });
}

// Does nothing without a window. The window stays set until the slide down has ended, so a show()
// in the meantime returns at once.
void YQBabyQuestionView::dismiss() {
  if (!window()) return;
  const double h = screenSize().height;
  // The completion handler holds this strong pointer, which keeps the view alive until its window
  // is torn down even if the owner lets go of it.
  auto self = std::static_pointer_cast<YQBabyQuestionView>(shared_from_this());
  View::animate(
      kSlideDuration,
      [this, h] {
        auto frame = this->frame();
        frame.origin.y = h;
        setFrame(frame);
      },
      [self](bool) {
        YQPopupWindow::tearDown(self->window_, self, self->backgroundView_);
        self->showInWindow_ = false;
      });
}

// Reports the choice but leaves the card open; the owner then sets another question or calls
// dismiss(). The button is disabled while no row is chosen, so the alert covers calls that arrive
// without a usable choice. A missing key or option value is passed on as an empty string.
void YQBabyQuestionView::nextAction(platform::Control&) {
  if (selectedRow_ == kNotFound || !question_ ||
      selectedRow_ >= static_cast<std::int64_t>(question_->answers.size())) {
    auto alert = platform::AlertController::make("请选择对应的选项！", std::nullopt);
    alert->addAction(platform::AlertAction::make("确定", platform::AlertActionStyle::Default));
    if (auto root = YQTool::keyRootViewController()) root->present(alert, true);
    return;
  }
  const auto& option = question_->answers[selectedRow_];
  if (didSelectedAnswer && option) {
    didSelectedAnswer(question_->qst_key.value_or(""), option->option.value_or(""));
  }
}

int YQBabyQuestionView::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(answers_.size());
}

platform::TableViewCellPtr YQBabyQuestionView::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& indexPath) {
  auto cell = table.dequeueReusableCell(kCellIdentifier);
  if (!cell) {
    cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default,
                                                     kCellIdentifier);
    cell->textLabel()->setFont(Font::system(16));
    cell->textLabel()->setNumberOfLines(0);
    cell->textLabel()->setLineBreakMode(platform::LineBreakMode::CharWrap);
  }
  // Colour and tick are reset before the chosen row is marked, because a reused cell may still
  // carry them from the row it showed before.
  cell->textLabel()->setTextColor(yq_titleColor());
  cell->setAccessoryView(nullptr);
  if (indexPath.row() == selectedRow_) {
    cell->setAccessoryView(
        std::make_shared<platform::ImageView>(platform::Image::named("user-select-role")));
    cell->textLabel()->setTextColor(yq_themeColor());
  }
  cell->textLabel()->setText(answers_.at(indexPath.row()));
  return cell;
}

std::optional<double> YQBabyQuestionView::heightForRowAtIndexPath(platform::TableView&,
                                                                  const platform::IndexPath&) {
  // Rows are standard cells: their texts are not measured.
  return platform::TableViewCell::kDefaultHeight;
}

void YQBabyQuestionView::didSelectRowAtIndexPath(platform::TableView& table,
                                                 const platform::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  // Single choice: a tap replaces the earlier row, and tapping the chosen row again keeps it. The
  // reload moves the tick, since cells take it from this number.
  selectedRow_ = indexPath.row();
  table.reloadData();
  updateButtonTitle();
}

// Installs the constraints once, and not before the table is in the card, because the title, table
// and button are tied to one another. The table gets no height of its own: it fills what the title
// and the 44 of the button leave of the card's frame.
void YQBabyQuestionView::updateConstraints() {
  if (constrained_ || !tableView_ || !tableView_->superview()) return;
  constrained_ = true;
  auto self = shared_from_this();
  titleView()->makeConstraints(
      [&](platform::ConstraintMaker& make) { make.top().left().right().equalTo(self); });
  titleLabel()->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(titleView()).offset(10);
    make.left().equalTo(titleView()).offset(15);
    make.right().equalTo(titleView()).offset(-10);
    make.bottom().equalTo(titleView()).offset(-10);
  });
  tableView()->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(titleView()->bottomAnchor());
    make.left().right().equalTo(self);
  });
  nextButton()->makeConstraints([&](platform::ConstraintMaker& make) {
    make.width().equalTo(70);
    make.height().equalTo(kButtonHeight);
    make.right().bottom().equalTo(self);
    make.top().equalTo(tableView()->bottomAnchor());
  });
}
