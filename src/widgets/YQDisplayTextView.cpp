/*
 * Sets up a text view as passive, transparent text: insets, content offset and line padding are
 * zeroed, so the text starts right at the frame's edge, and line counting is left to
 * yq_numberOfTextLines.
 */
#include "widgets/YQDisplayTextView.h"

#include "widgets/YQTextLines.h"

YQDisplayTextView::YQDisplayTextView() : YQDisplayTextView(platform::Rect{}) {}

YQDisplayTextView::YQDisplayTextView(const platform::Rect& frame) {
  setFrame(frame);
  setEditable(false);
  setScrollEnabled(false);
  setShowsHorizontalScrollIndicator(false);
  setShowsVerticalScrollIndicator(false);
  setBackgroundColor(platform::Color::clear());
  setContentInset({});
  setContentOffset({});
  setFont(platform::Font::system(15));
  setTextColor(platform::Color::white(0.2));
  setTextContainerInset({});
  setLineFragmentPadding(0);
}

int YQDisplayTextView::numberLinesOfText() const { return yq_numberOfTextLines(*this); }
