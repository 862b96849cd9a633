#pragma once

#include <string>

class JCInputBarView;

// Told the text the person sends from the comment input bar.
class JCInputBarViewDelegate {
 public:
  virtual ~JCInputBarViewDelegate() = default;
  virtual void inputBarView(JCInputBarView& bar, const std::string& didSendText) = 0;
  // The person emptied the text (a send empties it too, without telling this).
  virtual void inputBarViewDidClearText(JCInputBarView&) {}
};
