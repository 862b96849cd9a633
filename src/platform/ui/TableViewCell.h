#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/View.h"

namespace platform {

class Button;
class ImageView;
class Label;

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType {
  None,
  DisclosureIndicator,
  DetailDisclosureButton,
  Checkmark,
  DetailButton
};
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellEditingStyle { None, Delete, Insert };

// A row of a table. Screens put their views in the content view; the standard styles lay out
// the text label, the detail label and the image view themselves (made on first use). The
// accessory (a disclosure indicator, a checkmark or a view of the screen's) sits at the right
// and narrows the content view; editing indents it for the editing control. A tap on the row
// goes to its table, which selects it.
class TableViewCell : public View {
 public:
  // Widths at the right for a standard accessory, and at the left for the editing control.
  static constexpr double kAccessoryWidth = 33;
  static constexpr double kEditingIndent = 38;
  static constexpr double kMargin = 15;
  static constexpr double kDefaultHeight = 44;
  // The delete button that a swipe to the left shows at the row's right edge.
  static constexpr const char* kDeleteConfirmationTitle = "删除";
  static constexpr double kDeleteConfirmationWidth = 74;

  explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default,
                         std::string reuseIdentifier = {});

  TableViewCellStyle style() const { return style_; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  void setReuseIdentifier(std::string identifier) {
    reuseIdentifier_ = std::move(identifier);
    ScreenChanges::mark();
  }

  const std::shared_ptr<View>& contentView() const { return contentView_; }
  const std::shared_ptr<Label>& textLabel();
  // Nothing for the default style, which has no detail.
  std::shared_ptr<Label> detailTextLabel();
  const std::shared_ptr<ImageView>& imageView();

  TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
  void setAccessoryType(TableViewCellAccessoryType type);
  const ViewPtr& accessoryView() const { return accessoryView_; }
  void setAccessoryView(ViewPtr view);
  TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(TableViewCellSelectionStyle style) {
    selectionStyle_ = style;
    ScreenChanges::mark();
  }
  const ViewPtr& backgroundView() const { return backgroundView_; }
  void setBackgroundView(ViewPtr view);
  const ViewPtr& selectedBackgroundView() const { return selectedBackgroundView_; }
  void setSelectedBackgroundView(ViewPtr view);
  EdgeInsets separatorInset() const { return separatorInset_; }
  void setSeparatorInset(const EdgeInsets& insets) {
    separatorInset_ = insets;
    ScreenChanges::mark();
  }
  bool shouldIndentWhileEditing() const { return indentWhileEditing_; }
  void setShouldIndentWhileEditing(bool indent) {
    indentWhileEditing_ = indent;
    ScreenChanges::mark();
  }

  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected, bool animated = false);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted, bool animated = false);
  bool isEditing() const { return editing_; }
  virtual void setEditing(bool editing, bool animated = false);
  // Runs when the table hands this cell out again, before the data source fills it.
  virtual void prepareForReuse() {}

  // The delete button while a swipe shows it (its table shows and hides it).
  const std::shared_ptr<Button>& deleteConfirmationButton() const { return deleteButton_; }
  bool showsDeleteConfirmation() const { return deleteButton_ != nullptr; }
  void setShowsDeleteConfirmation(bool shows);

  // The content view's frame for a cell of this width (accessory and editing control aside).
  Rect contentFrameForWidth(double width) const;
  // Standard styles: the labels' heights with margins, at least kDefaultHeight.
  Size sizeThatFits(Size size) const override;
  void layoutSubviews() override;
  void describe(std::vector<std::string>& facts) const override;

 private:
  void tapped();
  void swiped(Point translation);
  bool takesSwipe(Point translation) const;
  void layoutStandardViews();

  TableViewCellStyle style_;
  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<Label> textLabel_;
  std::shared_ptr<Label> detailTextLabel_;
  std::shared_ptr<ImageView> imageView_;
  TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
  ViewPtr accessoryView_;
  TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
  ViewPtr backgroundView_;
  ViewPtr selectedBackgroundView_;
  std::shared_ptr<Button> deleteButton_;
  EdgeInsets separatorInset_{0, 15, 0, 0};
  bool indentWhileEditing_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool editing_ = false;
};

using TableViewCellPtr = std::shared_ptr<TableViewCell>;

}  // namespace platform
