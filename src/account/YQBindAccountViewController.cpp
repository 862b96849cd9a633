/*
 * Runs a form with a user name row, a password row and a button that binds an outside account.
 * Typing in a cell writes to the userName or password observable, whose observers call
 * enableLoginButton to switch the button on or off. A tap goes to bindAction, which checks the
 * password and lets bindHadLiRanaAccount hand everything to the binder. The observables hold the
 * form's state and cells are refilled from them. snsAccount has to be set from outside before the
 * tap.
 */
#include "account/YQBindAccountViewController.h"

#include "account/YQLoginTextFieldCell.h"
#include "account/YQLoginViewController.h"
#include "account/YQSnsBinder.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextField.h"

namespace {
// Shared by bindButton and enableLoginButton so that the button looks the same before any typing
// and after a field is emptied.
const platform::Color kDisabledColor = platform::Color::rgb(238, 145, 145);
}

YQBindAccountViewController::YQBindAccountViewController() = default;
YQBindAccountViewController::~YQBindAccountViewController() = default;

// shared_from_this needs a shared_ptr that already owns the screen, so neither this nor
// bindButton, which calls it, may be used in the constructor.
std::weak_ptr<YQBindAccountViewController> YQBindAccountViewController::weakSelf() {
  return std::static_pointer_cast<YQBindAccountViewController>(shared_from_this());
}

// The same user name and password rows as the sign-in screen.
std::vector<YQBindAccountViewController::RowDescription> YQBindAccountViewController::keysArray()
    const {
  return YQLoginViewController::credentialRows();
}

const std::shared_ptr<platform::TableView>& YQBindAccountViewController::tableView() {
  if (!tableView_) {
    tableView_ = std::make_shared<platform::TableView>(platform::TableViewStyle::Plain);
  }
  return tableView_;
}

const std::shared_ptr<platform::View>& YQBindAccountViewController::tableFooterView() {
  if (!tableFooterView_) {
    // The button starts 50 down and is 50 high, so it ends at 100 and leaves 20 of the 120 free
    // below it.
    tableFooterView_ = std::make_shared<platform::View>(
        platform::Rect{0, 0, platform::Display::main().size().width, 120});
    tableFooterView_->setBackgroundColor(platform::Color::clear());
    auto footer = tableFooterView_;
    auto bind = bindButton();
    footer->addSubview(bind);
    bind->makeConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(footer->topAnchor()).offset(50);
      make.left().equalTo(footer->leftAnchor()).offset(15);
      make.right().equalTo(footer->rightAnchor()).offset(-15);
      make.height().equalTo(50);
    });
  }
  return tableFooterView_;
}

const std::shared_ptr<platform::Button>& YQBindAccountViewController::bindButton() {
  if (!bindButton_) {
    bindButton_ = platform::Button::make(platform::ButtonType::System);
    bindButton_->setTitle("绑定");
    bindButton_->setTitleColor(platform::Color::white());
    bindButton_->titleLabel()->setFont(platform::Font::system(19));
    bindButton_->layer().setCornerRadius(4);
    bindButton_->setClipsToBounds(true);
    // Starts disabled because both fields start without text; enableLoginButton changes the state
    // and the colour together from then on.
    bindButton_->setEnabled(false);
    bindButton_->setBackgroundColor(kDisabledColor);
    bindButton_->addTarget(weakSelf().lock(), &YQBindAccountViewController::bindAction,
                           platform::ControlEventTouchUpInside);
  }
  return bindButton_;
}

void YQBindAccountViewController::viewDidLoad() {
  setTitle("绑定已有帐号");
  auto self = weakSelf().lock();
  auto table = tableView();
  // Registered before the table gets its data source, because cellForRowAtIndexPath dequeues by
  // this identifier.
  table->registerCellClass<YQLoginTextFieldCell>(YQLoginTextFieldCell::reuseIdentifier());
  table->setBackgroundColor(yq_backgroundColor());
  table->setTableFooterView(tableFooterView());
  table->setDataSource(self);
  table->setDelegate(self);
  view()->addSubview(table);
  table->makeConstraints([&](platform::ConstraintMaker& make) { make.edges().equalTo(0); });
  // The view holds the recognizer and the screen holds the view, so a strong pointer in the
  // handler would form a cycle and keep the screen alive.
  std::weak_ptr<YQBindAccountViewController> weak = self;
  view()->addGestureRecognizer(
      std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
        if (auto screen = weak.lock()) screen->touchEndEditing();
      }));
  addObserver();
}

