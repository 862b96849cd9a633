#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"
#include "store/YQOfflineModel.h"

namespace platform {
class Button;
class ImageView;
class Label;
class View;
}  // namespace platform

// A row of the offline list: the cover with the media mark or the download state over it, the
// title and the author.
class YQUserOfflineCell : public platform::TableViewCell {
 public:
  YQUserOfflineCell(platform::TableViewCellStyle style, std::string identifier);

  static std::string reuseIdentifier() { return "YQUserOfflineCell"; }

  void updateWithModel(const YQOfflineModel& record);
  void updateCoverStateWithModel(const YQOfflineModel& record);
  void progressButtonTitle(const std::string& title);
  void prepareForReuse() override;
  std::string className() const override { return "YQUserOfflineCell"; }

  const std::shared_ptr<platform::ImageView>& coverView() const { return coverView_; }
  const std::shared_ptr<platform::View>& coverMaskView() const { return coverMaskView_; }
  const std::shared_ptr<platform::ImageView>& mediaTypeView() const { return mediaTypeView_; }
  const std::shared_ptr<platform::Button>& progressButton() const { return progressButton_; }
  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::Label>& authorLabel() const { return authorLabel_; }

 private:
  void makeConstraints();

  std::shared_ptr<platform::ImageView> coverView_;
  std::shared_ptr<platform::View> coverMaskView_;
  std::shared_ptr<platform::ImageView> mediaTypeView_;
  std::shared_ptr<platform::Button> progressButton_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Label> authorLabel_;
  bool constrained_ = false;
};
