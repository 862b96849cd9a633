/*
 * Shows a modal card with a short list of roles and a confirm button, and passes the ticked roles
 * to a callback. show() makes the controls on first use, puts a dimming view with the card inside
 * it into a new window, and slides the card to the middle. A row tap edits selectRoles_ and
 * reloads the table, whose cells read the same list to draw their ticks. The button starts the
 * slide out and hands over the list; the window is hidden when the slide ends. A shared_ptr must
 * own the card before show(), because build() calls shared_from_this().
 */
#include "user/YQUserSelectRoleView.h"

#include <algorithm>

#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TableViewCell.h"

namespace {
constexpr const char* kCellIdentifier = "Cell";

bool contains(const std::vector<std::string>& list, const std::string& role) {
  return std::find(list.begin(), list.end(), role) != list.end();
}
}  // namespace

YQUserSelectRoleView::YQUserSelectRoleView() {
  layer().setCornerRadius(4);
  setClipsToBounds(true);
  backgroundView_ = std::make_shared<platform::View>();
  backgroundView_->setBackgroundColor(platform::Color::black().withAlpha(0.4));
}

double YQUserSelectRoleView::cardHeight() const {
  // The extra row is the button below the table: three roles give 3 * 50 + 50 = 200.
  return static_cast<double>(roles_.size()) * kRowHeight + kRowHeight;
}

void YQUserSelectRoleView::build() {
  // A later show() keeps the same table and button, so the button never gets a second target.
  if (tableView_) return;
  const double tableHeight = static_cast<double>(roles_.size()) * kRowHeight;
  tableView_ = std::make_shared<platform::TableView>(platform::Rect{0, 0, kWidth, tableHeight},
                                                     platform::TableViewStyle::Plain);
  tableView_->setScrollEnabled(false);
  tableView_->setTableFooterView(std::make_shared<platform::View>());
  auto self = std::static_pointer_cast<YQUserSelectRoleView>(shared_from_this());
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  addSubview(tableView_);

  doneButton_ = platform::Button::make(platform::ButtonType::Custom);
  doneButton_->setFrame({0, tableHeight, kWidth, kRowHeight});
  doneButton_->setBackgroundColor(platform::Color::white());
  doneButton_->setAttributedTitle(
      YQTool::attrString(std::string("确定"), yq_themeColor(), platform::Font::system(16)));
  // The card owns the button and the button owns this block, so a strong pointer here would keep
  // the card alive for good.
  std::weak_ptr<YQUserSelectRoleView> weak = self;
  doneButton_->addTarget(
      [weak](platform::Control&) {
        if (auto card = weak.lock()) card->doneAction();
      },
      platform::ControlEventTouchUpInside);
  addSubview(doneButton_);
}

void YQUserSelectRoleView::show() {
  build();
  const auto screen = platform::Display::main().bounds();
  auto window = std::make_shared<platform::Window>(screen);
  window->setWindowLevel(platform::WindowLevel::Alert);
  window->setHidden(false);
  window_ = window;
  backgroundView_->setFrame(screen);
  window->addSubview(backgroundView_);
  backgroundView_->addSubview(shared_from_this());
  const double height = cardHeight();
  // Starts centred just below the lower edge: on a screen 375 wide, x is (375 - 250) / 2 = 62.5.
  setFrame({(screen.size.width - kWidth) / 2, screen.size.height, kWidth, height});
  auto card = shared_from_this();
  auto dim = backgroundView_;
  platform::View::animate(kSlideSeconds, [card, dim, height] {
    auto frame = card->frame();
    // With a dimming view 667 high and a card of 200, y ends at 333.5 - 100 = 233.5.
    frame.origin.y = dim->bounds().size.height / 2 - height / 2;
    card->setFrame(frame);
  });
}

void YQUserSelectRoleView::dismiss() {
  auto card = std::static_pointer_cast<YQUserSelectRoleView>(shared_from_this());
  const double bottom = platform::Display::main().bounds().size.height;
  platform::View::animate(
      kSlideSeconds,
      [card, bottom] {
        auto frame = card->frame();
        frame.origin.y = bottom;
        card->setFrame(frame);
      },
      [card](bool) {
        // The card owns backgroundView_, which holds the card as its subview. Taking the card out
        // breaks that ring, so it must happen on the way out; doing it in the completion block
        // keeps the card visible during the slide.
        card->removeFromSuperview();
        card->backgroundView_->removeFromSuperview();
        if (auto window = card->window_.lock()) window->setHidden(true);
        card->window_.reset();
      });
}

void YQUserSelectRoleView::doneAction() {
  dismiss();
  // At once: the opener saves while the card slides away.
  if (selectedRoles) selectedRoles(selectRoles_);
}

int YQUserSelectRoleView::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(roles_.size());
}

platform::TableViewCellPtr YQUserSelectRoleView::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& path) {
  auto cell = table.dequeueReusableCell(kCellIdentifier);
  if (!cell) {
    cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default,
                                                     kCellIdentifier);
  }
  const auto& role = roles_.at(static_cast<std::size_t>(path.row()));
  const bool chosen = contains(selectRoles_, role);
  cell->textLabel()->setText(role);
  cell->textLabel()->setFont(platform::Font::system(16));
  cell->textLabel()->setTextColor(chosen ? yq_titleColor() : yq_contentColor());
  // A reused cell may still carry a tick from its last use, so the null for a role that isn't
  // chosen matters.
  cell->setAccessoryView(
      chosen ? std::make_shared<platform::ImageView>(platform::Image::named("user-select-role"))
             : nullptr);
  return cell;
}

std::optional<double> YQUserSelectRoleView::heightForRowAtIndexPath(platform::TableView&,
                                                                    const platform::IndexPath&) {
  return kRowHeight;
}

void YQUserSelectRoleView::didSelectRowAtIndexPath(platform::TableView& table,
                                                   const platform::IndexPath& path) {
  table.deselectRowAtIndexPath(path, true);
  const auto& role = roles_.at(static_cast<std::size_t>(path.row()));
  // The opposite parent goes before the toggle. With "妈妈", "老师" chosen, a tap on "爸爸" leaves "老师"
  // and then appends, giving "老师", "爸爸".
  if (role == "妈妈") std::erase(selectRoles_, std::string("爸爸"));
  if (role == "爸爸") std::erase(selectRoles_, std::string("妈妈"));
  if (contains(selectRoles_, role)) {
    std::erase(selectRoles_, role);
  } else {
    selectRoles_.push_back(role);
  }
  // One tap can change two rows, the tapped one and the excluded one, so the whole table is
  // redrawn.
  table.reloadData();
}
