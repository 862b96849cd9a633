/*
 * Shows a grouped table with two secure fields and a footer button, and sends the old and new
 * password to the user API. Typing in a cell writes to one of two observables, whose observers run
 * enableButton to switch the footer button. A tap goes through doneAction to changePassword, which
 * checks the input locally before the request; the reply ends in finishChange, which shows a
 * message and on success leaves the screen. Callbacks that can outlast the screen hold it weakly
 * and do nothing once it is gone.
 */
#include "account/YQChangePasswodViewController.h"

#include "account/YQTextFieldCell.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/MainQueue.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "service/YQUserApi.h"

using nlohmann::json;

namespace {
// Used both when the button is made and when enableButton turns it off again, so the two disabled
// looks match.
const platform::Color kConfirmDisabledColor = platform::Color::rgb(238, 145, 145);

// Gives nullopt when the reply is not an object, has no "message", or holds one that is not a
// string. Checking in this order keeps at() and get() from throwing on an unexpected reply.
std::optional<std::string> messageOf(const json& reply) {
  if (!reply.is_object() || !reply.contains("message") || !reply.at("message").is_string()) {
    return std::nullopt;
  }
  return reply.at("message").get<std::string>();
}
}  // namespace

YQChangePasswodViewController::YQChangePasswodViewController() = default;
YQChangePasswodViewController::~YQChangePasswodViewController() = default;

// Relies on shared_from_this, so the screen must already be owned by a shared_ptr; calling this
// from the constructor would throw.
std::weak_ptr<YQChangePasswodViewController> YQChangePasswodViewController::weakSelf() {
  return std::static_pointer_cast<YQChangePasswodViewController>(shared_from_this());
}

std::vector<std::vector<YQChangePasswodViewController::RowDescription>>
YQChangePasswodViewController::keysArray() const {
  return {{{{"title", kOldTitle}, {"placeholder", kOldTitle}}},
          {{{"title", kNewTitle}, {"placeholder", kNewTitle}}}};
}

const std::shared_ptr<platform::TableView>& YQChangePasswodViewController::tableView() {
  if (!tableView_) {
    tableView_ = std::make_shared<platform::TableView>(platform::TableViewStyle::Grouped);
  }
  return tableView_;
}

// Made on first use, and disabled from the start because both fields begin without text. The
// target comes from weakSelf, so the first call must wait until the screen has a shared owner.
const std::shared_ptr<platform::Button>& YQChangePasswodViewController::doneButton() {
  if (!doneButton_) {
    doneButton_ = platform::Button::make(platform::ButtonType::Custom);
    doneButton_->layer().setCornerRadius(4);
    doneButton_->setTitle("确认修改");
    doneButton_->setTitleColor(platform::Color::white());
    doneButton_->titleLabel()->setFont(platform::Font::system(17));
    doneButton_->setEnabled(false);
    doneButton_->setBackgroundColor(kConfirmDisabledColor);
    doneButton_->addTarget(weakSelf().lock(), &YQChangePasswodViewController::doneAction,
                           platform::ControlEventTouchUpInside);
  }
  return doneButton_;
}

const std::shared_ptr<platform::View>& YQChangePasswodViewController::tableFooterView() {
  if (!tableFooterView_) {
    // The height leaves room for the button, which starts at 60 and is 50 high: it ends at 110,
    // inside the 120 of the footer.
    tableFooterView_ = std::make_shared<platform::View>(
        platform::Rect{0, 0, platform::Display::main().size().width, 120});
    auto footer = tableFooterView_;
    auto icon =
        std::make_shared<platform::ImageView>(platform::Image::named("login-password-reminder"));
    auto reminder = std::make_shared<platform::Label>(kPasswordMessage);
    reminder->setFont(platform::Font::system(12));
    reminder->setTextColor(yq_titleColor());
    auto done = doneButton();
    footer->addSubview(icon);
    footer->addSubview(reminder);
    footer->addSubview(done);
    icon->makeConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(footer->topAnchor()).offset(13);
      make.left().equalTo(footer->leftAnchor()).offset(12);
    });
    reminder->makeConstraints([&](platform::ConstraintMaker& make) {
      make.left().equalTo(icon->rightAnchor()).offset(4);
      make.centerY().equalTo(icon->centerYAnchor());
    });
    done->makeConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(footer->topAnchor()).offset(60);
      make.left().equalTo(footer->leftAnchor()).offset(10);
      make.right().equalTo(footer->rightAnchor()).offset(-10);
      make.height().equalTo(50);
    });
  }
  return tableFooterView_;
}

void YQChangePasswodViewController::viewDidLoad() {
  setTitle("修改密码");
  auto self = weakSelf().lock();
  auto table = tableView();
  table->setBackgroundColor(yq_backgroundColor());
  table->registerCellClass<YQTextFieldCell>(YQTextFieldCell::reuseIdentifier());
  table->setTableFooterView(tableFooterView());
  table->setDataSource(self);
  table->setDelegate(self);
  view()->addSubview(table);
  table->makeConstraints([&](platform::ConstraintMaker& make) { make.edges().equalTo(0); });

  // One closure serves both observables. It ignores the values passed in and lets enableButton
  // read both fields afresh, since the button depends on the pair.
  std::weak_ptr<YQChangePasswodViewController> weak = self;
  auto enable = [weak](const Text&, const Text&) {
    if (auto screen = weak.lock()) screen->enableButton();
  };
  oldPassword.observe(self, enable);
  password.observe(self, enable);
}

