#pragma once

#include <memory>

#include "platform/ui/Toolbar.h"
#include "widgets/YQTextView.h"

// The visible comment bar above the keyboard: one growing text view. It grows upwards with
// its text from 44 up to 100 points (a taller frame is refused and the text scrolls) and never
// gets lower than 44.
class JCInputToolbar : public platform::Toolbar {
 public:
  static constexpr double kMinHeight = 44;
  static constexpr double kMaxHeight = 100;

  explicit JCInputToolbar(const platform::Rect& frame);

  const std::shared_ptr<YQTextView>& textView() const { return textView_; }
  // The text view's content height with its content insets.
  double calculateHeight() const;
  // Frames taller than 100 are refused; lower than 44 raised to 44.
  void setFrame(const platform::Rect& frame);
  // The text view's content size may have changed: the bar follows it.
  void textViewContentSizeDidChange();
  // Renews the bar's display, and the text view's.
  void setNeedsDisplay();

  void layoutSubviews() override;

 private:
  void placeTextView();

  std::shared_ptr<YQTextView> textView_;
  double contentHeight_ = 0;
};
