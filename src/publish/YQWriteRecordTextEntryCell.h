#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextView.h"

class YQTextView;

// What every content row of the composer shares: the record's text entry (a text view kept
// within its limit, with its placeholder), the strips around it, and the blocks through which
// it reports the text. Rows with a medium below add a separator inside the bottom strip.
class YQWriteRecordTextEntryCell : public platform::TableViewCell,
                                   public platform::TextViewDelegate {
 public:
  // `textViewHeight`: the row's own height of the text view; `withLine`: a separator under it.
  YQWriteRecordTextEntryCell(double textViewHeight, bool withLine);

  static bool requiresConstraintBasedLayout() { return true; }

  std::string placeholder = "想写点什么？";
  // Maximum text length in UTF-16 units.
  long textLength = 512;
  const std::shared_ptr<YQTextView>& textView() const { return textView_; }
  std::function<void(const std::string&)> didTextChange;
  std::function<void(const std::string&)> didEndEditing;
  const std::shared_ptr<platform::View>& topPadingView() const { return topPadingView_; }
  const std::shared_ptr<platform::View>& bottomPadingView() const { return bottomPadingView_; }
  const std::shared_ptr<platform::View>& lineView() const { return lineView_; }

  void textViewDidChange(platform::TextView&) override;
  void textViewDidEndEditing(platform::TextView&) override;
  bool textViewShouldChangeText(platform::TextView&, platform::TextRange range,
                                const std::string& replacement) override;
  void didMoveToWindow() override;
  void updateConstraints() override;

  // The first `units` UTF-16 units of the text, never ending in half a character.
  static std::string cutText(const std::string& text, long units);

 private:
  double textViewHeight_;
  std::shared_ptr<YQTextView> textView_;
  std::shared_ptr<platform::View> topPadingView_;
  std::shared_ptr<platform::View> bottomPadingView_;
  std::shared_ptr<platform::View> lineView_;
  bool entryConstrained_ = false;
};
