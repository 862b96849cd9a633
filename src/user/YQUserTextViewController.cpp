/*
 * Edits one text of the user's profile and saves it through the user API. setKey() picks a row of
 * settings and loads the view, and setOriginalValue() then fills the input; in the reverse order
 * the placeholder would come back over the filled text. While the user types, the text view
 * callbacks swap the placeholder and enforce the limit. The done button copies the text into user_
 * and calls the update that fits the key, whose reply either reaches updateSuccess() or shows a
 * message.
 */
#include "user/YQUserTextViewController.h"

#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Text.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Unicode.h"
#include "service/YQUserApi.h"

namespace {
// What one key sets. The key is compared as text in setKey(), and maxLength counts UTF-16 units,
// not characters.
struct KeyConfiguration {
  const char* key;
  std::size_t maxLength;
  const char* placeholder;
  double textHeight;
};

constexpr KeyConfiguration kConfigurations[] = {
    {YQUserTextViewController::kUserName, 20, "用户名...", 50},
    {YQUserTextViewController::kSignature, 40, "最多输入40个字符...", 120},
};
}  // namespace

YQUserTextViewController::YQUserTextViewController() = default;
YQUserTextViewController::~YQUserTextViewController() = default;

// Made on the first call, which needs shared_from_this(), so the screen must already be owned by a
// shared_ptr. The block holds the screen weakly because the screen owns the item.
const std::shared_ptr<platform::BarButtonItem>& YQUserTextViewController::doneItem() {
  if (!doneItem_) {
    std::weak_ptr<YQUserTextViewController> weak =
        std::static_pointer_cast<YQUserTextViewController>(shared_from_this());
    doneItem_ = platform::BarButtonItem::withTitle("完成", platform::BarButtonItemStyle::Done,
                                                   [weak](platform::BarButtonItem&) {
                                                     if (auto screen = weak.lock())
                                                       screen->doneAction();
                                                   });
  }
  return doneItem_;
}

// Made on first use and then kept, so viewDidLoad(), setKey() and setOriginalValue() all work on
// the same input.
const std::shared_ptr<YQTextView>& YQUserTextViewController::textView() {
  if (!textView_) {
    textView_ = std::make_shared<YQTextView>();
    textView_->layer().setCornerRadius(0);
    textView_->setReturnKeyType(platform::ReturnKeyType::Done);
    textView_->setScrollEnabled(false);
  }
  return textView_;
}

void YQUserTextViewController::viewDidLoad() {
  user_ = YQGlobalConfig::user();
  // An empty model takes the place of an absent user, so doneAction() can write to user_ without a
  // check.
  if (!user_) user_ = std::make_shared<YQUserModel>();
  api_ = std::make_shared<YQUserApi>();
  navigationItem()->setRightBarButtonItem(doneItem());

  auto root = view();
  scrollView_ = std::make_shared<platform::ScrollView>();
  scrollView_->setBackgroundColor(yq_backgroundColor());
  root->addSubview(scrollView_);
  scrollView_->makeConstraints(
      [&](platform::ConstraintMaker& make) { make.edges().equalTo(root); });
  auto input = textView();
  input->setDelegate(std::static_pointer_cast<YQUserTextViewController>(shared_from_this()));
  scrollView_->addSubview(input);
  input->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(scrollView_->topAnchor()).offset(10);
    make.left().right().equalTo(root);
    // When setKey() is what loads the view, textHeight_ is still 0 here; setKey() then updates
    // this same constraint.
    make.height().equalTo(textHeight_);
  });
}

void YQUserTextViewController::setKey(const std::string& key) {
  key_ = key;
  // Asking for the view runs viewDidLoad() if it has not run yet. The height constraint has to
  // exist before updateConstraints() below can change it.
  view();
  // A key that matches no row leaves the limit, placeholder and height as they were.
  for (const auto& configuration : kConfigurations) {
    if (key == configuration.key) {
      maxLength_ = configuration.maxLength;
      placeholder_ = configuration.placeholder;
      textHeight_ = configuration.textHeight;
    }
  }
  setTitle(key);
  textView()->setPlaceholder(placeholder_);
  textView()->updateConstraints(
      [&](platform::ConstraintMaker& make) { make.height().equalTo(textHeight_); });
  view()->layoutIfNeeded();
}

