/*
 * Builds the text entry shared by the content rows and reports its edits to the row's owner. The
 * row becomes the text view's delegate once it moves to a window; from then on each change is
 * trimmed to textLength and passed to didTextChange, and the end of editing goes to didEndEditing.
 * The top strip, text view and bottom strip are stacked by constraints, and the photo and video
 * rows hang their own views below the bottom strip.
 */
#include "publish/YQWriteRecordTextEntryCell.h"

#include "foundation/YQTheme.h"
#include "platform/base/Text.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Unicode.h"
#include "widgets/YQTextView.h"

YQWriteRecordTextEntryCell::YQWriteRecordTextEntryCell(double textViewHeight, bool withLine)
    : textViewHeight_(textViewHeight),
      textView_(std::make_shared<YQTextView>()),
      topPadingView_(std::make_shared<platform::View>()),
      bottomPadingView_(std::make_shared<platform::View>()) {
  textView_->setFont(platform::Font::system(17));
  textView_->setTextColor(yq_titleColor());
  textView_->layer().setCornerRadius(0);
  textView_->layer().setBorderWidth(0);
  textView_->setReturnKeyType(platform::ReturnKeyType::Done);
  textView_->setPlaceholder(placeholder);
  topPadingView_->setBackgroundColor(platform::Color::white(1, 0));
  bottomPadingView_->setBackgroundColor(platform::Color::white(1));
  contentView()->addSubview(textView_);
  contentView()->addSubview(topPadingView_);
  contentView()->addSubview(bottomPadingView_);
  // Without a line lineView_ stays null, and updateConstraints tests for that.
  if (withLine) {
    lineView_ = std::make_shared<platform::View>();
    lineView_->setBackgroundColor(platform::Color::rgb(224, 224, 224));
    bottomPadingView_->addSubview(lineView_);
  }
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setNeedsUpdateConstraints();
}

void YQWriteRecordTextEntryCell::didMoveToWindow() {
  // The text view reports to its row; the row is owned by then.
  if (!textView_->delegate()) {
    // shared_from_this needs an owner, which an object under construction does not have, so the
    // constructor cannot do this. The dynamic cast crosses from the cell to its delegate base.
    textView_->setDelegate(
        std::dynamic_pointer_cast<platform::TextViewDelegate>(shared_from_this()));
  }
}

void YQWriteRecordTextEntryCell::updateConstraints() {
  // These constraints never change, while this method can run many times; the flag keeps them from
  // being added twice. With a text view of 109 points the bottom strip ends at 11 + 109 + 16 =
  // 136.
  if (!entryConstrained_) {
    entryConstrained_ = true;
    auto content = contentView();
    topPadingView_->makeConstraints([&](platform::ConstraintMaker& make) {
      make.top().left().right().equalTo(content);
      make.height().equalTo(11);
    });
    textView_->makeConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(topPadingView_->bottomAnchor());
      make.left().right().equalTo(content);
      make.height().equalTo(textViewHeight_);
    });
    bottomPadingView_->makeConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(textView_->bottomAnchor());
      make.left().right().equalTo(content);
      make.height().equalTo(16);
    });
    if (lineView_) {
      lineView_->makeConstraints([&](platform::ConstraintMaker& make) {
        make.left().equalTo(bottomPadingView_).offset(12);
        make.right().bottom().equalTo(bottomPadingView_);
        make.height().equalTo(0.5);
      });
    }
  }
  platform::TableViewCell::updateConstraints();
}

// A negative limit means no limit. With a limit of 3, two letters and an emoji of two units count
// 4, and only the two letters remain.
std::string YQWriteRecordTextEntryCell::cutText(const std::string& text, long units) {
  if (units < 0 || platform::Text::utf16Length(text) <= static_cast<std::size_t>(units)) {
    return text;
  }
  // A character of two units that straddles the limit is left out whole.
  return platform::Unicode::utf16Prefix(text, static_cast<std::size_t>(units));
}

void YQWriteRecordTextEntryCell::textViewDidChange(platform::TextView& view) {
  textView_->setPlaceholder(view.text().empty() ? std::optional<std::string>(placeholder)
                                                : std::nullopt);
  const std::string cut = cutText(view.text(), textLength);
  // The text is set again only when something was cut off, so an ordinary keystroke leaves the
  // view alone.
  if (cut != view.text()) view.setText(cut);
  // Read after the cut, so the listener gets the text as the view now holds it.
  if (didTextChange) didTextChange(std::string(view.text()));
}

void YQWriteRecordTextEntryCell::textViewDidEndEditing(platform::TextView& view) {
  if (didEndEditing) didEndEditing(std::string(view.text()));
}

bool YQWriteRecordTextEntryCell::textViewShouldChangeText(platform::TextView& view,
                                                          platform::TextRange,
                                                          const std::string& replacement) {
  // A lone newline is the Done key: it closes the keyboard and does not enter the text. Pasted
  // text that merely contains line breaks is let through.
  if (replacement == "\n") {
    view.resignFirstResponder();
    return false;
  }
  return true;
}
