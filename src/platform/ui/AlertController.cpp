/*
 * Builds an alert or action sheet from two labels and one button per action, all on a card over a
 * dimmed view. Adding an action creates its button, rebuild puts the parts on the card in display
 * order, and viewDidLayoutSubviews stacks them and sizes the card to fit. A tap and a direct call
 * both go through choose, which dismisses before the handler runs.
 */
#include "platform/ui/AlertController.h"

#include <algorithm>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace platform {

namespace {
constexpr double kAlertWidth = 270;
constexpr double kButtonHeight = 44;
constexpr double kPadding = 16;
}  // namespace

std::shared_ptr<AlertController> AlertController::make(std::optional<std::string> title,
                                                       std::optional<std::string> message,
                                                       AlertControllerStyle style) {
  auto alert = std::make_shared<AlertController>(style);
  alert->setTitle(std::move(title));
  alert->setMessage(std::move(message));
  return alert;
}

AlertController::AlertController(AlertControllerStyle style)
    : style_(style),
      card_(std::make_shared<View>()),
      titleLabel_(std::make_shared<Label>()),
      messageLabel_(std::make_shared<Label>()) {
  setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
  card_->setName("alert.card");
  card_->setBackgroundColor(Color::white(0.97));
  card_->layer().setCornerRadius(13);
  titleLabel_->setName("alert.title");
  titleLabel_->setFont(Font::system(17, FontWeight::Semibold));
  titleLabel_->setNumberOfLines(0);
  titleLabel_->setTextAlignment(TextAlignment::Center);
  messageLabel_->setName("alert.message");
  messageLabel_->setFont(Font::system(13));
  messageLabel_->setNumberOfLines(0);
  messageLabel_->setTextAlignment(TextAlignment::Center);
}

void AlertController::setTitle(std::optional<std::string> title) {
  ScreenChanges::mark();
  ViewController::setTitle(title);
  titleLabel_->setText(title.value_or(""));
}

void AlertController::setMessage(std::optional<std::string> message) {
  ScreenChanges::mark();
  message_ = std::move(message);
  // Plain and attributed text replace each other: the last one set is what the label shows.
  attributedMessage_.reset();
  messageLabel_->setText(message_.value_or(""));
}

void AlertController::setAttributedMessage(std::optional<AttributedString> message) {
  ScreenChanges::mark();
  attributedMessage_ = std::move(message);
  // Keeps message() in step with the attributed text by storing its plain characters, or nothing
  // when the text is cleared.
  message_ = attributedMessage_ ? std::optional(attributedMessage_->string()) : std::nullopt;
  messageLabel_->setAttributedText(attributedMessage_);
}

void AlertController::addAction(const AlertActionPtr& action) {
  if (!action) return;
  actions_.push_back(action);
  auto button = Button::make(ButtonType::System);
  button->setTitle(action->title());
  bool cancel = action->style() == AlertActionStyle::Cancel;
  button->titleLabel()->setFont(cancel ? Font::system(17, FontWeight::Semibold) : Font::system(17));
  if (action->style() == AlertActionStyle::Destructive)
    button->setTitleColor(Color::rgb(255, 59, 48));
  button->setName("alert.action");
  // The alert owns the button and the button owns this closure, so strong pointers here would form
  // a cycle and keep the alert alive.
  std::weak_ptr<AlertAction> weakAction = action;
  // Empty unless a shared_ptr already owns the alert, as after make. With an empty pointer a tap
  // finds no alert and does nothing.
  std::weak_ptr<ViewController> weakSelf = weak_from_this();
  button->addTarget(
      [weakSelf, weakAction](Control&) {
        auto self = std::static_pointer_cast<AlertController>(weakSelf.lock());
        if (auto a = weakAction.lock(); self && a) self->choose(a);
      },
      ControlEventTouchUpInside);
  buttons_.push_back(button);
  // Before the view loads there is nothing to refresh, since loadView calls rebuild with all the
  // actions added so far.
  if (isViewLoaded()) rebuild();
}

AlertActionPtr AlertController::actionTitled(const std::string& title) const {
  for (const auto& action : actions_) {
    if (action->title() == title) return action;
  }
  return nullptr;
}

