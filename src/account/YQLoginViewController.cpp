/*
 * Runs the password sign-in screen: a two-row table whose cells write into the observables
 * userName and password. A change to either one re-evaluates the sign-in button, and a change of
 * user name also asks the service about the number if it is a valid mobile number. Tapping the
 * button goes from loginAction through login to the view model, and the reply comes back to
 * finishLogin, which hands over to YQSignInSuccess, offers activation or shows an error. Views are
 * made on first use, and callbacks hold the screen weakly, so a late reply to a closed screen does
 * nothing.
 */
#include "account/YQLoginViewController.h"

#include <map>

#include "account/YQActiveMobileViewController.h"
#include "account/YQForgetPasswordViewController.h"
#include "account/YQLoginTextFieldCell.h"
#include "account/YQLoginViewModel.h"
#include "account/YQSignInSuccess.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/Log.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

using nlohmann::json;

namespace {
// Used both when the button is made and when enableLoginButton disables it, so the two states look
// the same.
const platform::Color kLoginDisabledColor = platform::Color::rgb(238, 145, 145);

// A missing code equals none of the literals, so it gets the general failure text, as does any
// code not listed.
std::string messageForCode(const std::optional<std::string>& code) {
  if (code == "AccountNotExist") return "用户名不存在";
  if (code == "InvalidPassword") return "用户密码错误";
  return "登录失败";
}

// The type is checked before get, which would throw on a mismatch. A null reply, a reply without
// "code" and one like {"code": 5} all give nullopt.
std::optional<std::string> codeOf(const json& reply) {
  if (!reply.is_object() || !reply.contains("code") || !reply.at("code").is_string()) {
    return std::nullopt;
  }
  return reply.at("code").get<std::string>();
}
}  // namespace

YQLoginViewController::YQLoginViewController() = default;
// Defined here because the header only forward-declares YQLoginViewModel, and destroying the
// unique_ptr needs the complete type.
YQLoginViewController::~YQLoginViewController() = default;

// shared_from_this needs an owning shared_ptr, so neither this nor the buttons that use it may be
// called from the constructor.
std::weak_ptr<YQLoginViewController> YQLoginViewController::weakSelf() {
  return std::static_pointer_cast<YQLoginViewController>(shared_from_this());
}

// ---- Parts, made on first use

std::vector<YQLoginViewController::RowDescription> YQLoginViewController::keysArray() const {
  return credentialRows();
}

// The "key" value drives cellForRowAtIndexPath: "userName" selects the user name, and any other
// value is treated as the password and typed hidden.
std::vector<YQLoginViewController::RowDescription> YQLoginViewController::credentialRows() {
  return {
      {{"key", "userName"},
       {"image", "login-username"},
       {"highlighted", "login-username-highlighted"},
       {"placeholder", "星果用户名/手机号/邮箱"}},
      {{"key", "password"},
       {"image", "login-password"},
       {"highlighted", "login-password-highlighted"},
       {"placeholder", "密码"}},
  };
}

const std::shared_ptr<platform::TableView>& YQLoginViewController::tableView() {
  if (!tableView_) {
    tableView_ = std::make_shared<platform::TableView>(platform::TableViewStyle::Plain);
  }
  return tableView_;
}

const std::shared_ptr<platform::View>& YQLoginViewController::tableHeaderView() {
  if (!tableHeaderView_) {
    tableHeaderView_ = std::make_shared<platform::View>(
        platform::Rect{0, 0, platform::Display::main().size().width, 37});
    tableHeaderView_->setBackgroundColor(platform::Color::clear());
  }
  return tableHeaderView_;
}

// The footer is 180 points high. The sign-in button starts at 90 and is 50 high, so it ends at 140
// and leaves 40 points below it.
const std::shared_ptr<platform::View>& YQLoginViewController::tableFooterView() {
  if (!tableFooterView_) {
    tableFooterView_ = std::make_shared<platform::View>(
        platform::Rect{0, 0, platform::Display::main().size().width, 180});
    tableFooterView_->setBackgroundColor(platform::Color::clear());
    auto footer = tableFooterView_;
    auto forget = forgetButton();
    auto login = loginButton();
    // Both buttons must be in the footer before their constraints refer to its anchors.
    footer->addSubview(forget);
    footer->addSubview(login);
    forget->makeConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(footer->topAnchor()).offset(10);
      make.right().equalTo(footer->rightAnchor()).offset(-20);
    });
    login->makeConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(footer->topAnchor()).offset(90);
      make.left().equalTo(footer->leftAnchor()).offset(15);
      make.right().equalTo(footer->rightAnchor()).offset(-15);
      make.height().equalTo(50);
    });
  }
  return tableFooterView_;
}

