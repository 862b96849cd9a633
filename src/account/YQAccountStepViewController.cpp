/*
 * Runs one step of an SMS-code flow: a table with a single input row, a header prompt and a footer
 * with the main button. Typed text goes from the cell into an observable value, whose observer
 * enables the button; a tap starts an SMS request or the flow's final call. The answer comes back
 * as a flag on this step's SMS model, and the flag's observer either refreshes the row or pushes a
 * new instance with the values entered so far. Views are built on first use, and the screen must
 * be owned by a shared_ptr, since the callbacks hold weak references to it.
 */
#include "account/YQAccountStepViewController.h"

#include <algorithm>

#include "account/YQActiveMobileViewController.h"
#include "account/YQAreaModel.h"
#include "account/YQCaptchaTextFieldCell.h"
#include "account/YQChangePhoneAreaViewController.h"
#include "account/YQLoginTextFieldCell.h"
#include "account/YQLoginViewModel.h"
#include "account/YQRegisterTextFieldCell.h"
#include "account/YQSMSViewModel.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQScreenMakers.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/Config.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Text.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"

using platform::Color;
using platform::Font;
using Row = YQAccountStepViewController::Row;

namespace {
const Color kDisabledColor = Color::rgb(238, 145, 145);

// These strings must match the "key" entries in keysArray. cellForRowAtIndexPath compares the two,
// and a key that is neither the mobile nor the captcha one is treated as a password row.
const char* keyOf(Row row) {
  switch (row) {
    case Row::Mobile:
      return "mobile";
    case Row::Captcha:
      return "captcha";
    case Row::Password:
      return "password";
  }
  return "";
}
}  // namespace

YQAccountStepViewController::YQAccountStepViewController(Settings settings)
    : settings_(std::move(settings)) {}

YQAccountStepViewController::~YQAccountStepViewController() = default;

// Relies on shared_from_this, so it cannot be used in the constructor. Callbacks stored in the
// screen's own views capture this weak pointer; a strong one would form a cycle and keep the
// screen alive.
std::weak_ptr<YQAccountStepViewController> YQAccountStepViewController::weakSelf() {
  return weakAs<YQAccountStepViewController>();
}

const YQAccountStepViewController::Step& YQAccountStepViewController::currentStep() const {
  const int last = static_cast<int>(settings_.steps.size()) - 1;
  // The index is clamped: with three steps, a progress of 5 reads step 2 and -1 reads step 0. The
  // step list must hold at least one entry, as there is no valid range to clamp to otherwise.
  return settings_.steps[std::clamp(progress, 0, last)];
}

bool YQAccountStepViewController::isLastStep() const {
  return progress >= static_cast<int>(settings_.steps.size()) - 1;
}

std::vector<YQAccountStepViewController::RowDescription> YQAccountStepViewController::keysArray()
    const {
  switch (currentStep().row) {
    case Row::Mobile:
      return {{{"key", "mobile"}, {"placeholder", "手机号"}}};
    case Row::Captcha:
      return {{{"key", "captcha"},
               {"image", "register-captcha"},
               {"highlighted", "register-captcha-highlighted"},
               {"placeholder", "短信验证码"}}};
    case Row::Password:
      return {{{"key", "password"},
               {"image", "login-password"},
               {"highlighted", "login-password-highlighted"},
               {"placeholder", "密码"}}};
  }
  return {};
}

// The host is chosen by the production switch at call time, but the agreement label stores the
// result when it is built, so a later switch does not alter a label already made.
std::string YQAccountStepViewController::agreementURL() {
  const auto host = platform::Config::shared().string(
      YQGlobalConfig::isProductionMode() ? "web.production" : "web.test");
  return host + "/syw/protocol";
}

// ---- Parts, made on first use

const std::shared_ptr<YQSMSViewModel>& YQAccountStepViewController::smsViewModel() {
  if (!smsViewModel_) smsViewModel_ = YQSMSViewModel::make();
  return smsViewModel_;
}

YQLoginViewModel& YQAccountStepViewController::loginViewModel() {
  if (!loginViewModel_) loginViewModel_ = std::make_unique<YQLoginViewModel>();
  return *loginViewModel_;
}

