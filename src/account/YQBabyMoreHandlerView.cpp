/*
 * Slides a panel with delete, edit and share buttons up from the bottom of the screen, in a window
 * of its own above the application. Showing it builds the window and a dimmed backdrop; a tap on
 * the backdrop or on a button slides it down again and then takes the window apart. A button first
 * runs the action set for it, if there is one. The panel must be owned by a shared_ptr before it
 * is shown or dismissed, as both take shared ownership of it.
 */
#include "account/YQBabyMoreHandlerView.h"

#include "foundation/YQTheme.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace {
std::shared_ptr<platform::Label> caption(const std::string& text) {
  auto label = std::make_shared<platform::Label>();
  label->setText(text);
  label->setFont(platform::Font::system(13));
  label->setTextColor(platform::Color::rgb(51, 51, 52));
  return label;
}
}  // namespace

YQBabyMoreHandlerView::YQBabyMoreHandlerView()
    : View(platform::Rect{0, 0, platform::Display::main().size().width, kHeight}),
      borderView_(std::make_shared<platform::View>()),
      deleteButton_(platform::Button::make()),
      deleteLabel_(caption("删除宝贝")),
      editButton_(platform::Button::make()),
      editLabel_(caption("修改信息")),
      shareButton_(platform::Button::make()),
      shareLabel_(caption("分享")) {
  setBackgroundColor(platform::Color::white());
  setClipsToBounds(true);
  borderView_->setBackgroundColor(yq_themeColor());
  addSubview(borderView_);
  deleteButton_->setImage(platform::Image::named("baby-delete"));
  editButton_->setImage(platform::Image::named("baby-edit"));
  shareButton_->setImage(platform::Image::named("baby-share"));
  // The buttons live inside the sheet and are tapped only while it is shown.
  deleteButton_->addTarget([this](platform::Control& c) { deleteAction(c); },
                           platform::ControlEventTouchUpInside);
  editButton_->addTarget([this](platform::Control& c) { editAction(c); },
                         platform::ControlEventTouchUpInside);
  shareButton_->addTarget([this](platform::Control& c) { shareAction(c); },
                          platform::ControlEventTouchUpInside);
  for (const auto& v : std::vector<platform::ViewPtr>{deleteButton_, deleteLabel_, editButton_,
                                                      editLabel_, shareButton_, shareLabel_}) {
    addSubview(v);
  }
}

void YQBabyMoreHandlerView::layoutSubviews() {
  // Placed by hand: the sheet itself moves by its frame.
  const double width = bounds().width();
  borderView_->setFrame({0, 0, width, 3});
  const auto place = [](const std::shared_ptr<platform::Button>& button,
                        const std::shared_ptr<platform::Label>& label, double centerX) {
    // Button and caption share a centre line. For a 40 by 40 button centred at 70 and a caption 52
    // wide, the button starts at x 50 and the caption at x 44, y 86 (33 + 40 + 13).
    const auto size = button->intrinsicContentSize();
    button->setFrame({centerX - size.width / 2, 33, size.width, size.height});
    const auto text = label->intrinsicContentSize();
    label->setFrame({centerX - text.width / 2, 33 + size.height + 13, text.width, text.height});
  };
  // The outer buttons keep 50 from the edges whatever their image size. With a width of 375 and
  // buttons 40 wide the centres are 70, 187.5 and 305.
  const double deleteWidth = deleteButton_->intrinsicContentSize().width;
  const double shareWidth = shareButton_->intrinsicContentSize().width;
  place(deleteButton_, deleteLabel_, 50 + deleteWidth / 2);
  place(editButton_, editLabel_, width / 2);
  place(shareButton_, shareLabel_, width - 50 - shareWidth / 2);
}

YQBabyMoreHandlerView::~YQBabyMoreHandlerView() = default;

void YQBabyMoreHandlerView::show() {
  const auto screen = platform::Display::main().bounds();
  // Window and backdrop are built anew for each showing, since dismiss() gives the window up.
  window_ = std::make_shared<platform::Window>(screen);
  window_->setWindowLevel(platform::WindowLevel::Alert);
  // Visible over everything, but not key: messages and alerts stay on the application's window.
  window_->setHidden(false);
  backgroundView_ = std::make_shared<platform::View>(screen);
  backgroundView_->setBackgroundColor(platform::Color::white(0, 0.4));
  // The sheet keeps itself alive while shown through its window; the tap only closes it.
  auto self = std::static_pointer_cast<YQBabyMoreHandlerView>(shared_from_this());
  std::weak_ptr<YQBabyMoreHandlerView> weak = self;
  backgroundView_->addGestureRecognizer(
      std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
        if (auto sheet = weak.lock()) sheet->dismiss();
      }));
  window_->addSubview(backgroundView_);
  window_->addSubview(self);
  // Starts just below the visible screen, and the buttons are laid out there, so that the
  // animation moves only the finished panel.
  setFrame({0, screen.height(), screen.width(), kHeight});
  layoutIfNeeded();
  platform::View::animate(kDuration, [self, screen] {
    self->setFrame({0, screen.height() - kHeight, screen.width(), kHeight});
  });
}

void YQBabyMoreHandlerView::dismiss() {
  auto self = std::static_pointer_cast<YQBabyMoreHandlerView>(shared_from_this());
  const auto screen = platform::Display::main().bounds();
  // The window is taken down only in the completion, or the panel would vanish before it had slid
  // out.
  platform::View::animate(
      kDuration,
      [self, screen] {
        self->setFrame({0, screen.height(), screen.width(), kHeight});
      },
      [self](bool) {
        // The panel owns the window and the window holds the panel; leaving it and dropping the
        // window ends that cycle. The captured pointer keeps the panel alive until this block is
        // done.
        self->removeFromSuperview();
        if (self->backgroundView_) self->backgroundView_->removeFromSuperview();
        if (self->window_) self->window_->setHidden(true);
        self->window_.reset();
      });
}

void YQBabyMoreHandlerView::run(const Action& action) {
  // The action runs while the panel is still up, and the slide down starts once it returns.
  // Without an action the tap just closes the panel.
  if (action) action();
  dismiss();
}

void YQBabyMoreHandlerView::deleteAction(platform::Control&) { run(deleteAction_); }
void YQBabyMoreHandlerView::editAction(platform::Control&) { run(editAction_); }
void YQBabyMoreHandlerView::shareAction(platform::Control&) { run(shareAction_); }
