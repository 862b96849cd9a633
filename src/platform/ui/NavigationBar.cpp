/*
 * Builds the bar's subviews from the last two navigation items and lays them out. A new item list,
 * a change in a listed item, or a new tint or back image leads to reloadContent, which discards
 * the subviews, adds the current ones and asks for layout; layoutSubviews then positions them. The
 * back button and title label live as long as the bar and are only attached when needed, so being
 * a subview is what marks them as shown.
 */
#include "platform/ui/NavigationBar.h"

#include <algorithm>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

namespace platform {

namespace {
constexpr double kSideMargin = 8;
constexpr double kItemSpacing = 8;
const char* const kDefaultBackTitle = "返回";
}  // namespace

// One shared value for the process. Each bar copies it when constructed, so later changes here do
// not reach existing bars.
NavigationBarAppearance& NavigationBar::appearance() {
  static NavigationBarAppearance value;
  return value;
}

NavigationBar::NavigationBar()
    : look_(appearance()),
      backButton_(Button::make(ButtonType::System)),
      titleLabel_(std::make_shared<Label>()) {
  setFrame({0, Display::main().statusBarHeight(), Display::main().size().width, kHeight});
  backButton_->setName("navigation.back");
  backButton_->addTarget(
      [this](Control&) {
        if (onBack_) onBack_();
      },
      ControlEventTouchUpInside);
  titleLabel_->setName("navigation.title");
  setTitleTextAttributes(look_.titleTextAttributes);
}

NavigationBar::~NavigationBar() {
  backButton_->removeAllTargets();  // its action refers to this bar
  // The items can outlive the bar, and their callbacks hold a plain pointer to it.
  for (auto& item : items_) item->setOnChange(nullptr);
}

void NavigationBar::setBarTint(std::optional<Color> color) {
  ScreenChanges::mark();
  look_.tintColor = color;
  reloadContent();
}

void NavigationBar::setTitleTextAttributes(const TextAttributes& attributes) {
  ScreenChanges::mark();
  look_.titleTextAttributes = attributes;
  // Applied straight to the label, which survives reloads, so no reload is needed. Missing
  // attributes fall back to semibold 17 and black.
  titleLabel_->setFont(attributes.font.value_or(Font::system(17, FontWeight::Semibold)));
  titleLabel_->setTextColor(attributes.foregroundColor.value_or(Color::black()));
}

void NavigationBar::setBackIndicatorImage(ImagePtr image) {
  ScreenChanges::mark();
  look_.backIndicatorImage = std::move(image);
  reloadContent();
}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items) {
  ScreenChanges::mark();
  // Old callbacks are cleared before new ones are set, so an item in both lists ends up connected.
  // Every item is watched, not just the top one, because the item below supplies the back title.
  // Entries must not be null.
  for (auto& item : items_) item->setOnChange(nullptr);
  items_ = std::move(items);
  for (auto& item : items_) item->setOnChange([this] { reloadContent(); });
  reloadContent();
}

std::shared_ptr<NavigationItem> NavigationBar::topItem() const {
  return items_.empty() ? nullptr : items_.back();
}

std::shared_ptr<Button> NavigationBar::backButton() const {
  return backButton_->superview().get() == this ? backButton_ : nullptr;
}

void NavigationBar::reloadContent() {
  // Works on a copy, since removing views changes the bar's own list. Every subview goes,
  // including any added from outside, and with no items the bar stays empty.
  auto subs = subviews();
  for (auto& sub : subs) sub->removeFromSuperview();
  leftViews_.clear();
  rightViews_.clear();
  titleView_.reset();
  auto top = topItem();
  if (!top) return;
  // A back button needs a screen below and no left items on the top one. Its title comes from the
  // item below: first that item's back button title, then its own title, then the default. For a
  // stack of "Home" and "Detail" it reads "Home".
  if (top->leftBarButtonItems().empty() && items_.size() > 1 && !top->hidesBackButton()) {
    const auto& previous = items_[items_.size() - 2];
    std::string title = kDefaultBackTitle;
    if (previous->backBarButtonItem() && previous->backBarButtonItem()->title()) {
      title = *previous->backBarButtonItem()->title();
    } else if (previous->title()) {
      title = *previous->title();
    }
    backButton_->setTitle(title);
    backButton_->setImage(look_.backIndicatorImage);
    if (look_.tintColor) backButton_->setTitleColor(look_.tintColor);
    addSubview(backButton_);
  }
  for (const auto& item : top->leftBarButtonItems()) {
    if (auto v = item->barView()) leftViews_.push_back(v), addSubview(v);
  }
  for (const auto& item : top->rightBarButtonItems()) {
    if (auto v = item->barView()) rightViews_.push_back(v), addSubview(v);
  }
  // A title view wins over a title; with neither, the middle stays empty.
  if (top->titleView()) {
    titleView_ = top->titleView();
    addSubview(titleView_);
  } else if (top->title()) {
    titleLabel_->setText(*top->title());
    addSubview(titleLabel_);
  }
  setNeedsLayout();
}

void NavigationBar::layoutSubviews() {
  double width = bounds().size.width, height = bounds().size.height;
  double x = kSideMargin;
  if (backButton()) {
    Size s = backButton_->intrinsicContentSize();
    backButton_->setFrame({x, (height - s.height) / 2, s.width, s.height});
    x += s.width + kItemSpacing;
  }
  for (auto& v : leftViews_) {
    // Bar item views keep the size they already have, while the back button is measured by its
    // content.
    Size s = v->bounds().size;
    v->setFrame({x, (height - s.height) / 2, s.width, s.height});
    x += s.width + kItemSpacing;
  }
  double right = width - kSideMargin;
  // Runs inwards from the right edge, so the first right item is the outermost.
  for (auto& v : rightViews_) {
    Size s = v->bounds().size;
    right -= s.width;
    v->setFrame({right, (height - s.height) / 2, s.width, s.height});
    right -= kItemSpacing;
  }
  auto title = titleView_ ? titleView_ : std::static_pointer_cast<View>(titleLabel_);
  if (title->superview().get() == this) {
    Size s = titleView_ ? titleView_->bounds().size : titleLabel_->intrinsicContentSize();
    // The title stays centred on the bar, so the tighter side limits both halves. In a bar 375
    // wide with a 60 wide back button and one 30 wide right item, x is 76 and right is 329; the
    // smaller half is 187.5 - 76 = 111.5, which allows 223. Overlapping sides give 0 instead of a
    // negative width.
    double available = std::max(0.0, std::min(width / 2 - x, right - width / 2) * 2);
    s.width = std::min(s.width, available);
    title->setFrame({(width - s.width) / 2, (height - s.height) / 2, s.width, s.height});
  }
}

void NavigationBar::describe(std::vector<std::string>& facts) const {
  if (look_.barTintColor) facts.push_back("barTint=" + look_.barTintColor->hex());
  if (look_.tintColor) facts.push_back("tint=" + look_.tintColor->hex());
  if (!look_.translucent) facts.push_back("opaque");
  View::describe(facts);
}

}  // namespace platform
