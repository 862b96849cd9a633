#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "records/YQUserModel.h"
#include "user/YQUserTextViewControllerDelegate.h"
#include "widgets/YQTextView.h"

class YQUserApi;

// Edits and saves the user name ("用户名") or the signature ("个性签名"). The key chooses the
// length limit, the placeholder and the input's height, and is the title. A save that succeeds
// stores the user, announces the change, tells the delegate and closes the screen.
class YQUserTextViewController : public platform::ViewController,
                                 public platform::TextViewDelegate {
 public:
  static constexpr const char* kUserName = "用户名";
  static constexpr const char* kSignature = "个性签名";
  static constexpr const char* kUserInfoChangeNotification = "com.syw.userInfoChangeNotification";

  YQUserTextViewController();
  ~YQUserTextViewController() override;

  const std::string& key() const { return key_; }
  // Loads the view and sets it up for the key.
  void setKey(const std::string& key);
  // Puts the text into the input as it is (the limit cuts it at the first change).
  void setOriginalValue(const std::optional<std::string>& value);
  std::shared_ptr<YQUserTextViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<YQUserTextViewControllerDelegate>& delegate) {
    delegate_ = delegate;
  }

  std::size_t maxLength() const { return maxLength_; }
  const std::string& placeholder() const { return placeholder_; }
  double textHeight() const { return textHeight_; }
  const std::shared_ptr<platform::BarButtonItem>& doneItem();
  const std::shared_ptr<YQTextView>& textView();
  const std::shared_ptr<YQUserModel>& user() const { return user_; }

  void viewDidLoad() override;
  void doneAction();

  void textViewDidChange(platform::TextView& textView) override;
  bool textViewShouldChangeText(platform::TextView& textView, platform::TextRange range,
                                const std::string& replacement) override;

 private:
  void updateUserName();
  void updateSignature();
  void updateSuccess(const std::shared_ptr<YQUserModel>& reply);

  std::string key_;
  std::weak_ptr<YQUserTextViewControllerDelegate> delegate_;
  std::size_t maxLength_ = 0;
  std::string placeholder_;
  double textHeight_ = 0;
  std::shared_ptr<platform::BarButtonItem> doneItem_;
  std::shared_ptr<platform::ScrollView> scrollView_;
  std::shared_ptr<YQTextView> textView_;
  std::shared_ptr<YQUserModel> user_;
  std::shared_ptr<YQUserApi> api_;
};
