#include "publish/YQWriteRecordTextCell.h"

#include "platform/ui/Window.h"
#include "widgets/YQTextView.h"

void YQWriteRecordTextCell::didMoveToWindow() {
  YQWriteRecordTextEntryCell::didMoveToWindow();
  // Only the first time the row is shown: a reload must not steal the focus back.
  if (window() && !focused_) {
    focused_ = true;
    textView()->becomeFirstResponder();
  }
}
