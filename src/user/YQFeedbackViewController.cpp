/*
 * Builds a form of two text views inside a scroll view and sends their text with device details.
 * The views and the send button are made on first use and then kept, and this object is the
 * delegate of both text views, so one pair of methods handles typing in either. Sending disables
 * the button until the text proves empty or the reply arrives. After a successful reply a delayed
 * task closes the form. Handlers that outlive a call hold the form weakly.
 */
#include "user/YQFeedbackViewController.h"

#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/MainQueue.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Unicode.h"
#include "service/YQCommonApi.h"
#include "service/YQDeviceConfigModel.h"
#include "service/YQLogManager.h"
#include "widgets/YQTextView.h"

YQFeedbackViewController::YQFeedbackViewController() = default;
// Defined here, where YQCommonApi is a complete type: the header only declares it, and destroying
// the unique_ptr needs the full definition.
YQFeedbackViewController::~YQFeedbackViewController() = default;

const std::shared_ptr<platform::BarButtonItem>& YQFeedbackViewController::sendItem() {
  if (!sendItem_) {
    // The form owns the button and the button owns this handler, so a strong pointer here would
    // keep the form alive for good.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    sendItem_ = platform::BarButtonItem::withTitle(
        "发送", platform::BarButtonItemStyle::Done, [weak](platform::BarButtonItem&) {
          if (auto form = std::static_pointer_cast<YQFeedbackViewController>(weak.lock())) {
            form->sendAction();
          }
        });
  }
  return sendItem_;
}

const std::shared_ptr<platform::ScrollView>& YQFeedbackViewController::scrollView() {
  if (!scrollView_) {
    scrollView_ = std::make_shared<platform::ScrollView>();
    scrollView_->setBackgroundColor(yq_backgroundColor());
  }
  return scrollView_;
}

// Gives both fields the same look and makes this form their delegate. shared_from_this requires
// that the form is already owned by a shared_ptr, so the fields cannot be made in the constructor.
std::shared_ptr<YQTextView> YQFeedbackViewController::makeTextView(const std::string& placeholder) {
  auto view = std::make_shared<YQTextView>();
  view->layer().setCornerRadius(0);
  view->setPlaceholder(placeholder);
  view->setReturnKeyType(platform::ReturnKeyType::Done);
  view->setDelegate(std::static_pointer_cast<YQFeedbackViewController>(shared_from_this()));
  return view;
}

const std::shared_ptr<YQTextView>& YQFeedbackViewController::feedbackView() {
  if (!feedbackView_) {
    feedbackView_ = makeTextView(kFeedbackPlaceholder);
    feedbackView_->setName("反馈内容");
  }
  return feedbackView_;
}

const std::shared_ptr<YQTextView>& YQFeedbackViewController::contactView() {
  if (!contactView_) {
    contactView_ = makeTextView(kContactPlaceholder);
    contactView_->setName("联系方式");
    contactView_->setScrollEnabled(false);
  }
  return contactView_;
}

void YQFeedbackViewController::viewDidLoad() {
  setTitle("意见反馈");
  navigationItem()->setRightBarButtonItem(sendItem());
  auto root = view();
  auto scroll = scrollView();
  auto feedback = feedbackView();
  auto contact = contactView();
  root->addSubview(scroll);
  scroll->addSubview(feedback);
  scroll->addSubview(contact);
  scroll->makeConstraints([](platform::ConstraintMaker& make) { make.edges().equalTo(0); });
  // All three views are in the tree before the constraints refer to each other's anchors. The
  // feedback field covers 10 to 125 from the top of the scroll view, and the contact field, 10
  // below it, covers 135 to 180.
  feedback->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(scroll->topAnchor()).offset(10);
    make.left().right().equalTo(root);
    make.height().equalTo(115);
  });
  contact->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(feedback->bottomAnchor()).offset(10);
    make.left().right().equalTo(root);
    make.height().equalTo(45);
  });
}

bool YQFeedbackViewController::textViewShouldChangeText(platform::TextView& textView,
                                                        platform::TextRange,
                                                        const std::string& replacement) {
  // The return key closes the keyboard instead of adding a line. Only a replacement that is
  // exactly one line break is refused; pasted text that merely contains one goes through.
  if (replacement == "\n") {
    textView.resignFirstResponder();
    return false;
  }
  return true;
}

void YQFeedbackViewController::textViewDidChange(platform::TextView& textView) {
  const bool isContact = &textView == contactView_.get();
  // The cast holds because this form sets itself as delegate only on the YQTextView objects from
  // makeTextView.
  auto& field = static_cast<YQTextView&>(textView);
  // The placeholder is removed while there is text and put back, with the wording of the right
  // field, once the text is empty again.
  field.setPlaceholder(
      field.text().empty()
          ? std::optional<std::string>(isContact ? kContactPlaceholder : kFeedbackPlaceholder)
          : std::nullopt);
  if (!isContact) return;
  // Never half a character: the cut keeps whole characters only.
  auto cut = platform::Unicode::utf16Prefix(field.text(), kContactLimit);
  // The limit counts UTF-16 units. After 19 letters, an emoji of two units would make 21, so the
  // whole emoji is dropped and 19 letters remain. Text within the limit is not set again.
  if (cut != field.text()) field.setText(cut);
}

void YQFeedbackViewController::sendAction() {
  view()->endEditing(true);
  auto item = sendItem();
  // Disabled before anything is checked, so a second tap cannot send the same text twice while the
  // reply is awaited. Each way out of the wait has to enable it again.
  item->setEnabled(false);
  const std::string content = feedbackView()->text();
  if (YQTool::isEmptyString(content)) {
    item->setEnabled(true);
    return;
  }
  auto device = YQLogManager::manager().deviceConfigInfo();
  // Details the device record lacks are sent as empty strings, so the five keys are present in
  // each request.
  nlohmann::json extend = {{"model", device->model.value_or("")},
                           {"system", device->system.value_or("")},
                           {"screen", device->screen.value_or("")},
                           {"app_version", device->app_version.value_or("")},
                           {"gsm", device->gsm.value_or("")}};
  if (!api_) api_ = std::make_unique<YQCommonApi>();
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  api_->sendFeedback(content, contactView()->text(), extend, [weak](bool sent) {
    auto form = std::static_pointer_cast<YQFeedbackViewController>(weak.lock());
    if (!form) return;
    // Enabled on failure as well as on success, so that after the busy message the user can try
    // again with the text still in place.
    form->sendItem()->setEnabled(true);
    if (!sent) {
      YQTool::showMessage("服务忙，请稍后重试");
      return;
    }
    YQTool::showMessage("感谢你的宝贵意见");
    platform::MainQueue::shared().after(kCloseDelay, [weak] {
      // Only a form still on top closes itself: one the user left pops nothing else.
      auto shown = weak.lock();
      if (!shown) return;
      auto nav = shown->navigationController();
      if (nav && nav->topViewController() == shown) nav->popViewController(true);
    });
  });
}
