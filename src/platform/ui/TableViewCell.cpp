/*
 * Builds a table row out of a content view, optional labels and image, an accessory, two
 * backgrounds and a delete button, and turns touches on it into calls on the table. Setters that
 * change the geometry store the new state and ask for layout; layoutSubviews then derives the
 * frames from that state through contentFrameForWidth, which sizeThatFits also uses so that
 * measuring and placing start from the same content width. Taps and swipes change nothing here by
 * themselves: they go to the superview when it is a TableView, which decides and calls back, for
 * instance to show the delete button.
 */
#include "platform/ui/TableViewCell.h"

#include <algorithm>
#include <cmath>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace platform {

namespace {

const char* accessoryName(TableViewCellAccessoryType type) {
  switch (type) {
    case TableViewCellAccessoryType::None:
      return "none";
    case TableViewCellAccessoryType::DisclosureIndicator:
      return "disclosure";
    case TableViewCellAccessoryType::DetailDisclosureButton:
      return "detail-disclosure";
    case TableViewCellAccessoryType::Checkmark:
      return "checkmark";
    case TableViewCellAccessoryType::DetailButton:
      return "detail";
  }
  // Reached only by a value outside the enumerators. With no default case above, compilers can
  // warn when an enumerator is added without a name.
  return "none";
}

// A missing, hidden or empty label measures zero by zero, so it takes no room in the row's height
// or beside its neighbour. The width is capped because a label may report more than it was
// offered.
Size labelSize(Label* label, double width) {
  if (!label || label->isHidden() || (label->text().empty() && !label->attributedText())) {
    return {};
  }
  Size s = label->intrinsicContentSizeForWidth(width);
  return {std::min(s.width, width), s.height};
}

}  // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : style_(style),
      reuseIdentifier_(std::move(reuseIdentifier)),
      contentView_(std::make_shared<View>()) {
  setBackgroundColor(Color::white());
  addSubview(contentView_);
  setFrame({0, 0, 320, kDefaultHeight});
  // The content follows the cell's size at once, as a row is sized and filled before it is laid
  // out; layoutSubviews then places it exactly (editing indent, accessory).
  contentView_->setFrame(contentFrameForWidth(320));
  contentView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  // The handler finds the cell through the recognizer's view instead of capturing it, so the
  // recognizer holds no reference of its own to the cell.
  addGestureRecognizer(std::make_shared<TapGestureRecognizer>([](GestureRecognizer& g) {
    if (auto* self = dynamic_cast<TableViewCell*>(g.view().get())) self->tapped();
  }));
  // A sideways swipe shows (to the left) or hides (to the right) the delete button; any other
  // drag goes on to the table.
  auto swipe = std::make_shared<PanGestureRecognizer>([](GestureRecognizer& g) {
    auto* self = dynamic_cast<TableViewCell*>(g.view().get());
    // Acts once, when the finger lifts; the movement before that does not drag the row along.
    if (self && g.state() == GestureState::Ended)
      self->swiped(static_cast<PanGestureRecognizer&>(g).translationInView(nullptr));
  });
  swipe->setShouldBegin([](const PanGestureRecognizer& g, Point translation) {
    auto* self = dynamic_cast<TableViewCell*>(g.view().get());
    return self && self->takesSwipe(translation);
  });
  addGestureRecognizer(swipe);
}

// Decides whether the pan may begin. The movement must be more sideways than vertical: (-30, 10)
// qualifies, while (-10, 10) is a tie and is refused. To the right it counts only while the button
// shows; to the left the table has the say, so a cell outside a table refuses.
bool TableViewCell::takesSwipe(Point translation) const {
  if (std::abs(translation.x) <= std::abs(translation.y)) return false;
  if (translation.x > 0) return showsDeleteConfirmation();
  auto* table = dynamic_cast<TableView*>(superview().get());
  return table && table->canSwipeToDelete(*this);
}

void TableViewCell::swiped(Point translation) {
  auto* table = dynamic_cast<TableView*>(superview().get());
  if (!table) return;
  // The translation at the end of the drag decides, not the direction it began in: a drag that
  // starts to the left but finishes at or beyond its starting point hides the button.
  if (translation.x < 0) {
    table->showDeleteConfirmation(*this);
  } else {
    table->hideDeleteConfirmation();
  }
}