void YQUserTextViewController::setOriginalValue(const std::optional<std::string>& value) {
  textView()->setText(value.value_or(""));
  // An absent or empty value keeps the placeholder that setKey() put in.
  if (value && !value->empty()) textView()->setPlaceholder(std::nullopt);
}

// ---- Typing

void YQUserTextViewController::textViewDidChange(platform::TextView& input) {
  if (input.text().empty()) {
    textView()->setPlaceholder(placeholder_);
  } else {
    textView()->setPlaceholder(std::nullopt);
  }
  // The cut keeps whole characters: a pair of UTF-16 units is never split.
  if (platform::Text::utf16Length(input.text()) > maxLength_) {
    // With a limit of 20, 19 letters and an emoji of two units make 21, and the cut leaves the 19
    // letters.
    input.setText(platform::Unicode::utf16Prefix(input.text(), maxLength_));
  }
}

bool YQUserTextViewController::textViewShouldChangeText(platform::TextView& input,
                                                        platform::TextRange,
                                                        const std::string& replacement) {
  // The return key arrives as a replacement of exactly one newline. It closes the keyboard, and
  // the false keeps the newline out of the text.
  if (replacement == "\n") {
    input.resignFirstResponder();
    return false;
  }
  return true;
}

// ---- Saving

void YQUserTextViewController::doneAction() {
  const std::string text = textView()->text();
  if (text.empty()) {
    YQTool::showMessage("不能为空！");
    return;
  }
  // Stops a second tap from starting another save while one is running. Both reply handlers turn
  // the button on again, after success and failure alike.
  doneItem()->setEnabled(false);
  if (key_ == kUserName) {
    user_->user_name = text;
    updateUserName();
  } else if (key_ == kSignature) {
    user_->signature = text;
    updateSignature();
  } else {
    // No request was sent for this key, so no reply will come to turn the button on again.
    doneItem()->setEnabled(true);
  }
}

void YQUserTextViewController::updateUserName() {
  std::weak_ptr<YQUserTextViewController> weak =
      std::static_pointer_cast<YQUserTextViewController>(shared_from_this());
  api_->updateUserName(user_->user_name,
                       [weak](std::shared_ptr<YQUserModel> reply, YQUserApi::Text message) {
                         auto screen = weak.lock();
                         if (!screen) return;
                         // A reply counts as saved when it holds a user with an id. Otherwise the
                         // message that came with it is shown, or the fixed text if there is none.
                         if (reply && reply->user_id) {
                           screen->updateSuccess(reply);
                         } else {
                           YQTool::showMessage(message.value_or("修改失败"));
                         }
                         screen->doneItem()->setEnabled(true);
                       });
}

void YQUserTextViewController::updateSignature() {
  std::weak_ptr<YQUserTextViewController> weak =
      std::static_pointer_cast<YQUserTextViewController>(shared_from_this());
  // Works as updateUserName() does, but this callback brings no message, so the failure text is
  // fixed.
  api_->updateSignature(user_->signature, [weak](std::shared_ptr<YQUserModel> reply) {
    auto screen = weak.lock();
    if (!screen) return;
    if (reply && reply->user_id) {
      screen->updateSuccess(reply);
    } else {
      YQTool::showMessage("保存失败");
    }
    screen->doneItem()->setEnabled(true);
  });
}

void YQUserTextViewController::updateSuccess(const std::shared_ptr<YQUserModel>& reply) {
  YQTool::showMessage("信息修改成功");
  // The user is stored before the notification is posted, so an observer that reads the global
  // user finds the new one. The delegate is told before the pop, while the screen is still in
  // place.
  YQGlobalConfig::saveUser(reply);
  user_ = reply;
  platform::NotificationCenter::defaultCenter().post(kUserInfoChangeNotification);
  if (auto listener = delegate()) {
    listener->didUserTextViewControllerEndEditingWithKey(key_, textView()->text());
  }
  if (auto nav = navigationController()) nav->popViewController(true);
}