// Begins the page record that viewWillDisappear ends; both must use the same page name to match.
void YQBindAccountViewController::viewWillAppear(bool) {
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQBindAccountViewController::viewWillDisappear(bool) {
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

void YQBindAccountViewController::addObserver() {
  std::weak_ptr<YQBindAccountViewController> weak = weakSelf();
  auto owner = weak.lock();
  // The old and new values are ignored: enableLoginButton reads both fields afresh, so one handler
  // serves either of them.
  auto enable = [weak](const Text&, const Text&) {
    if (auto screen = weak.lock()) screen->enableLoginButton();
  };
  userName.observe(owner, enable);
  password.observe(owner, enable);
}

void YQBindAccountViewController::touchEndEditing() { view()->endEditing(true); }

int YQBindAccountViewController::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(keysArray().size());
}

platform::TableViewCellPtr YQBindAccountViewController::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& path) {
  auto cell = std::dynamic_pointer_cast<YQLoginTextFieldCell>(
      table.dequeueReusableCell(YQLoginTextFieldCell::reuseIdentifier(), path));
  const auto rows = keysArray();
  // A failed cast returns null here, and a row past the end returns the cell without filling it
  // in.
  if (!cell || path.row() >= static_cast<int>(rows.size())) return cell;
  // A copy, because operator[] on a map needs a non-const object. A missing entry would read as an
  // empty string.
  auto row = rows[path.row()];
  // Any key other than "userName" is treated as the password: its text is hidden and its edits go
  // to password.
  const bool isUserName = row["key"] == "userName";
  cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  cell->setImage(platform::Image::named(row["image"]));
  cell->setHighlightedImage(platform::Image::named(row["highlighted"]));
  auto field = cell->textField();
  field->setPlaceholder(row["placeholder"]);
  field->setSecureTextEntry(!isUserName);
  // Puts back what was typed so far when the table asks for the cell again; an unset value shows
  // as empty.
  field->setText((isUserName ? userName.get() : password.get()).value_or(""));
  std::weak_ptr<YQBindAccountViewController> weak = weakSelf();
  // The cell outlives this call and keeps the handler, so it captures the weak pointer and a copy
  // of the flag, not references to locals.
  cell->setDidEditingChange([weak, isUserName](const std::string& text) {
    auto screen = weak.lock();
    if (!screen) return;
    if (isUserName) {
      screen->userName = text;
    } else {
      screen->password = text;
    }
  });
  return cell;
}

// Asks only that both fields are filled. A three-letter password therefore enables the button, and
// its format is judged later, in bindAction.
void YQBindAccountViewController::enableLoginButton() {
  auto button = bindButton();
  const bool filled =
      !YQTool::isEmptyString(userName.get()) && !YQTool::isEmptyString(password.get());
  button->setEnabled(filled);
  button->setBackgroundColor(filled ? yq_themeColor() : kDisabledColor);
}

void YQBindAccountViewController::bindAction(platform::Control&) {
  view()->endEditing(true);
  // An unset password is checked as an empty string. On refusal nothing is sent and the typed text
  // stays for another try.
  if (!YQTool::validPassword(password.get().value_or(""))) {
    YQTool::showMessage("密码为6-30位的数字、字母或下划线");
    return;
  }
  bindHadLiRanaAccount();
}

void YQBindAccountViewController::bindHadLiRanaAccount() {
  // Kept as a member so that the binder outlives this call; later taps use the same one.
  if (!binder_) binder_ = std::make_unique<YQSnsBinder>();
  YQSnsBinder::Request request;
  request.bindType = "bindonly";
  request.accountType = "user_name";
  request.account = userName.get();
  request.password = password.get();
  request.failureText = "绑定失败！";
  // No handler is passed, so this screen does not deal with the outcome itself. snsAccount goes
  // along as it is, even when empty.
  binder_->bind(snsAccount, request);
}
