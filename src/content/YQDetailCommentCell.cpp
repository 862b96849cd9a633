/*
 * Fills a comment row and lays it out around its avatar. updateWithModel writes the fields of a
 * record into the views, puts blanks where a field is missing, and then asks for new constraints
 * and layout. The name and date share the avatar's centre line, while the text and the separator
 * start 11 points to its right. The width used in layoutSubviews repeats the margins of
 * updateConstraints, so the two must change together.
 */
#include "content/YQDetailCommentCell.h"

#include "content/YQDetailRowKit.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Layer.h"

namespace {
constexpr unsigned kGrey = 0x999999;

// Falls back to the bare text, without this colour and size, when YQTool gives no attributed
// string.
platform::AttributedString namePart(const std::string& text, const platform::Color& color) {
  return YQTool::attrString(text, color, platform::Font::system(13))
      .value_or(platform::AttributedString(text));
}
}  // namespace

YQDetailCommentCell::YQDetailCommentCell(platform::TableViewCellStyle style, std::string identifier)
    : TableViewCell(style, std::move(identifier)),
      avatarView_(std::make_shared<platform::ImageView>()),
      nameLabel_(YQDetailRowKit::label(13, kGrey)),
      dateLabel_(YQDetailRowKit::label(13, kGrey)),
      detailLabel_(YQDetailRowKit::label(14, 0x1A1A1A, 0)),
      lineView_(std::make_shared<platform::View>()) {
  contentView()->setBackgroundColor(yq_backgroundColor());
  // Half of the 30-point side set in updateConstraints, which makes the avatar a circle; a new
  // size needs a new radius.
  avatarView_->layer().setCornerRadius(15);
  avatarView_->setClipsToBounds(true);
  dateLabel_->setTextAlignment(platform::TextAlignment::Right);
  // The name keeps its width; the right-aligned date takes what is left.
  nameLabel_->setContentHuggingPriority(251, platform::LayoutAxis::Horizontal);
  detailLabel_->setLineBreakMode(platform::LineBreakMode::CharWrap);
  lineView_->setBackgroundColor(yq_lineColor());
  for (const auto& view : std::initializer_list<platform::ViewPtr>{
           avatarView_, nameLabel_, dateLabel_, detailLabel_, lineView_}) {
    contentView()->addSubview(view);
  }
}

void YQDetailCommentCell::updateWithModel(const std::shared_ptr<YQCommentModel>& comment) {
  // A null record still writes each label and the avatar, so a reused row shows nothing of its
  // former comment.
  platform::ImageLoader::shared().setImage(
      avatarView_, YQDetailRowKit::address(comment ? comment->user_avatar : std::nullopt),
      platform::Image::named("user-homepage-avatar"));
  const auto grey = YQDetailRowKit::hex(kGrey);
  auto name = namePart(comment && comment->user_name ? *comment->user_name : " ", grey);
  // Both ids must be present for a reply; author A answering B then reads "A回复B", and a missing
  // name for B leaves a blank after the word.
  if (comment && comment->to_user_id && comment->to_comment_id) {
    name.append(namePart("回复", yq_themeColor()));
    name.append(namePart(comment->to_user_name.value_or(" "), grey));
  }
  nameLabel_->setAttributedText(name);
  dateLabel_->setText(comment && comment->created_at ? *comment->created_at : "  ");
  detailLabel_->setText(comment && comment->content ? *comment->content : "  ");
  setNeedsUpdateConstraints();
  layoutIfNeeded();
  setNeedsLayout();
  layoutIfNeeded();
}

void YQDetailCommentCell::prepareForReuse() {
  TableViewCell::prepareForReuse();
  detailLabel_->setText("");
}

void YQDetailCommentCell::updateConstraints() {
  avatarView_->updateConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(10);
    make.left().equalTo(15);
    make.size().equalTo(platform::Size{30, 30});
  });
  auto avatar = avatarView_;
  nameLabel_->updateConstraints([avatar](platform::ConstraintMaker& make) {
    make.centerY().equalTo(avatar->centerYAnchor());
    make.left().equalTo(avatar->rightAnchor()).offset(11);
  });
  auto name = nameLabel_;
  dateLabel_->updateConstraints([avatar, name](platform::ConstraintMaker& make) {
    make.centerY().equalTo(avatar->centerYAnchor());
    make.left().equalTo(name->rightAnchor()).offset(5);
    make.right().equalTo(-10);
  });
  detailLabel_->updateConstraints([avatar](platform::ConstraintMaker& make) {
    make.top().equalTo(avatar->bottomAnchor()).offset(4);
    make.left().equalTo(avatar->rightAnchor()).offset(11);
    make.right().equalTo(-10);
    // A bound, not an equality: the row may be taller than its text but keeps at least 10 points
    // below it.
    make.bottom().lessThanOrEqualTo(-10);
  });
  lineView_->updateConstraints([avatar](platform::ConstraintMaker& make) {
    make.left().equalTo(avatar->rightAnchor()).offset(11);
    make.right().equalTo(0);
    make.bottom().equalTo(0);
    make.height().equalTo(0.5);
  });
}

void YQDetailCommentCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  // 66 is 15 + 30 + 11 on the left of the text plus 10 on its right; a 375-point screen leaves 309
  // for wrapping.
  detailLabel_->setPreferredMaxLayoutWidth(YQDetailRowKit::screenWidth() - 66);
}