const std::shared_ptr<platform::TableView>& YQAccountStepViewController::tableView() {
  if (!tableView_) {
    tableView_ = std::make_shared<platform::TableView>(platform::TableViewStyle::Plain);
  }
  return tableView_;
}

const std::shared_ptr<platform::Label>& YQAccountStepViewController::reminderLabel() {
  if (!reminderLabel_) {
    reminderLabel_ = std::make_shared<platform::Label>();
    reminderLabel_->setFont(Font::system(16));
    reminderLabel_->setTextColor(Color::rgb(26, 26, 26));
    reminderLabel_->setTextAlignment(platform::TextAlignment::Center);
  }
  return reminderLabel_;
}

const std::shared_ptr<platform::View>& YQAccountStepViewController::tableHeaderView() {
  if (!tableHeaderView_) {
    tableHeaderView_ = std::make_shared<platform::View>(
        platform::Rect{0, 0, platform::Display::main().size().width, kHeaderHeight});
    tableHeaderView_->setBackgroundColor(Color::clear());
    auto header = tableHeaderView_;
    auto label = reminderLabel();
    header->addSubview(label);
    label->makeConstraints([&](platform::ConstraintMaker& make) {
      make.left().equalTo(header->leftAnchor()).offset(20);
      make.right().equalTo(header->rightAnchor()).offset(-20);
      make.centerY().equalTo(header->centerYAnchor()).offset(10);
    });
  }
  return tableHeaderView_;
}

const std::shared_ptr<platform::Button>& YQAccountStepViewController::button() {
  if (!button_) {
    button_ = platform::Button::make(platform::ButtonType::System);
    button_->titleLabel()->setFont(Font::system(19));
    button_->layer().setCornerRadius(4);
    button_->setClipsToBounds(true);
    // The button starts disabled with the matching colour, because no text has been entered yet.
    // From then on enableButton changes both together.
    button_->setEnabled(false);
    button_->setBackgroundColor(kDisabledColor);
    std::weak_ptr<YQAccountStepViewController> weak = weakSelf();
    button_->addTarget(
        [weak](platform::Control& sender) {
          if (auto screen = weak.lock()) screen->buttonAction(sender);
        },
        platform::ControlEventTouchUpInside);
  }
  return button_;
}

const std::shared_ptr<platform::LinkLabel>& YQAccountStepViewController::copyrightLabel() {
  if (!copyrightLabel_) {
    copyrightLabel_ = std::make_shared<platform::LinkLabel>();
    copyrightLabel_->setTextAlignment(platform::TextAlignment::Center);
    copyrightLabel_->setNumberOfLines(0);
    copyrightLabel_->setLineBreakMode(platform::LineBreakMode::CharWrap);
    const std::string linkText = std::string("《") + kAgreementTitle + "》";
    platform::TextAttributes plain;
    plain.font = Font::system(12);
    plain.foregroundColor = Color::rgb(51, 51, 51);
    // The line consists of two runs: plain text with the "%@" replaced by the configured button
    // name, then the title in book-title marks. Only the second carries a link attribute, so only
    // the title responds to taps.
    platform::AttributedString text(
        platform::Text::format("点击“%@”按钮，即表示你同意", {settings_.agreementButton}), plain);
    platform::TextAttributes link;
    link.font = Font::system(11);
    link.foregroundColor = Color::rgb(65, 159, 225);
    link.link = agreementURL();
    text.append(linkText, link);
    copyrightLabel_->setLinkedText(text);
    std::weak_ptr<YQAccountStepViewController> weak = weakSelf();
    copyrightLabel_->setDidSelectLink([weak](platform::LinkLabel&, const std::string& url) {
      if (auto screen = weak.lock()) screen->openAgreement(url);
    });
  }
  return copyrightLabel_;
}

