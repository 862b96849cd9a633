#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Observable.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace platform {
class LinkLabel;
}
class YQLoginViewModel;
class YQSMSViewModel;
namespace platform {
class Button;
class Control;
class Label;
struct Notification;
}  // namespace platform

// The mechanics that the account flows driven by SMS codes share. A flow is one screen class
// shown once per step: each step is a new instance, pushed with its step number (`progress`)
// and the values entered before, so the back button returns to earlier steps with their values.
// A step shows one row (the mobile number, the SMS code or the new password); its main button
// sends a code, checks a code or makes the flow's final call; the outcomes of the SMS requests
// arrive through the flags of the step's own SMS model and move the flow on.
// Each flow gives its steps, texts and differences as Settings.
class YQAccountStepViewController : public platform::ViewController,
                                    public platform::TableViewDataSource,
                                    public platform::TableViewDelegate {
 public:
  using Text = std::optional<std::string>;
  using RowDescription = std::map<std::string, std::string>;
  static constexpr double kRowHeight = 64;
  static constexpr double kHeaderHeight = 70;
  static constexpr const char* kAgreementTitle = "书芽屋用户服务协议";

  enum class Row { Mobile, Captcha, Password };
  // What a tap does to the main button: disabled until an answer or an edit enables it again,
  // disabled for one second, or left as it is.
  enum class ButtonRule { UntilAnswer, ForOneSecond, Unchanged };

  struct Step {
    Row row;
    std::string title;
    std::string prompt;
    std::string buttonTitle;
    bool showsAgreement = false;
  };

  struct Settings {
    std::string pageName;
    int purpose = 0;  // of the SMS codes
    std::vector<Step> steps;
    bool reportsInitialValues = true;  // the values as they stand at set-up reach the observers
    bool observesValidation = true;    // a passed code moves on to the next step
    ButtonRule buttonRule = ButtonRule::UntilAnswer;
    double footerHeight = 150;
    bool sendsCodeOnAppear = false;  // the code step asks a code each time it is shown
    std::string passwordLengthMessage = "密码为6-30位的数字、字母或下划线";
    // The button that the agreement line names.
    std::string agreementButton;
  };

  explicit YQAccountStepViewController(Settings settings);
  ~YQAccountStepViewController() override;

  // ---- The step's state, set by its creator before it is shown.
  int progress = 0;
  platform::Observable<Text> mobile;
  platform::Observable<Text> inputCaptcha;
  platform::Observable<Text> password;
  Text areaCode;
  bool isNewCaptcha = false;

  const Settings& settings() const { return settings_; }
  const Step& currentStep() const;
  bool isLastStep() const;
  // Exactly one row, for the current step.
  std::vector<RowDescription> keysArray() const;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void initSetup();
  void updateViews();
  void addObserver();
  void enableButton(bool enable);
  void buttonAction(platform::Control& sender);
  void captchaAction(platform::Control& sender);
  void editDone();
  void receiveAreaResult(const platform::Notification& notification);
  // The mobile source check of the number in the field; the activation alert when it says the
  // number's account was made through an outside account.
  void validThirdAccount();
  void showThirdAccountMessage();

  const std::shared_ptr<YQSMSViewModel>& smsViewModel();
  YQLoginViewModel& loginViewModel();
  const std::shared_ptr<platform::TableView>& tableView();
  const std::shared_ptr<platform::View>& tableHeaderView();
  const std::shared_ptr<platform::View>& tableFooterView();
  const std::shared_ptr<platform::Button>& button();
  const std::shared_ptr<platform::Label>& reminderLabel();
  const std::shared_ptr<platform::LinkLabel>& copyrightLabel();

  // The user agreement: the configured web host's "/syw/protocol".
  static std::string agreementURL();
  // Opens a tapped agreement link on the web page.
  void openAgreement(const std::string& url);

  // Table
  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView& table,
                                                   const platform::IndexPath& path) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override {
    return kRowHeight;
  }

 protected:
  // A new instance of the same screen class.
  virtual std::shared_ptr<YQAccountStepViewController> makeStep() const = 0;
  // The main button at a mobile step: by default has a code sent.
  virtual void mobileStepAction();
  // The main button at the last step.
  virtual void finalAction() = 0;
  // After the button rule, on every change of `mobile` (and at set-up where values are reported).
  virtual void mobileDidChange() {}
  // Footer content besides the main button and the agreement line.
  virtual void decorateFooter(const std::shared_ptr<platform::View>& /*footer*/) {}

  void pushStep(int nextProgress, bool withCaptcha);
  template <class T>
  std::weak_ptr<T> weakAs() {
    return std::static_pointer_cast<T>(shared_from_this());
  }

 private:
  std::weak_ptr<YQAccountStepViewController> weakSelf();
  std::shared_ptr<platform::View> keyboardBar();
  void focusLastRow(bool focus);
  void observeText(platform::Observable<Text>& value, bool isMobile);

  Settings settings_;
  std::shared_ptr<YQSMSViewModel> smsViewModel_;
  std::unique_ptr<YQLoginViewModel> loginViewModel_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::View> tableHeaderView_;
  std::shared_ptr<platform::View> tableFooterView_;
  std::shared_ptr<platform::Button> button_;
  std::shared_ptr<platform::Label> reminderLabel_;
  std::shared_ptr<platform::LinkLabel> copyrightLabel_;
};