const std::shared_ptr<platform::Button>& YQLoginViewController::forgetButton() {
  if (!forgetButton_) {
    forgetButton_ = platform::Button::make(platform::ButtonType::System);
    forgetButton_->setTitle("忘记密码？");
    forgetButton_->setTitleColor(yq_themeColor());
    forgetButton_->titleLabel()->setFont(platform::Font::system(15));
    forgetButton_->setBackgroundColor(platform::Color::clear());
    forgetButton_->addTarget(weakSelf().lock(), &YQLoginViewController::forgetAction,
                             platform::ControlEventTouchUpInside);
  }
  return forgetButton_;
}

const std::shared_ptr<platform::Button>& YQLoginViewController::loginButton() {
  if (!loginButton_) {
    loginButton_ = platform::Button::make(platform::ButtonType::System);
    loginButton_->setTitle("登录");
    loginButton_->setTitleColor(platform::Color::white());
    loginButton_->titleLabel()->setFont(platform::Font::system(19));
    loginButton_->layer().setCornerRadius(4);
    loginButton_->setClipsToBounds(true);
    // Starts disabled, and enableLoginButton turns it on once both texts are filled.
    loginButton_->setEnabled(false);
    loginButton_->setBackgroundColor(kLoginDisabledColor);
    loginButton_->addTarget(weakSelf().lock(), &YQLoginViewController::loginAction,
                            platform::ControlEventTouchUpInside);
  }
  return loginButton_;
}

YQLoginViewModel& YQLoginViewController::viewModel() {
  if (!viewModel_) viewModel_ = std::make_unique<YQLoginViewModel>();
  return *viewModel_;
}

// ---- Life cycle

void YQLoginViewController::viewDidLoad() {
  setTitle("登录");
  auto self = weakSelf().lock();
  auto table = tableView();
  // cellForRowAtIndexPath dequeues by this identifier and expects this class, so the registration
  // has to match it.
  table->registerCellClass<YQLoginTextFieldCell>(YQLoginTextFieldCell::reuseIdentifier());
  table->setBackgroundColor(yq_backgroundColor());
  table->setTableHeaderView(tableHeaderView());
  table->setTableFooterView(tableFooterView());
  table->setDataSource(self);
  table->setDelegate(self);
  view()->addSubview(table);
  table->makeConstraints([&](platform::ConstraintMaker& make) { make.edges().equalTo(0); });

  // The screen owns the view and the view keeps the recognizer, so a strong pointer in the handler
  // would keep the screen alive for good.
  std::weak_ptr<YQLoginViewController> weak = self;
  view()->addGestureRecognizer(
      std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
        if (auto screen = weak.lock()) screen->touchEndEditing();
      }));
  setupObserver();
}

void YQLoginViewController::viewWillAppear(bool) {
  // Only a name that was never set is filled in. A field the user has emptied holds "", not
  // nullopt, so coming back to the screen does not restore the old name. The assignment also
  // notifies the observer from setupObserver.
  if (!userName.get()) userName = localUserName();
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQLoginViewController::viewWillDisappear(bool) {
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

// Both observers refresh the button, since it depends on both texts. Only the user name can be a
// mobile number, so only its observer starts the service check.
void YQLoginViewController::setupObserver() {
  std::weak_ptr<YQLoginViewController> weak = weakSelf();
  auto owner = weak.lock();
  userName.observe(owner, [weak](const Text&, const Text&) {
    auto screen = weak.lock();
    if (!screen) return;
    screen->enableLoginButton();
    screen->validThirdAccount();
  });
  password.observe(owner, [weak](const Text&, const Text&) {
    if (auto screen = weak.lock()) screen->enableLoginButton();
  });
}

void YQLoginViewController::touchEndEditing() { view()->endEditing(true); }

// ---- Rows

int YQLoginViewController::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(keysArray().size());
}

// A cell of another class casts to null, and a row past the end returns the cell without content,
// so rows is never indexed out of range.
platform::TableViewCellPtr YQLoginViewController::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& path) {
  auto cell = std::dynamic_pointer_cast<YQLoginTextFieldCell>(
      table.dequeueReusableCell(YQLoginTextFieldCell::reuseIdentifier(), path));
  const auto rows = keysArray();
  if (!cell || path.row() >= static_cast<int>(rows.size())) return cell;
  // Copied because operator[] on a map is not const and rows is.
  auto row = rows[path.row()];
  const bool isUserName = row["key"] == "userName";
  cell->setImage(platform::Image::named(row["image"]));
  cell->setHighlightedImage(platform::Image::named(row["highlighted"]));
  auto field = cell->textField();
  field->setPlaceholder(row["placeholder"]);
  field->setSecureTextEntry(!isUserName);
  field->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
  cell->setTextLength(isUserName ? 31 : 30);
  // The text comes from the observables, so a row that is built again shows what was typed before.
  // An unset value becomes an empty string.
  field->setText((isUserName ? userName.get() : password.get()).value_or(""));
  std::weak_ptr<YQLoginViewController> weak = weakSelf();
  // The table belongs to the screen and keeps its cells, so the callback holds the screen weakly
  // to avoid a cycle.
  cell->setDidEditingChange([weak, isUserName](const std::string& text) {
    auto screen = weak.lock();
    if (!screen) return;
    if (isUserName) {
      // The assignment is what triggers the observers: typing in this row leads to
      // enableLoginButton and then validThirdAccount.
      screen->userName = text;
    } else {
      screen->password = text;
    }
  });
  return cell;
}