const std::shared_ptr<platform::View>& YQAccountStepViewController::tableFooterView() {
  if (!tableFooterView_) {
    tableFooterView_ = std::make_shared<platform::View>(
        platform::Rect{0, 0, platform::Display::main().size().width, settings_.footerHeight});
    tableFooterView_->setBackgroundColor(Color::clear());
    auto footer = tableFooterView_;
    auto main = button();
    footer->addSubview(main);
    main->makeConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(footer->topAnchor()).offset(30);
      make.left().equalTo(footer->leftAnchor()).offset(10);
      make.right().equalTo(footer->rightAnchor()).offset(-10);
      make.height().equalTo(50);
    });
    if (!settings_.agreementButton.empty()) {
      auto agreement = copyrightLabel();
      footer->addSubview(agreement);
      agreement->makeConstraints([&](platform::ConstraintMaker& make) {
        make.top().equalTo(main->bottomAnchor()).offset(16);
        make.left().equalTo(footer->leftAnchor()).offset(10);
        make.right().equalTo(footer->rightAnchor()).offset(-10);
      });
    }
    // The hook runs last, so an override finds the button and any agreement line already in place.
    // tableFooterView_ is assigned by then too, so calling tableFooterView() from the hook returns
    // this footer instead of building another.
    decorateFooter(footer);
  }
  return tableFooterView_;
}

std::shared_ptr<platform::View> YQAccountStepViewController::keyboardBar() {
  auto bar = std::make_shared<platform::Toolbar>(
      platform::Rect{0, 0, platform::Display::main().size().width, platform::Toolbar::kHeight});
  std::weak_ptr<YQAccountStepViewController> weak = weakSelf();
  // The flexible space takes up the free width and pushes the done button to the trailing end.
  bar->setItems(
      {platform::BarButtonItem::withSystemItem(platform::BarButtonSystemItem::FlexibleSpace),
       platform::BarButtonItem::withTitle("完成", platform::BarButtonItemStyle::Done,
                                          [weak](platform::BarButtonItem&) {
                                            if (auto screen = weak.lock()) screen->editDone();
                                          })});
  return bar;
}

// ---- Life cycle

void YQAccountStepViewController::viewDidLoad() { initSetup(); }

// The order matters: the footer creates the button and perhaps the agreement label, which
// updateViews then fills in or hides, and the cell classes must be registered before the data
// source can dequeue them.
void YQAccountStepViewController::initSetup() {
  auto self = weakSelf().lock();
  auto table = tableView();
  table->setBackgroundColor(yq_backgroundColor());
  table->setTableHeaderView(tableHeaderView());
  table->setTableFooterView(tableFooterView());
  table->registerCellClass<YQLoginTextFieldCell>(YQLoginTextFieldCell::reuseIdentifier());
  table->registerCellClass<YQCaptchaTextFieldCell>(YQCaptchaTextFieldCell::reuseIdentifier());
  table->registerCellClass<YQRegisterTextFieldCell>(YQRegisterTextFieldCell::reuseIdentifier());
  table->setDataSource(self);
  table->setDelegate(self);
  view()->addSubview(table);
  table->makeConstraints([&](platform::ConstraintMaker& make) { make.edges().equalTo(0); });

  // Only a step without an area gets the default. pushStep copies the chosen code into the next
  // step, so a selection made at the mobile step survives here.
  if (!areaCode) areaCode = "86";
  isNewCaptcha = false;
  std::weak_ptr<YQAccountStepViewController> weak = self;
  // Each step that has been set up listens for itself, so steps lower in the navigation stack take
  // over a newly selected area as well.
  platform::NotificationCenter::defaultCenter().addObserver(
      YQChangePhoneAreaViewController::kDidSelectCountryNotification,
      std::static_pointer_cast<const void>(self), [weak](const platform::Notification& note) {
        if (auto screen = weak.lock()) screen->receiveAreaResult(note);
      });
  addObserver();
  updateViews();
}

void YQAccountStepViewController::updateViews() {
  const auto& step = currentStep();
  setTitle(step.title);
  button()->setAttributedTitle(
      YQTool::attrString(step.buttonTitle, Color::white(), Font::system(19)));
  reminderLabel()->setText(step.prompt);
  if (copyrightLabel_) copyrightLabel_->setHidden(!step.showsAgreement);
}

