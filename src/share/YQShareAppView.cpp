/*
 * Builds and runs the bottom sheet that offers share targets. The constructor makes the views and
 * fills the icons, updateConstraints places the fixed parts once, and show and dismiss slide the
 * sheet by the height that selfHeight gives. A tap comes back through the button's tag, which is
 * an index into both iconViews_ and icons_, and the title found there goes to shareToTarget.
 */
#include "share/YQShareAppView.h"

#include "foundation/YQTheme.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "share/YQShareIconView.h"

YQShareAppView::YQShareAppView(const std::shared_ptr<platform::ViewController>& presentedController)
    : YQShareBaseView(presentedController),
      titleLabel_(std::make_shared<platform::Label>("分享到")),
      lineView_(std::make_shared<platform::View>()),
      containerView_(std::make_shared<platform::View>()) {
  titleLabel_->setFont(platform::Font::system(18));
  titleLabel_->setTextColor(platform::Color::rgb(0x33, 0x33, 0x33));
  titleLabel_->setTextAlignment(platform::TextAlignment::Center);
  lineView_->setBackgroundColor(yq_lineColor());
  // Hidden, yet it keeps its place under the title.
  lineView_->setHidden(true);
  addSubview(titleLabel_);
  addSubview(lineView_);
  addSubview(containerView_);
  installCancelBar();
  setupIcons();
}

YQShareAppView::~YQShareAppView() = default;

// Made at the first layout: the constraints need the sheet fully made.
void YQShareAppView::updateConstraints() {
  // The flag keeps a repeated call from adding the same constraints again.
  if (constraintsMade_) return;
  constraintsMade_ = true;
  makeCancelBarConstraints();
  titleLabel_->makeConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(14);
    make.left().equalTo(22);
    make.right().equalTo(-22);
  });
  lineView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(titleLabel_->bottomAnchor()).offset(10);
    make.left().equalTo(0);
    make.right().equalTo(0);
    make.height().equalTo(0.5);
  });
  // The container has no height of its own: it takes what lies between the line and the top of
  // bottomView.
  containerView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(lineView_->bottomAnchor());
    make.left().equalTo(0);
    make.right().equalTo(0);
    make.bottom().equalTo(bottomView()->topAnchor());
  });
}

std::vector<YQShareIconEntry> YQShareAppView::allIcons() { return shareTargets(TargetSet::App); }

void YQShareAppView::setupIcons() {
  // A second call must first take the old icons out, or they would stay in the container together
  // with the new ones.
  for (const auto& icon : iconViews_) icon->removeFromSuperview();
  iconViews_.clear();
  icons_ = allIcons();
  const double width = platform::Display::main().size().width / 3;
  for (std::size_t i = 0; i < icons_.size(); ++i) {
    auto icon = std::make_shared<YQShareIconView>();
    icon->iconButton()->setImage(platform::Image::named(icons_[i].image));
    icon->iconLabel()->setText(icons_[i].title);
    icon->iconButton()->setTag(static_cast<int>(i));
    // The button lives in the sheet and is tapped only while the sheet is shown.
    icon->iconButton()->addTarget([this](platform::Control& sender) { shareAction(sender); },
                                  platform::ControlEventTouchUpInside);
    containerView_->addSubview(icon);
    const std::shared_ptr<YQShareIconView> previous = i > 0 ? iconViews_[i - 1] : nullptr;
    icon->makeConstraints([&](platform::ConstraintMaker& make) {
      make.width().equalTo(width);
      // Three icons a row: icon 3 starts the second row, 20 below icon 2, and icon 4 stands to the
      // right of icon 3 on its centre line.
      if (i % 3 == 0) {
        make.left().equalTo(0);
        if (i == 0) {
          make.top().equalTo(20);
        } else {
          make.top().equalTo(previous->bottomAnchor()).offset(20);
        }
      } else {
        make.left().equalTo(previous->rightAnchor());
        make.centerY().equalTo(previous->centerYAnchor());
      }
    });
    iconViews_.push_back(icon);
  }
  setNeedsLayout();
}

// Three targets give 224, four give 324; the height does not grow past two rows.
double YQShareAppView::selfHeight() const {
  return allIcons().size() <= 3 ? kOneRowHeight : kTwoRowsHeight;
}

void YQShareAppView::show() { slideIn(selfHeight()); }

void YQShareAppView::dismiss() { slideOut(selfHeight()); }

void YQShareAppView::shareAction(platform::Control& sender) {
  dismiss();
  const int tag = sender.tag();
  // setupIcons fills icons_ and iconViews_ to the same length, so the size of one guards the index
  // into the other.
  if (tag < 0 || static_cast<std::size_t>(tag) >= iconViews_.size()) return;
  shareToTarget(icons_[static_cast<std::size_t>(tag)].title);
}
