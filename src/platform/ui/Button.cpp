/*
 * Keeps a button's titles, colours and images in maps keyed by control state and works out what is
 * shown from the current state on demand. The getters share one lookup with fallbacks, so a state
 * needs an entry only where it differs from normal. The setters mark the screen as changed, and
 * those that can alter the size also invalidate the intrinsic size. The label supplies the font
 * and line limit for measuring the title.
 */
#include "platform/ui/Button.h"

#include <algorithm>
#include <cmath>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMetrics.h"

namespace platform {

namespace {
// The system tint: the colour of a system button's title unless set.
const Color kSystemTint = Color::rgba(0, 122.0 / 255, 1, 1);
}  // namespace

Button::Button(ButtonType type)
    : type_(type),
      titleLabel_(std::make_shared<Label>()),
      imageView_(std::make_shared<ImageView>()) {
  titleLabel_->setFont(Font::system(type == ButtonType::System ? 15 : 18));
}

// Tries the exact state, then its single flags, then normal. Selected and highlighted together,
// without an entry of their own, take the selected value first and the highlighted one next; a
// disabled entry would come before both.
template <class T>
std::optional<T> Button::lookup(const std::map<unsigned, T>& values, unsigned state) {
  auto it = values.find(state);
  if (it != values.end()) return it->second;
  // Combined states fall back to their single parts, then to normal.
  for (unsigned part : {ControlStateDisabled, ControlStateSelected, ControlStateHighlighted}) {
    // A state equal to the part was already looked up above as the exact match.
    if ((state & part) && state != part) {
      auto p = values.find(part);
      if (p != values.end()) return p->second;
    }
  }
  it = values.find(ControlStateNormal);
  if (it != values.end()) return it->second;
  return std::nullopt;
}

void Button::setTitle(std::optional<std::string> title, unsigned state) {
  ScreenChanges::mark();
  // No title removes the entry, so the state falls back again. An empty string is stored instead,
  // and hides the normal title in that state.
  if (title) {
    titles_[state] = *title;
  } else {
    titles_.erase(state);
  }
  invalidateIntrinsicContentSize();
}

std::optional<std::string> Button::title(unsigned state) const { return lookup(titles_, state); }

// A colour does not affect measuring, so the intrinsic size stays valid here, unlike after a new
// title.
void Button::setTitleColor(std::optional<Color> color, unsigned state) {
  ScreenChanges::mark();
  if (color) {
    titleColors_[state] = *color;
  } else {
    titleColors_.erase(state);
  }
}

std::optional<Color> Button::titleColor(unsigned state) const {
  return lookup(titleColors_, state);
}

void Button::setAttributedTitle(std::optional<AttributedString> title, unsigned state) {
  ScreenChanges::mark();
  if (title) {
    attributedTitles_[state] = *title;
  } else {
    attributedTitles_.erase(state);
  }
  invalidateIntrinsicContentSize();
}

std::optional<AttributedString> Button::attributedTitle(unsigned state) const {
  return lookup(attributedTitles_, state);
}

void Button::setImage(ImagePtr image, unsigned state) {
  ScreenChanges::mark();
  if (image) {
    images_[state] = image;
  } else {
    images_.erase(state);
  }
  invalidateIntrinsicContentSize();
}

// The setter erases on null, so a null result means that no image was found for the state or its
// fallbacks.
ImagePtr Button::image(unsigned state) const { return lookup(images_, state).value_or(nullptr); }

void Button::setBackgroundImage(ImagePtr image, unsigned state) {
  ScreenChanges::mark();
  if (image) {
    backgroundImages_[state] = image;
  } else {
    backgroundImages_.erase(state);
  }
  invalidateIntrinsicContentSize();
}

ImagePtr Button::backgroundImage(unsigned state) const {
  return lookup(backgroundImages_, state).value_or(nullptr);
}

std::optional<std::string> Button::currentTitle() const {
  // An attributed title wins over a plain one, even if the plain one was set for exactly this
  // state.
  if (auto attributed = currentAttributedTitle()) return attributed->string();
  return title(state());
}

// A colour that was set comes first, including one found by falling back to normal, so a disabled
// system button with a normal colour keeps it. The grey for disabled applies only when lookup
// finds nothing.
Color Button::currentTitleColor() const {
  if (auto color = titleColor(state())) return *color;
  if (type_ == ButtonType::System) return isEnabled() ? kSystemTint : Color::white(0.5, 0.5);
  return Color::white();
}

void Button::setContentEdgeInsets(const EdgeInsets& insets) {
  ScreenChanges::mark();
  contentInsets_ = insets;
  invalidateIntrinsicContentSize();
}

Size Button::titleSize() const {
  Size s;
  if (auto attributed = currentAttributedTitle()) {
    s = TextMetrics::boundingSize(*attributed, titleLabel_->font(), 0,
                                  titleLabel_->numberOfLines());
  } else if (auto text = title(state()); text && !text->empty()) {
    s = TextMetrics::boundingSize(*text, titleLabel_->font(), 0, titleLabel_->numberOfLines());
  }
  // Rounds up to whole points, with a small allowance so that floating-point noise does not add
  // one: 42.0000000001 stays 42, while 42.3 becomes 43. A size of zero becomes negative zero,
  // which still equals 0 in the check for a missing title.
  return {std::ceil(s.width - 1e-9), std::ceil(s.height - 1e-9)};
}

// Places title and image side by side: widths add up and the larger height counts. For a system
// button with a 40 by 18 title, a 20 by 20 image and insets of 5 all round, the title height
// becomes 30, the content 60 by 30 and the result 70 by 40.
Size Button::intrinsicContentSize() const {
  Size title = titleSize();
  ImagePtr picture = currentImage();
  Size image = picture ? picture->size() : Size{};
  // With neither title nor image, the background's size or a fixed 30 by 34 is the whole answer,
  // and the insets are not added.
  if (title.width == 0 && !picture) {
    if (auto background = currentBackgroundImage()) return background->size();
    return {30, 34};
  }
  // Added before the heights are compared, so a taller image absorbs it: a title of 18 becomes 30,
  // and beside an image of 40 the height stays 40.
  if (type_ == ButtonType::System && title.width > 0) title.height += 12;
  Size content{title.width + image.width, std::max(title.height, image.height)};
  if (auto background = currentBackgroundImage()) {
    // The background sets a minimum for the content; the insets come on top of it.
    content.width = std::max(content.width, background->size().width);
    content.height = std::max(content.height, background->size().height);
  }
  return {content.width + contentInsets_.left + contentInsets_.right,
          content.height + contentInsets_.top + contentInsets_.bottom};
}

std::vector<std::string> Button::shownTexts() const {
  auto t = currentTitle();
  if (t && !t->empty()) return {*t};
  return {};
}

// Lists the image before the background and leaves out images that have no name.
std::vector<std::string> Button::shownImageNames() const {
  std::vector<std::string> names;
  if (auto image = currentImage(); image && image->name()) names.push_back(*image->name());
  if (auto image = currentBackgroundImage(); image && image->name())
    names.push_back(*image->name());
  return names;
}

void Button::describe(std::vector<std::string>& facts) const {
  if (auto t = currentTitle(); t && !t->empty()) {
    facts.push_back(quotedText(*t));
    // An attributed title shows its own colour and font (those of its first run).
    TextAttributes shown;
    if (auto attributed = currentAttributedTitle(); attributed && !attributed->empty()) {
      shown = attributed->attributesAt(0);
    }
    // Where the first run sets no colour or font, the button's current title colour and the
    // label's font are reported instead.
    facts.push_back("titleColor=" + shown.foregroundColor.value_or(currentTitleColor()).hex());
    facts.push_back("font=" + shown.font.value_or(titleLabel_->font()).describe());
  }
  if (auto image = currentImage()) facts.push_back("image=" + image->describe());
  if (auto image = currentBackgroundImage()) facts.push_back("background=" + image->describe());
  if (type_ == ButtonType::System) facts.push_back("system");
  Control::describe(facts);
}

}  // namespace platform