void TableViewCell::setShowsDeleteConfirmation(bool shows) {
  ScreenChanges::mark();
  // The button's existence is the state itself, so a repeated call must stop here or a second
  // button would be added over the first.
  if (shows == showsDeleteConfirmation()) return;
  if (!shows) {
    deleteButton_->removeFromSuperview();
    deleteButton_ = nullptr;
  } else {
    deleteButton_ = std::make_shared<Button>();
    deleteButton_->setTitle(kDeleteConfirmationTitle);
    deleteButton_->setTitleColor(Color::white());
    deleteButton_->setBackgroundColor(Color::rgb(255, 59, 48));
    // Captures a plain pointer: the cell owns the button, and a shared pointer in the handler
    // would close a cycle that keeps both alive.
    deleteButton_->addTarget(
        [this](Control&) {
          if (auto* table = dynamic_cast<TableView*>(superview().get()))
            table->deleteConfirmed(*this);
        },
        ControlEventTouchUpInside);
    addSubview(deleteButton_);
  }
  setNeedsLayout();
}

const std::shared_ptr<Label>& TableViewCell::textLabel() {
  if (!textLabel_) {
    textLabel_ = std::make_shared<Label>();
    contentView_->addSubview(textLabel_);
    setNeedsLayout();
  }
  return textLabel_;
}

// Callers must expect null for the default style. The other styles create the label on first call,
// so merely asking for it adds a subview; measuring and layout read the member directly to avoid
// that.
std::shared_ptr<Label> TableViewCell::detailTextLabel() {
  if (style_ == TableViewCellStyle::Default) return nullptr;
  if (!detailTextLabel_) {
    detailTextLabel_ = std::make_shared<Label>();
    bool subtitle = style_ == TableViewCellStyle::Subtitle;
    detailTextLabel_->setFont(Font::system(subtitle ? 12 : 17));
    detailTextLabel_->setTextColor(subtitle ? Color::black() : Color::gray());
    contentView_->addSubview(detailTextLabel_);
    setNeedsLayout();
  }
  return detailTextLabel_;
}

const std::shared_ptr<ImageView>& TableViewCell::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<ImageView>();
    // Index 0 keeps the image behind the labels whichever of them was asked for first.
    contentView_->insertSubview(imageView_, 0);
    setNeedsLayout();
  }
  return imageView_;
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
  ScreenChanges::mark();
  accessoryType_ = type;
  setNeedsLayout();
}

// The view keeps the size it arrives with, since layout only positions it. Null removes it, and
// the accessory type counts again for the content width.
void TableViewCell::setAccessoryView(ViewPtr view) {
  ScreenChanges::mark();
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(view);
  if (accessoryView_) addSubview(accessoryView_);
  setNeedsLayout();
}

void TableViewCell::setBackgroundView(ViewPtr view) {
  ScreenChanges::mark();
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  if (backgroundView_) insertSubview(backgroundView_, 0);
  setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(ViewPtr view) {
  ScreenChanges::mark();
  if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = std::move(view);
  if (selectedBackgroundView_) {
    // Keeps the order background, selected background, content. If the plain background is set
    // later, its insertion at 0 pushes this one up to 1, so the setters work in either order.
    insertSubview(selectedBackgroundView_, backgroundView_ ? 1 : 0);
    selectedBackgroundView_->setHidden(!selected_ && !highlighted_);
  }
  setNeedsLayout();
}

void TableViewCell::setSelected(bool selected, bool) {
  ScreenChanges::mark();
  selected_ = selected;
  if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!selected_ && !highlighted_);
}

// Shares its visibility rule with setSelected: ending a highlight on a selected row leaves the
// selected background showing.
void TableViewCell::setHighlighted(bool highlighted, bool) {
  ScreenChanges::mark();
  highlighted_ = highlighted;
  if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!selected_ && !highlighted_);
}

void TableViewCell::setEditing(bool editing, bool) {
  ScreenChanges::mark();
  if (editing_ == editing) return;
  editing_ = editing;
  setNeedsLayout();
}

// At width 320 a standard accessory leaves a content width of 287, and a 20 wide accessory view
// leaves 280 (20 + 15 + 5 taken). Editing drops the accessory's share and indents by 38, leaving
// 282. The height comes from the current bounds, so the cell must have its height first.
Rect TableViewCell::contentFrameForWidth(double width) const {
  double left = editing_ && indentWhileEditing_ ? kEditingIndent : 0;
  double right = 0;
  if (!editing_) {
    if (accessoryView_) {
      right = accessoryView_->frame().width() + kMargin + 5;
    } else if (accessoryType_ != TableViewCellAccessoryType::None) {
      right = kAccessoryWidth;
    }
  }
  // The delete button pushes the content aside.
  if (deleteButton_) left -= kDeleteConfirmationWidth;
  // Only a positive left edge narrows the content. With the delete button the edge is -74 and the
  // width stays as it was, so the content slides out to the left without its text wrapping anew.
  return {left, 0, std::max(0.0, width - std::max(left, 0.0) - right), bounds().height()};
}

