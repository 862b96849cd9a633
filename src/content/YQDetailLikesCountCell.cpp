/*
 * Shows how many people liked a content and passes a like on, blocking the button for a while
 * after a tap. The tap disables the button, schedules its return and then runs the action; this
 * row changes the icon and the number only when updateWithModel brings a record.
 */
#include "content/YQDetailLikesCountCell.h"

#include "content/YQDetailRowKit.h"
#include "platform/base/MainQueue.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"

YQDetailLikesCountCell::YQDetailLikesCountCell(platform::TableViewCellStyle style,
                                               std::string identifier)
    : TableViewCell(style, std::move(identifier)),
      praiseButton_(platform::Button::make()),
      praiseLabel_(YQDetailRowKit::label(14, 0x808080)),
      lineView_(std::make_shared<platform::View>()) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  praiseButton_->setImage(platform::Image::named("detail-no-praise"));
  praiseButton_->setName("detail-praise");
  praiseButton_->addTarget(
      [action = didLikeAction_](platform::Control& button) {
        // Disabled, with the return scheduled, before the action runs, so the block does not
        // depend on what the action does.
        button.setEnabled(false);
        // The block belongs to the button: it outlives a reuse of the row.
        std::weak_ptr<platform::View> weak = button.shared_from_this();
        // The weak pointer keeps the pending call from holding a discarded button alive; the call
        // then does nothing.
        platform::MainQueue::shared().after(kBlockSeconds, [weak] {
          auto alive = std::static_pointer_cast<platform::Control>(weak.lock());
          if (alive) alive->setEnabled(true);
        });
        if (*action) (*action)();
      },
      platform::ControlEventTouchUpInside);
  lineView_->setBackgroundColor(YQDetailRowKit::hex(0xEDEDED));
  contentView()->addSubview(praiseButton_);
  contentView()->addSubview(praiseLabel_);
  contentView()->addSubview(lineView_);
}

void YQDetailLikesCountCell::updateWithModel(const std::shared_ptr<YQContentDetailModel>& model) {
  // No record and no count both read as 0.
  const auto praise = model ? model->praise : std::nullopt;
  praiseLabel_->setText("已有" + YQDetailRowKit::count(praise.value_or(0), "0") + "人点赞");
  // An empty praise_status compares unequal to 1.0, so it counts as not liked.
  const bool liked = model && model->praise_status == 1.0;
  praiseButton_->setImage(platform::Image::named(liked ? "detail-praised" : "detail-no-praise"));
  // New text alone asks for no layout here; only pending constraints do.
  if (needsUpdateConstraints()) layoutIfNeeded();
}

void YQDetailLikesCountCell::updateConstraints() {
  praiseButton_->updateConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(0);
    make.centerX().equalTo(0);
  });
  auto button = praiseButton_;
  praiseLabel_->updateConstraints([button](platform::ConstraintMaker& make) {
    make.top().equalTo(button->bottomAnchor()).offset(14);
    make.centerX().equalTo(0);
    // Keeps at least 14 points under the label, the same as between button and label.
    make.bottom().lessThanOrEqualTo(-14);
  });
  lineView_->updateConstraints([](platform::ConstraintMaker& make) {
    make.left().equalTo(10);
    make.right().equalTo(-10);
    make.height().equalTo(0.5);
    make.bottom().equalTo(0);
  });
}
