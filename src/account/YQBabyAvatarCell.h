#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/TableViewCell.h"

namespace platform {
class ImageView;
class Label;
}  // namespace platform

// The avatar row of the child form and the child profile: the picked photo, else the stored
// address, else the default picture with an invitation to add one.
class YQBabyAvatarCell : public platform::TableViewCell {
 public:
  static std::string reuseIdentifier() { return "YQBabyAvatarCell"; }
  static bool requiresConstraintBasedLayout() { return true; }
  static constexpr const char* kInvitation = "添加萌宝照片";

  // Always made in the default style.
  YQBabyAvatarCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
  ~YQBabyAvatarCell() override;

  const std::shared_ptr<platform::ImageView>& avatarView() const { return avatarView_; }
  const std::shared_ptr<platform::Label>& label() const { return label_; }

  void updateWithAvatarUrl(const std::optional<std::string>& url, const platform::ImagePtr& image);

  // The row height for these contents: the compressed fitting height of one sizing cell of
  // the process ("AvatarCell"), filled the same way, plus 1 pt.
  static double rowHeight(const std::optional<std::string>& url, const platform::ImagePtr& image);

 private:
  std::shared_ptr<platform::ImageView> avatarView_;
  std::shared_ptr<platform::Label> label_;
};
