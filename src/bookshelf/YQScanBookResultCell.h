#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "records/YQBookOfBookshelfModel.h"

// A book a scan found: its cover, its name and one button that adds it ("添加到书架") or opens
// it ("查看内容"). The rows of a group that is not on the bookshelf yet have no button while
// the screen adds the whole group at once.
class YQScanBookResultCell : public platform::TableViewCell {
 public:
  static std::string reuseIdentifier() { return "YQScanBookResultCell"; }

  YQScanBookResultCell();

  void updateWithModel(const std::shared_ptr<YQBookOfBookshelfModel>& book);
  // "查看内容" on blue when the book is on the bookshelf, else "添加到书架" on red (white titles
  // stand out from both at 3 : 1 or more).
  void updateButtonWithDetail(bool detail);
  void buttonAction();

  bool isAllGroup() const { return isAllGroup_; }
  void setIsAllGroup(bool isAllGroup) { isAllGroup_ = isAllGroup; }
  void setDetailAction(std::function<void()> action) { detailAction_ = std::move(action); }

  const std::shared_ptr<platform::ImageView>& coverView() const { return coverView_; }
  const std::shared_ptr<platform::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<platform::Button>& button() const { return button_; }

  void prepareForReuse() override;
  void updateConstraints() override;
  std::string className() const override { return "YQScanBookResultCell"; }

 private:
  std::shared_ptr<platform::ImageView> coverView_;
  std::shared_ptr<platform::Label> nameLabel_;
  std::shared_ptr<platform::Button> button_;
  bool isAllGroup_ = false;
  std::function<void()> detailAction_;
};
