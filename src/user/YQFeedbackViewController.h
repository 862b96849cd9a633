#pragma once

#include <memory>
#include <string>

#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

class YQCommonApi;
class YQTextView;
namespace platform {
class BarButtonItem;
class ScrollView;
}  // namespace platform

// The feedback form: the feedback, an optional contact and "发送". The feedback goes to the
// service with a few details of the device; on success the form thanks the user and closes.
class YQFeedbackViewController : public platform::ViewController,
                                 public platform::TextViewDelegate {
 public:
  static constexpr std::size_t kContactLimit = 20;
  static constexpr double kCloseDelay = 1;
  static constexpr const char* kFeedbackPlaceholder = "在这里输入你的反馈或建议...";
  static constexpr const char* kContactPlaceholder = "联系方式(可选)邮件、QQ等";

  YQFeedbackViewController();
  ~YQFeedbackViewController() override;
  std::string className() const override { return "YQFeedbackViewController"; }

  void viewDidLoad() override;
  void sendAction();

  const std::shared_ptr<platform::BarButtonItem>& sendItem();
  const std::shared_ptr<platform::ScrollView>& scrollView();
  const std::shared_ptr<YQTextView>& feedbackView();
  const std::shared_ptr<YQTextView>& contactView();

  bool textViewShouldChangeText(platform::TextView& textView, platform::TextRange range,
                                const std::string& replacement) override;
  void textViewDidChange(platform::TextView& textView) override;

 private:
  std::shared_ptr<YQTextView> makeTextView(const std::string& placeholder);

  std::shared_ptr<platform::BarButtonItem> sendItem_;
  std::shared_ptr<platform::ScrollView> scrollView_;
  std::shared_ptr<YQTextView> feedbackView_;
  std::shared_ptr<YQTextView> contactView_;
  std::unique_ptr<YQCommonApi> api_;
};