void YQAccountStepViewController::observeText(platform::Observable<Text>& value, bool isMobile) {
  std::weak_ptr<YQAccountStepViewController> weak = weakSelf();
  value.observe(
      weak.lock(),
      [weak, isMobile](const Text& newValue, const Text&) {
        auto screen = weak.lock();
        if (!screen) return;
        // An edit in any observed field decides the button state by that field alone; the other
        // values are not consulted.
        screen->enableButton(!YQTool::isEmptyString(newValue));
        if (isMobile) screen->mobileDidChange();
      },
      settings_.reportsInitialValues);
}

void YQAccountStepViewController::addObserver() {
  bool hasRow[3] = {false, false, false};
  // Indexes by the enum value, so the array size must grow with Row. Rows are gathered from the
  // whole flow, not just the current step, so values carried over from earlier steps are observed
  // too.
  for (const auto& step : settings_.steps) hasRow[static_cast<int>(step.row)] = true;
  // Registration order counts when initial values are reported, as the last report sets the
  // button. At a password step a carried code "123456" first enables it, then the still empty
  // password disables it again.
  if (hasRow[static_cast<int>(Row::Mobile)]) observeText(mobile, true);
  if (hasRow[static_cast<int>(Row::Captcha)]) observeText(inputCaptcha, false);
  if (hasRow[static_cast<int>(Row::Password)]) observeText(password, false);

  std::weak_ptr<YQAccountStepViewController> weak = weakSelf();
  auto owner = weak.lock();
  // The same flag means different things by step. At the code step a code was requested again, so
  // the row is reloaded to restart its countdown; at the mobile step it was the first request, so
  // the flow moves on.
  smsViewModel()->isCaptchaSended.observe(owner, [weak](const bool& sent, const bool&) {
    auto screen = weak.lock();
    if (!screen || !sent) return;
    if (screen->currentStep().row == Row::Captcha) {
      screen->isNewCaptcha = true;
      // Undoes the disabling that buttonAction applies under this rule; the other rules do not
      // wait for an answer.
      if (screen->settings_.buttonRule == ButtonRule::UntilAnswer)
        screen->button()->setEnabled(true);
      screen->tableView()->reloadData();
    } else if (screen->currentStep().row == Row::Mobile) {
      screen->pushStep(screen->progress + 1, false);
    }
  });
  if (settings_.observesValidation) {
    // The checked code travels with the push, because the following step may need it for the final
    // call.
    smsViewModel()->isValidedCaptcha.observe(owner, [weak](const bool& passed, const bool&) {
      auto screen = weak.lock();
      if (screen && passed) screen->pushStep(screen->progress + 1, true);
    });
  }
}

void YQAccountStepViewController::viewWillAppear(bool) {
  platform::StatisticsClient::shared().beginLogPageView(settings_.pageName);
}

void YQAccountStepViewController::viewDidAppear(bool) {
  if (currentStep().row == Row::Captcha) {
    if (settings_.sendsCodeOnAppear) {
      captchaAction(*button());
    } else if (progress > 0 && settings_.steps[progress - 1].row == Row::Mobile) {
      isNewCaptcha = true;
      tableView()->reloadData();
    }
  }
  // Must come after the code request above, since captchaAction ends editing and would close the
  // keyboard again.
  focusLastRow(true);
}

void YQAccountStepViewController::viewWillDisappear(bool) {
  focusLastRow(false);
  platform::StatisticsClient::shared().endLogPageView(settings_.pageName);
}

void YQAccountStepViewController::focusLastRow(bool focus) {
  auto cells = tableView()->visibleCells();
  if (cells.empty()) return;
  std::shared_ptr<platform::TextField> field;
  // The captcha cell derives from the login cell, so this cast covers both the code and the
  // password rows; only the mobile cell needs the second one.
  if (auto login = std::dynamic_pointer_cast<YQLoginTextFieldCell>(cells.back())) {
    field = login->textField();
  } else if (auto mobileCell = std::dynamic_pointer_cast<YQRegisterTextFieldCell>(cells.back())) {
    field = mobileCell->textField();
  }
  if (!field) return;
  if (focus) {
    field->becomeFirstResponder();
  } else {
    field->resignFirstResponder();
  }
}

