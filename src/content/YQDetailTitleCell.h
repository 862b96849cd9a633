/*
 * Declares a table cell that owns its labels, icon and line and fills them from a content record.
 * The views are created with the cell and stay the same objects through reuse; only their texts
 * and constraints change from one record to the next.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "records/YQContentDetailModel.h"

// The title row of a content: title, author, publication time and views.
class YQDetailTitleCell : public platform::TableViewCell {
 public:
  YQDetailTitleCell(platform::TableViewCellStyle style, std::string identifier);
  static std::string reuseIdentifier() { return "YQDetailTitleCell"; }
  std::string className() const override { return reuseIdentifier(); }

  // Accepts null, which blanks the cell. Each call sets all four texts, so a reused cell keeps
  // nothing of the record it showed before.
  void updateWithModel(const std::shared_ptr<YQContentDetailModel>& model);

  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::Label>& authorLabel() const { return authorLabel_; }
  const std::shared_ptr<platform::Label>& dateLabel() const { return dateLabel_; }
  const std::shared_ptr<platform::ImageView>& viewsIcon() const { return viewsIcon_; }
  const std::shared_ptr<platform::Label>& viewsLabel() const { return viewsLabel_; }
  const std::shared_ptr<platform::View>& lineView() const { return lineView_; }

  using TableViewCell::updateConstraints;
  // Depends on the title's current text, so it has to run again after that text changes.
  void updateConstraints() override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Label> authorLabel_;
  std::shared_ptr<platform::Label> dateLabel_;
  std::shared_ptr<platform::ImageView> viewsIcon_;
  std::shared_ptr<platform::Label> viewsLabel_;
  std::shared_ptr<platform::View> lineView_;
};