// Adds 11 above and below the content. A subtitle row with labels 20 and 15 high gives 35 + 22 =
// 57; a single 20 high label gives 42, which is raised to the default 44.
Size TableViewCell::sizeThatFits(Size size) const {
  double width = contentFrameForWidth(size.width).width() - 2 * kMargin;
  Size text = labelSize(textLabel_.get(), width);
  Size detail = labelSize(detailTextLabel_.get(), width);
  double content = style_ == TableViewCellStyle::Subtitle ? text.height + detail.height
                                                          : std::max(text.height, detail.height);
  if (imageView_ && imageView_->image()) {
    content = std::max(content, imageView_->image()->size().height);
  }
  return {size.width, std::max(kDefaultHeight, std::ceil(content + 2 * 11))};
}

void TableViewCell::layoutSubviews() {
  Rect b = bounds();
  if (backgroundView_) backgroundView_->setFrame(b);
  if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);
  // Must come before layoutStandardViews, which reads the content view's bounds to place the
  // labels.
  contentView_->setFrame(contentFrameForWidth(b.width()));
  if (accessoryView_) {
    Rect a = accessoryView_->frame();
    accessoryView_->setFrame({b.width() - kMargin - a.width(),
                              std::round((b.height() - a.height()) / 2), a.width(), a.height()});
    accessoryView_->setHidden(editing_);
  }
  if (deleteButton_) {
    deleteButton_->setFrame(
        {b.width() - kDeleteConfirmationWidth, 0, kDeleteConfirmationWidth, b.height()});
  }
  layoutStandardViews();
}

void TableViewCell::layoutStandardViews() {
  Rect c = contentView_->bounds();
  double x = kMargin;
  if (imageView_ && imageView_->image()) {
    Size s = imageView_->image()->size();
    imageView_->setFrame({kMargin, std::round((c.height() - s.height) / 2), s.width, s.height});
    // The text starts after the image and a second margin: a 40 wide image puts it at 70, leaving
    // 235 of a 320 wide content view.
    x = kMargin + s.width + kMargin;
  }
  double width = std::max(0.0, c.width() - x - kMargin);
  Label* text = textLabel_.get();
  Label* detail = detailTextLabel_.get();
  Size ts = labelSize(text, width), ds = labelSize(detail, width);
  auto centred = [&](double h) { return std::round((c.height() - h) / 2); };
  switch (style_) {
    case TableViewCellStyle::Default:
      if (text) text->setFrame({x, centred(ts.height), width, ts.height});
      break;
    case TableViewCellStyle::Subtitle: {
      // Both labels are centred as one block: heights 20 and 15 in a 57 high row put the title at
      // 11 and the detail at 31. Without a detail its height is zero and the title is centred
      // alone.
      double top = centred(ts.height + ds.height);
      if (text) text->setFrame({x, top, width, ts.height});
      if (detail) detail->setFrame({x, top + ts.height, width, ds.height});
      break;
    }
    // The detail takes its width first, against the right margin, and the title gets the rest less
    // a gap of 6. With 290 available and an 80 wide detail, the detail starts at 225 and the title
    // runs from 15 to 219.
    case TableViewCellStyle::Value1:
      if (detail)
        detail->setFrame({c.width() - kMargin - ds.width, centred(ds.height), ds.width, ds.height});
      if (text) {
        text->setFrame({x, centred(ts.height), std::max(0.0, width - ds.width - 6), ts.height});
      }
      break;
    case TableViewCellStyle::Value2: {
      constexpr double kTitleColumn = 67;
      if (text) text->setFrame({x, centred(ts.height), kTitleColumn, ts.height});
      // The title column is fixed, so details line up from row to row whatever their titles say:
      // without an image they start at 15 + 67 + 6 = 88.
      double dx = x + kTitleColumn + 6;
      if (detail) {
        detail->setFrame(
            {dx, centred(ds.height), std::max(0.0, c.width() - dx - kMargin), ds.height});
      }
      break;
    }
  }
}

void TableViewCell::tapped() {
  if (auto* table = dynamic_cast<TableView*>(superview().get())) table->cellWasTapped(*this);
}

void TableViewCell::describe(std::vector<std::string>& facts) const {
  View::describe(facts);
  if (!reuseIdentifier_.empty()) facts.push_back("reuse=" + reuseIdentifier_);
  if (selected_) facts.push_back("selected");
  if (editing_) facts.push_back("editing");
  if (deleteButton_) facts.push_back("delete-confirmation");
  // A custom accessory view takes precedence over the type, as it does in contentFrameForWidth, so
  // the type is reported only without one.
  if (accessoryType_ != TableViewCellAccessoryType::None && !accessoryView_) {
    facts.push_back(std::string("accessory=") + accessoryName(accessoryType_));
  }
}

}  // namespace platform