// ---- Rows

int YQAccountStepViewController::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(keysArray().size());
}

platform::TableViewCellPtr YQAccountStepViewController::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& path) {
  auto rows = keysArray();
  if (path.row() >= static_cast<int>(rows.size())) return nullptr;
  auto& row = rows[path.row()];
  std::weak_ptr<YQAccountStepViewController> weak = weakSelf();
  const auto key = row["key"];

  if (key == keyOf(Row::Mobile)) {
    auto cell = std::dynamic_pointer_cast<YQRegisterTextFieldCell>(
        table.dequeueReusableCell(YQRegisterTextFieldCell::reuseIdentifier(), path));
    auto field = cell->textField();
    field->setPlaceholder(row["placeholder"]);
    field->setKeyboardType(platform::KeyboardType::PhonePad);
    field->setInputAccessoryView(keyboardBar());
    // The field is refilled from the stored value, so text already typed survives a reload that
    // hands out a different or reused cell.
    field->setText(mobile.get().value_or(""));
    cell->setTextLength(11);
    cell->setDidEditingChange([weak](const std::string& text) {
      // Assigning to the observable is what triggers the button update and, for the mobile number,
      // mobileDidChange.
      if (auto screen = weak.lock()) screen->mobile = text;
    });
    cell->setDidCountryChange([weak] {
      auto screen = weak.lock();
      if (!screen) return;
      if (auto nav = screen->navigationController()) {
        nav->pushViewController(std::make_shared<YQChangePhoneAreaViewController>(), true);
      }
    });
    return cell;
  }

  const bool isCaptcha = key == keyOf(Row::Captcha);
  auto cell = std::dynamic_pointer_cast<YQLoginTextFieldCell>(
      table.dequeueReusableCell(isCaptcha ? YQCaptchaTextFieldCell::reuseIdentifier()
                                          : YQLoginTextFieldCell::reuseIdentifier(),
                                path));
  cell->setImage(platform::Image::named(row["image"]));
  cell->setHighlightedImage(platform::Image::named(row["highlighted"]));
  auto field = cell->textField();
  field->setPlaceholder(row["placeholder"]);
  if (isCaptcha) {
    auto captcha = std::static_pointer_cast<YQCaptchaTextFieldCell>(cell);
    field->setKeyboardType(platform::KeyboardType::NumberPad);
    field->setInputAccessoryView(keyboardBar());
    field->setText(inputCaptcha.get().value_or(""));
    cell->setTextLength(6);
    // Cells are reused and reloadData configures them again. Without clearing the old targets,
    // each reload would add one more, and a single tap would request several codes.
    captcha->captchaButton()->removeAllTargets();
    captcha->captchaButton()->addTarget(
        [weak](platform::Control& sender) {
          if (auto screen = weak.lock()) screen->captchaAction(sender);
        },
        platform::ControlEventTouchUpInside);
    // This is the only place where the flag reaches the cell, so code that sets isNewCaptcha has
    // to reload the table as well.
    captcha->setStartCount(isNewCaptcha);
    cell->setDidEditingChange([weak](const std::string& text) {
      if (auto screen = weak.lock()) screen->inputCaptcha = text;
    });
  } else {
    field->setSecureTextEntry(true);
    field->setText(password.get().value_or(""));
    cell->setTextLength(20);
    cell->setLengthErroMsg(settings_.passwordLengthMessage);
    cell->setDidEditingChange([weak](const std::string& text) {
      if (auto screen = weak.lock()) screen->password = text;
    });
  }
  return cell;
}

// ---- Actions

void YQAccountStepViewController::enableButton(bool enable) {
  button()->setEnabled(enable);
  button()->setBackgroundColor(enable ? yq_themeColor() : kDisabledColor);
}

