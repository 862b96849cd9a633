/*
 * A table row that owns its five views and hands them out by const reference, so callers can
 * change a view's properties but cannot swap the view itself. It is filled from one record by
 * updateWithModel and laid out through the table cell's own constraint and layout hooks.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "records/YQContentModel.h"

// One related content: cover (dimmed and marked for video and audio), title and author.
class YQDetailRelatedArticleCell : public platform::TableViewCell {
 public:
  YQDetailRelatedArticleCell(platform::TableViewCellStyle style, std::string identifier);
  // The screen registers this class and asks for its rows by this same string, then casts the row
  // it gets without a check, so no other row class may share it.
  static std::string reuseIdentifier() { return "YQDetailRelatedArticleCell"; }
  std::string className() const override { return reuseIdentifier(); }

  void updateWithModel(const std::shared_ptr<YQContentModel>& model);
  void prepareForReuse() override;

  const std::shared_ptr<platform::ImageView>& coverView() const { return coverView_; }
  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::Label>& authorLabel() const { return authorLabel_; }
  const std::shared_ptr<platform::View>& coverMaskView() const { return coverMaskView_; }
  const std::shared_ptr<platform::ImageView>& mediaTypeView() const { return mediaTypeView_; }

  using TableViewCell::updateConstraints;
  // The using-declaration keeps the base's other overloads of this name visible, which this
  // override would otherwise hide.
  void updateConstraints() override;
  void layoutSubviews() override;

 private:
  void showMark(bool shown);

  std::shared_ptr<platform::ImageView> coverView_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Label> authorLabel_;
  std::shared_ptr<platform::View> coverMaskView_;
  std::shared_ptr<platform::ImageView> mediaTypeView_;
};
