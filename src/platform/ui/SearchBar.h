#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace platform {

class Button;
class ImageView;
class SearchBar;
class SearchController;
class TextField;
class TextFieldDelegate;

// What a search bar asks and tells its delegate. Every call has the platform's default.
class SearchBarDelegate {
 public:
  virtual ~SearchBarDelegate() = default;
  virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
  virtual void searchBarTextDidBeginEditing(SearchBar&) {}
  virtual bool searchBarShouldEndEditing(SearchBar&) { return true; }
  virtual void searchBarTextDidEndEditing(SearchBar&) {}
  virtual void searchBarTextDidChange(SearchBar&, const std::string& /*text*/) {}
  virtual void searchBarSearchButtonClicked(SearchBar&) {}
  virtual void searchBarCancelButtonClicked(SearchBar&) {}
};

enum class SearchBarStyle { Default, Prominent, Minimal };
enum class BarStyle { Default, Black };
enum class SearchBarIcon { Search, Clear };

// A search field in a bar: the text field (typed into by the driver), the search icon at its
// left, and a cancel button while shown. Typing, the return key (the search button) and the
// cancel button reach the delegate, and the search controller the bar belongs to.
class SearchBar : public View {
 public:
  static constexpr double kHeight = 56;

  SearchBar();
  ~SearchBar() override;

  const std::string& text() const;
  // In code: nothing is sent.
  void setText(const std::string& text);
  std::optional<std::string> placeholder() const;
  void setPlaceholder(std::optional<std::string> placeholder);
  const std::shared_ptr<TextField>& searchTextField() const { return field_; }
  SearchBarStyle searchBarStyle() const { return style_; }
  void setSearchBarStyle(SearchBarStyle style) {
    style_ = style;
    ScreenChanges::mark();
  }
  BarStyle barStyle() const { return barStyle_; }
  void setBarStyle(BarStyle style) {
    barStyle_ = style;
    ScreenChanges::mark();
  }
  const std::optional<Color>& barTintColor() const { return barTint_; }
  void setBarTintColor(std::optional<Color> color) {
    barTint_ = color;
    ScreenChanges::mark();
  }
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool translucent) {
    translucent_ = translucent;
    ScreenChanges::mark();
  }
  // The icon's image for a control state (the normal state is the one shown).
  void setImage(ImagePtr image, SearchBarIcon icon, unsigned state);
  ImagePtr image(SearchBarIcon icon, unsigned state) const;
  bool showsCancelButton() const { return showsCancel_; }
  void setShowsCancelButton(bool shows, bool animated = false);
  const std::shared_ptr<Button>& cancelButton() const { return cancelButton_; }
  void setDelegate(const std::shared_ptr<SearchBarDelegate>& delegate) {
    delegate_ = delegate;
    ScreenChanges::mark();
  }
  std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }

  Size intrinsicContentSize() const override { return {kNoIntrinsicMetric, kHeight}; }
  Size sizeThatFits(Size size) const override;
  void layoutSubviews() override;
  void describe(std::vector<std::string>& facts) const override;

 private:
  friend class SearchController;
  class FieldDelegate;
  void textChanged();
  void cancelTapped();

  std::shared_ptr<TextField> field_;
  std::shared_ptr<ImageView> searchIcon_;
  std::shared_ptr<Button> cancelButton_;
  std::shared_ptr<TextFieldDelegate> fieldDelegate_;
  std::map<std::pair<SearchBarIcon, unsigned>, ImagePtr> images_;
  SearchBarStyle style_ = SearchBarStyle::Default;
  BarStyle barStyle_ = BarStyle::Default;
  std::optional<Color> barTint_;
  bool translucent_ = true;
  bool showsCancel_ = false;
  std::weak_ptr<SearchBarDelegate> delegate_;
  SearchController* controller_ = nullptr;  // set and cleared by the controller
};

}  // namespace platform