// Editing ends first, then the button rule applies, then the step's action starts. The disabling
// has to precede the request, so that an answer arriving at once can still re-enable the button.
void YQAccountStepViewController::buttonAction(platform::Control& sender) {
  view()->endEditing(true);
  switch (settings_.buttonRule) {
    case ButtonRule::UntilAnswer:
      sender.setEnabled(false);
      break;
    case ButtonRule::ForOneSecond: {
      sender.setEnabled(false);
      std::weak_ptr<YQAccountStepViewController> weak = weakSelf();
      platform::MainQueue::shared().after(1, [weak] {
        if (auto screen = weak.lock()) screen->button()->setEnabled(true);
      });
      break;
    }
    case ButtonRule::Unchanged:
      break;
  }
  // The last step is tested before the row kind, so a flow that ends on a mobile or code row runs
  // its final call there. With mobile, captcha and password steps, progress 0 requests a code, 1
  // checks it and 2 calls finalAction.
  if (isLastStep()) {
    finalAction();
  } else if (currentStep().row == Row::Mobile) {
    mobileStepAction();
  } else if (currentStep().row == Row::Captcha) {
    // The number and area are the copies received from the mobile step, so the check uses the same
    // values the code was requested with.
    smsViewModel()->validCaptcha(inputCaptcha.get(), areaCode, mobile.get(), settings_.purpose);
  }
}

void YQAccountStepViewController::mobileStepAction() {
  smsViewModel()->getCaptchaWithMobile(mobile.get(), areaCode, settings_.purpose);
}

// The sender is ignored, which lets viewDidAppear pass the main button to request a code without a
// tap. The request goes straight to the model, so an override of mobileStepAction does not affect
// it.
void YQAccountStepViewController::captchaAction(platform::Control&) {
  view()->endEditing(true);
  smsViewModel()->getCaptchaWithMobile(mobile.get(), areaCode, settings_.purpose);
}

void YQAccountStepViewController::editDone() { view()->endEditing(true); }

void YQAccountStepViewController::receiveAreaResult(const platform::Notification& notification) {
  // The pointer form of any_cast yields null for another type instead of throwing. The stored type
  // must be exactly this shared_ptr; anything else, or a null model, leaves the area as it was.
  const auto* area = std::any_cast<std::shared_ptr<YQAreaModel>>(&notification.object);
  if (!area || !*area) return;
  areaCode = (*area)->areaCodeText();
}

void YQAccountStepViewController::pushStep(int nextProgress, bool withCaptcha) {
  auto nav = navigationController();
  // Only from the top: a step already pushed from here is not pushed again.
  if (!nav || nav->topViewController() != shared_from_this()) return;
  auto step = makeStep();
  // The values are set before the push because the new screen reads them while setting itself up;
  // set later, it could build the row of step 0. The password is not carried over.
  step->progress = nextProgress;
  step->mobile = mobile.get();
  step->areaCode = areaCode;
  if (withCaptcha) step->inputCaptcha = inputCaptcha.get();
  nav->pushViewController(step, true);
}

void YQAccountStepViewController::validThirdAccount() {
  const auto number = mobile.get();
  if (!number) return;
  std::weak_ptr<YQAccountStepViewController> weak = weakSelf();
  // The answer arrives later, so the requested number is captured and compared with the field. If
  // the user changes one digit meanwhile, the old answer is dropped and no message appears.
  loginViewModel().validMobileSource(number, [weak, number](bool isSns) {
    auto screen = weak.lock();
    // Only the number still in the field counts.
    if (!screen || !isSns || screen->mobile.get() != number) return;
    screen->showThirdAccountMessage();
  });
}

void YQAccountStepViewController::showThirdAccountMessage() {
  YQActiveMobileViewController::offerActivation(*this, mobile.get());
}

// An empty address, no navigation controller, no maker and a maker that returns null each end
// quietly, with the current step left on screen.
void YQAccountStepViewController::openAgreement(const std::string& url) {
  if (url.empty()) return;
  auto nav = navigationController();
  auto& maker = YQScreenMakers::webPage();
  if (!nav || !maker) return;
  if (auto page = maker(url, std::string(kAgreementTitle))) nav->pushViewController(page, true);
}
