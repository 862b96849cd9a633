/*
 * Shows a single label, placed once in the constructor and given new text for each model.
 */
#include "user/cells/YQUserDiaryMediaCell.h"

#include "platform/ui/Label.h"
#include "records/YQUserArticleModel.h"

YQUserDiaryMediaCell::YQUserDiaryMediaCell(platform::TableViewCellStyle style,
                                           std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)),
      titleLabel_(std::make_shared<platform::Label>()) {
  auto content = contentView();
  content->addSubview(titleLabel_);
  // The label keeps 15 points from both sides: 290 points wide in a 320-point content view.
  titleLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(content->leftAnchor()).offset(15);
    make.right().equalTo(content->rightAnchor()).offset(-15);
    make.centerY().equalTo(content->centerYAnchor());
  });
}

YQUserDiaryMediaCell::~YQUserDiaryMediaCell() = default;

void YQUserDiaryMediaCell::updateWithModel(const std::shared_ptr<YQUserArticleModel>& model) {
  // A missing model or title sets empty text, so a reused cell drops its former title.
  titleLabel_->setText(model ? model->title.value_or("") : "");
}
