#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "content/JCInputBarViewDelegate.h"
#include "content/JCInputToolbar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

// The comment input of the content detail screens. The bar itself takes no room: it holds an
// invisible one-line field whose keyboard accessory is the visible toolbar; `show` brings the
// keyboard up with the bar and moves the caret into the bar's text view. The send key hands
// the text to the delegate, empties the bar and closes it.
class JCInputBarView : public platform::View, public platform::TextViewDelegate {
  struct Passkey {};

 public:
  static constexpr std::int64_t kMaxLength = 512;

  static std::shared_ptr<JCInputBarView> make();
  explicit JCInputBarView(Passkey);
  ~JCInputBarView() override;

  const std::shared_ptr<JCInputToolbar>& inputToolbar() const { return inputToolbar_; }
  const std::shared_ptr<platform::TextField>& textField() const { return textField_; }
  std::shared_ptr<JCInputBarViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<JCInputBarViewDelegate>& delegate) {
    delegate_ = delegate;
  }
  std::int64_t maxLength() const { return maxLength_; }
  void setMaxLength(std::int64_t length) { maxLength_ = length; }
  const std::optional<std::string>& placeholder() const { return placeholder_; }

  // Always the zero frame, whatever is given.
  void setFrame(const platform::Rect&);
  void show();
  void dismiss();
  void sendAction();
  bool isOpen() const;

  // Text view delegate.
  bool textViewShouldChangeText(platform::TextView&, platform::TextRange range,
                                const std::string& replacement) override;
  void textViewDidBeginEditing(platform::TextView&) override;
  void textViewDidChange(platform::TextView&) override;

 private:
  std::shared_ptr<JCInputToolbar> inputToolbar_;
  std::shared_ptr<platform::TextField> textField_;
  std::weak_ptr<JCInputBarViewDelegate> delegate_;
  std::int64_t maxLength_ = kMaxLength;
  std::optional<std::string> placeholder_;
};