std::shared_ptr<Button> AlertController::buttonFor(const AlertActionPtr& action) const {
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    // Relies on addAction pushing to both lists together, so an action and its button share an
    // index.
    if (actions_[i] == action) return buttons_[i];
  }
  return nullptr;
}

bool AlertController::choose(const AlertActionPtr& action) {
  if (!action || !action->isEnabled()) return false;
  if (std::find(actions_.begin(), actions_.end(), action) == actions_.end()) return false;
  // Dismissing may drop the last outside reference to the alert; this one keeps it alive until the
  // function returns.
  auto keep = shared_from_this();
  dismiss(false, [action] { action->runHandler(); });
  return true;
}

void AlertController::loadView() {
  auto dim = std::make_shared<View>(Display::main().bounds());
  dim->setBackgroundColor(Color::black().withAlpha(0.4));
  setView(dim);
  dim->addSubview(card_);
  rebuild();
}

void AlertController::rebuild() {
  // A copy of the list, because removing a subview changes the card's own list during the loop.
  auto subs = card_->subviews();
  for (auto& sub : subs) sub->removeFromSuperview();
  if (!titleLabel_->text().empty()) card_->addSubview(titleLabel_);
  if (!messageLabel_->text().empty()) card_->addSubview(messageLabel_);
  // Cancel goes last in a sheet, first (left) in a two-button alert, as on the phone.
  std::vector<std::size_t> order(actions_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts indices rather than the lists, so actions_ and buttons_ stay paired. Items for which the
  // test is true come first, in their old order: a sheet of Cancel, A, B gives A, B, Cancel, and
  // an alert of OK, Cancel gives Cancel, OK. An alert with three actions keeps the order they were
  // added in.
  std::stable_partition(order.begin(), order.end(), [&](std::size_t i) {
    bool cancel = actions_[i]->style() == AlertActionStyle::Cancel;
    return style_ == AlertControllerStyle::ActionSheet ? !cancel : cancel && actions_.size() == 2;
  });
  for (std::size_t i : order) card_->addSubview(buttons_[i]);
  viewIfLoaded()->setNeedsLayout();
}

void AlertController::viewDidLayoutSubviews() {
  Rect screen = viewIfLoaded()->bounds();
  bool sheet = style_ == AlertControllerStyle::ActionSheet;
  double width = sheet ? screen.width() - 20 : kAlertWidth;
  double y = 0;
  double textWidth = width - 2 * kPadding;
  bool hasText = false;
  for (auto& label : {titleLabel_, messageLabel_}) {
    // rebuild leaves a label without text off the card, so it takes no space here.
    if (label->superview() != card_) continue;
    // The first label shown starts at 20 (16 + 4), whether it is the title or the message; a
    // second one follows 4 below it.
    y += hasText ? 4 : kPadding + 4;
    Size s = label->sizeThatFits({textWidth, 0});
    label->setFrame({kPadding, y, textWidth, s.height});
    y += s.height;
    hasText = true;
  }
  if (hasText) y += kPadding;
  std::vector<std::shared_ptr<Button>> shown;
  // Subview order is the order rebuild chose, so the buttons are placed in that order and not as
  // they were added.
  for (const auto& sub : card_->subviews()) {
    if (auto b = std::dynamic_pointer_cast<Button>(sub)) shown.push_back(b);
  }
  bool sideBySide = !sheet && shown.size() == 2;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (sideBySide) {
      shown[i]->setFrame({width / 2 * static_cast<double>(i), y, width / 2, kButtonHeight});
    } else {
      shown[i]->setFrame({0, y, width, kButtonHeight});
      y += kButtonHeight;
    }
  }
  // Two buttons side by side share one row, so its height is added once, after the loop.
  if (sideBySide) y += kButtonHeight;
  double x = (screen.width() - width) / 2;
  // A sheet sits 10 above the bottom edge and an alert is centred. On a screen 320 wide, the sheet
  // is 300 wide at x 10, and the alert 270 wide at x 25.
  double top = sheet ? screen.height() - y - 10 : (screen.height() - y) / 2;
  card_->setFrame({x, top, width, y});
}

}  // namespace platform
