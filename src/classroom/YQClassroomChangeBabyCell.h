#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class YQBabyModel;
namespace platform {
class ImageView;
class Label;
}  // namespace platform

// A row of the child-switching list: a large round avatar over the name; the add row shows the
// add picture and "添加宝宝". The current child wears a ring and a name in the theme colour.
class YQClassroomChangeBabyCell : public platform::TableViewCell {
 public:
  static constexpr const char* kAddTitle = "添加宝宝";
  static std::string reuseIdentifier() { return "YQClassroomChangeBabyCell"; }

  YQClassroomChangeBabyCell(platform::TableViewCellStyle style, std::string reuseIdentifier);

  void updateWithBabyModel(const std::shared_ptr<YQBabyModel>& baby);
  bool selectedBaby() const { return selectedBaby_; }
  void setSelectedBaby(bool selected);
  const std::shared_ptr<platform::ImageView>& avatarView() const { return avatarView_; }
  const std::shared_ptr<platform::Label>& nameLabel() const { return nameLabel_; }

  std::string className() const override { return "YQClassroomChangeBabyCell"; }

 private:
  std::shared_ptr<platform::ImageView> avatarView_;
  std::shared_ptr<platform::Label> nameLabel_;
  bool selectedBaby_ = false;
};