// ---- Rules

void YQLoginViewController::enableLoginButton() {
  auto button = loginButton();
  // The state and the colour below both come from this one value, so they cannot disagree. A name
  // without a password gives false and the pale colour.
  const bool filled =
      !YQTool::isEmptyString(userName.get()) && !YQTool::isEmptyString(password.get());
  button->setEnabled(filled);
  button->setBackgroundColor(filled ? yq_themeColor() : kLoginDisabledColor);
}

// Runs on each change of the user name, but a partly typed number stops at the validity test and
// sends no request. If the user edits the number while a request is running, the answer for the
// old number no longer matches the field and is dropped.
void YQLoginViewController::validThirdAccount() {
  const auto mobile = userName.get();
  if (!mobile || !YQTool::validMobile(*mobile)) return;
  std::weak_ptr<YQLoginViewController> weak = weakSelf();
  viewModel().validMobileSource(mobile, [weak, mobile](bool isSns) {
    auto screen = weak.lock();
    // Only the number still in the field counts.
    if (!screen || !isSns || screen->userName.get() != mobile) return;
    screen->showThirdAccountMessage();
  });
}

// Reached in two ways: the service reports the typed number as coming from an outside account, or
// a sign-in is answered with "EmptyPassword".
void YQLoginViewController::showThirdAccountMessage() {
  YQActiveMobileViewController::offerActivation(*this, userName.get());
}

// ---- Actions

void YQLoginViewController::loginAction(platform::Control& sender) {
  // Disabled before the request starts, so a second tap cannot send another one. finishLogin
  // enables it again.
  sender.setEnabled(false);
  view()->endEditing(true);
  login();
}

void YQLoginViewController::login() {
  // Without a key window no HUD is made, which is why finishLogin tests the pointer before using
  // it.
  if (auto window = platform::Application::shared().keyWindow()) {
    hud_ = platform::ProgressHUD::showAdded(window, true);
    // Takes the HUD out of the window once hidden; otherwise each attempt would leave one behind.
    hud_->setRemoveFromSuperViewOnHide(true);
    hud_->setOffset({0, -100});
    hud_->label()->setText("登录中...");
  }
  std::weak_ptr<YQLoginViewController> weak = weakSelf();
  // For an empty field the view model answers null at once, so finishLogin can run before this
  // call returns. The HUD therefore has to be set up first.
  viewModel().loginWithUserName(userName.get(), password.get(), [weak](const json& reply) {
    if (auto screen = weak.lock()) screen->finishLogin(reply);
  });
}

// Tries three outcomes in order: an accepted reply, an account without a password, and any other
// failure. A null reply has no code, so it ends in the last branch with "登录失败".
void YQLoginViewController::finishLogin(const json& reply) {
  auto hud = hud_;
  if (YQSignInSuccess::isAccepted(reply)) {
    if (hud) hud->hideAnimated(true);
    YQSignInSuccess::Context context;
    context.userName = userName.get();
    YQSignInSuccess::run(YQSignInSuccess::passwordSignIn(), reply, context);
  } else if (codeOf(reply) == "EmptyPassword") {
    if (hud) hud->hideAnimated(true);
    showThirdAccountMessage();
  } else if (hud) {
    // The progress HUD is turned into a text message and hidden after a delay of 1.0, which leaves
    // time to read it.
    hud->setMode(platform::ProgressHUDMode::Text);
    hud->label()->setText(messageForCode(codeOf(reply)));
    hud->hideAnimated(true, 1.0);
  }
  // Undoes the disabling in loginAction after every outcome, so the user can try again.
  loginButton()->setEnabled(true);
}

// Without a navigation controller the tap only ends editing.
void YQLoginViewController::forgetAction(platform::Control&) {
  view()->endEditing(true);
  if (auto nav = navigationController()) {
    nav->pushViewController(std::make_shared<YQForgetPasswordViewController>(), true);
  }
}

// Saving and reading both go through YQSignInSuccess, so this screen keeps no storage of its own
// for the name.
void YQLoginViewController::saveUserName(const Text& name) { YQSignInSuccess::saveUserName(name); }

YQLoginViewController::Text YQLoginViewController::localUserName() {
  return YQSignInSuccess::localUserName();
}