void YQChangePasswodViewController::viewWillAppear(bool) {
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQChangePasswodViewController::viewWillDisappear(bool) {
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

int YQChangePasswodViewController::numberOfSectionsInTableView(platform::TableView&) {
  return static_cast<int>(keysArray().size());
}

int YQChangePasswodViewController::numberOfRowsInSection(platform::TableView&, int section) {
  const auto sections = keysArray();
  // A section outside the list has no rows, which also keeps the index below in range.
  if (section < 0 || section >= static_cast<int>(sections.size())) return 0;
  return static_cast<int>(sections[section].size());
}

platform::TableViewCellPtr YQChangePasswodViewController::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& path) {
  auto cell = std::dynamic_pointer_cast<YQTextFieldCell>(
      table.dequeueReusableCell(YQTextFieldCell::reuseIdentifier(), path));
  const auto sections = keysArray();
  // A missing cell is returned as it is, and a path past the end of the list gives back the cell
  // without setting it up.
  if (!cell || path.section >= static_cast<int>(sections.size()) ||
      path.row() >= static_cast<int>(sections[path.section].size())) {
    return cell;
  }
  // A copy, because operator[] on a map needs a non-const object.
  auto row = sections[path.section][path.row()];
  // The title decides which observable the cell feeds, so the two titles must stay different. The
  // flag is captured by value and remains right after this method returns.
  const bool isOld = row["title"] == kOldTitle;
  cell->setLeftTitle(row["title"]);
  cell->textField()->setPlaceholder(row["placeholder"]);
  cell->textField()->setSecureTextEntry(true);
  // Matches the upper limit of 30 named in kPasswordMessage.
  cell->setTextLength(30);
  std::weak_ptr<YQChangePasswodViewController> weak = weakSelf();
  cell->setDidEditingChanged([weak, isOld](const std::string& text) {
    auto screen = weak.lock();
    if (!screen) return;
    if (isOld) {
      screen->oldPassword = text;
    } else {
      screen->password = text;
    }
  });
  return cell;
}

void YQChangePasswodViewController::didSelectRowAtIndexPath(platform::TableView& table,
                                                            const platform::IndexPath& path) {
  table.deselectRowAtIndexPath(path, true);
}

// Looks only at whether both fields hold text. A new password in a wrong format still enables the
// button and is turned down by changePassword after the tap.
void YQChangePasswodViewController::enableButton() {
  const bool filled =
      !YQTool::isEmptyString(oldPassword.get()) && !YQTool::isEmptyString(password.get());
  auto button = doneButton();
  button->setEnabled(filled);
  button->setBackgroundColor(filled ? yq_themeColor() : kConfirmDisabledColor);
}

void YQChangePasswodViewController::doneAction(platform::Control&) {
  // Ends editing first, so the keyboard is gone before a message or the request follows.
  view()->endEditing(true);
  changePassword();
}

// Checks run in order and stop at the first failure, so the user sees one message at a time: old
// password empty, new password empty, then new password in a wrong format. Only the new one is
// checked for format. No request is sent unless all three pass.
void YQChangePasswodViewController::changePassword() {
  if (YQTool::isEmptyString(oldPassword.get())) {
    YQTool::showMessage("请输入旧密码");
    return;
  }
  if (YQTool::isEmptyString(password.get())) {
    YQTool::showMessage("请输入新密码");
    return;
  }
  // The dereference depends on the emptiness check above having already returned for an unset
  // password.
  if (!YQTool::validPassword(*password.get())) {
    YQTool::showMessage(kPasswordMessage);
    return;
  }
  // Made with the first request and kept in the screen for later attempts.
  if (!api_) api_ = std::make_unique<YQUserApi>();
  std::weak_ptr<YQChangePasswodViewController> weak = weakSelf();
  // The new password is the first argument and the old one the second; both have the same type, so
  // swapping them would still compile.
  api_->updatePassword(password.get(), oldPassword.get(), [weak](const json& reply) {
    if (auto screen = weak.lock()) screen->finishChange(reply);
  });
}

// Chooses the message from the reply's text. An absent message equals neither literal, so a
// malformed or empty reply ends in the general failure branch. Only success leaves the screen;
// after a failure the fields keep their text for another try.
void YQChangePasswodViewController::finishChange(const json& reply) {
  const auto message = messageOf(reply);
  if (message == "success") {
    YQTool::showMessage("密码修改成功");
    std::weak_ptr<YQChangePasswodViewController> weak = weakSelf();
    // Waits one second before going back, which leaves the success message on view over this
    // screen. If the screen has gone or has no navigation controller by then, nothing is popped.
    platform::MainQueue::shared().after(1, [weak] {
      auto screen = weak.lock();
      if (!screen) return;
      if (auto nav = screen->navigationController()) nav->popViewController(true);
    });
  } else if (message == "密码错误") {
    YQTool::showMessage("旧密码错误");
  } else {
    // Any other refusal, or no answer: say so rather than nothing.
    YQTool::showMessage("密码修改失败");
  }
}
