/*
 * Builds a search bar out of a text field, an icon view and a cancel button, and turns the field's
 * and button's events into calls on the bar's delegate and search controller. Questions about
 * starting or ending editing pass through a small adapter set as the field's delegate; everything
 * else arrives through targets added in the constructor. The delegate is held weakly and looked up
 * for each event, and it hears of an event before the controller does. The text lives only in the
 * field.
 */
#include "platform/ui/SearchBar.h"

#include <cmath>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/SearchController.h"
#include "platform/ui/TextField.h"

namespace platform {

// Passes the field's questions to the bar's delegate.
class SearchBar::FieldDelegate : public TextFieldDelegate {
 public:
  explicit FieldDelegate(SearchBar* bar) : bar_(bar) {}
  bool textFieldShouldBeginEditing(TextField&) override {
    auto delegate = bar_->delegate();
    // With no delegate, or one that has already been destroyed, the answer is yes and editing goes
    // ahead.
    return !delegate || delegate->searchBarShouldBeginEditing(*bar_);
  }
  bool textFieldShouldEndEditing(TextField&) override {
    auto delegate = bar_->delegate();
    return !delegate || delegate->searchBarShouldEndEditing(*bar_);
  }

 private:
  SearchBar* bar_;
};

namespace {
constexpr double kFieldHeight = 36;
constexpr double kSideMargin = 8;
constexpr double kCancelWidth = 52;
}  // namespace

SearchBar::SearchBar()
    : field_(std::make_shared<TextField>()),
      searchIcon_(std::make_shared<ImageView>()),
      cancelButton_(Button::make(ButtonType::System)),
      fieldDelegate_(std::make_shared<FieldDelegate>(this)) {
  setFrame({0, 0, 320, kHeight});
  field_->setDelegate(fieldDelegate_);
  field_->setBorderStyle(TextBorderStyle::RoundedRect);
  field_->setFont(Font::system(14));
  field_->setReturnKeyType(ReturnKeyType::Search);
  field_->setLeftView(searchIcon_);
  field_->setLeftViewMode(TextFieldViewMode::Always);
  addSubview(field_);
  cancelButton_->setTitle("取消");
  cancelButton_->setHidden(true);
  addSubview(cancelButton_);
  // The targets capture a plain pointer because shared_from_this() can't be used during
  // construction. That ties them to the bar's lifetime, so the destructor has to remove them.
  auto* self = this;
  field_->addTarget(
      [self](Control&) {
        if (auto delegate = self->delegate()) delegate->searchBarTextDidBeginEditing(*self);
        if (self->controller_) self->controller_->searchBarBeganEditing();
      },
      ControlEventEditingDidBegin);
  field_->addTarget([self](Control&) { self->textChanged(); }, ControlEventEditingChanged);
  field_->addTarget(
      [self](Control&) {
        if (auto delegate = self->delegate()) delegate->searchBarTextDidEndEditing(*self);
      },
      ControlEventEditingDidEnd);
  field_->addTarget(
      [self](Control&) {
        if (auto delegate = self->delegate()) delegate->searchBarSearchButtonClicked(*self);
      },
      ControlEventEditingDidEndOnExit);
  cancelButton_->addTarget([self](Control&) { self->cancelTapped(); }, ControlEventTouchUpInside);
}

SearchBar::~SearchBar() {
  // The field and the button may outlive the bar in someone's hands.
  field_->removeAllTargets();
  // The adapter holds a raw pointer to the bar, so the field must not ask it anything after this.
  field_->setDelegate(nullptr);
  cancelButton_->removeAllTargets();
}

const std::string& SearchBar::text() const { return field_->text(); }

void SearchBar::setText(const std::string& text) { field_->setText(text); }

std::optional<std::string> SearchBar::placeholder() const { return field_->placeholder(); }

void SearchBar::setPlaceholder(std::optional<std::string> placeholder) {
  ScreenChanges::mark();
  field_->setPlaceholder(std::move(placeholder));
}

void SearchBar::setImage(ImagePtr image, SearchBarIcon icon, unsigned state) {
  ScreenChanges::mark();
  images_[{icon, state}] = image;
  // Images for other icons or states are only stored for image() to return; just the search icon's
  // state 0 reaches the view, which is then resized to fit it.
  if (icon == SearchBarIcon::Search && state == 0) {
    searchIcon_->setImage(image);
    searchIcon_->sizeToFit();
  }
}

ImagePtr SearchBar::image(SearchBarIcon icon, unsigned state) const {
  auto it = images_.find({icon, state});
  return it == images_.end() ? nullptr : it->second;
}

void SearchBar::setShowsCancelButton(bool shows, bool) {
  ScreenChanges::mark();
  showsCancel_ = shows;
  cancelButton_->setHidden(!shows);
  // The field's width depends on whether the button is shown.
  setNeedsLayout();
}

void SearchBar::textChanged() {
  // Holds the bar alive to the end of the call, since the delegate may drop the last outside
  // reference and controller_ is read afterwards.
  auto keep = shared_from_this();
  if (auto delegate = this->delegate()) delegate->searchBarTextDidChange(*this, text());
  if (controller_) controller_->searchTextChanged();
}

void SearchBar::cancelTapped() {
  auto keep = shared_from_this();
  if (auto delegate = this->delegate()) delegate->searchBarCancelButtonClicked(*this);
  if (controller_) controller_->setActive(false);
}

Size SearchBar::sizeThatFits(Size size) const {
  // A width of zero or less falls back to the current width; the offered height is ignored.
  return {size.width > 0 ? size.width : bounds().width(), kHeight};
}

void SearchBar::layoutSubviews() {
  Rect b = bounds();
  // At 320 by 56 with the button shown, top is 10, the field spans x 8 to 260 and the button 260
  // to 312. Hidden, the button gets zero width and the field reaches 312.
  double cancel = showsCancel_ ? kCancelWidth : 0;
  double top = std::round((b.height() - kFieldHeight) / 2);
  field_->setFrame(
      {kSideMargin, top, std::max(0.0, b.width() - 2 * kSideMargin - cancel), kFieldHeight});
  cancelButton_->setFrame({b.width() - kSideMargin - cancel, top, cancel, kFieldHeight});
}

void SearchBar::describe(std::vector<std::string>& facts) const {
  View::describe(facts);
  if (style_ == SearchBarStyle::Minimal) facts.push_back("minimal");
  if (style_ == SearchBarStyle::Prominent) facts.push_back("prominent");
  if (barTint_) facts.push_back("bar-tint=" + barTint_->hex());
}

}  // namespace platform
