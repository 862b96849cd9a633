#pragma once

#include <memory>
#include <string>

#include "store/YQOfflineModel.h"
#include "widgets/YQCoverRowCell.h"

namespace platform {
class Button;
}  // namespace platform

// A row of the offline list: the cover with the media mark or the download state over it, the
// title and the author.
class YQUserOfflineCell : public YQCoverRowCell {
 public:
  YQUserOfflineCell(platform::TableViewCellStyle style, std::string identifier);

  static std::string reuseIdentifier() { return "YQUserOfflineCell"; }

  void updateWithModel(const YQOfflineModel& record);
  void updateCoverStateWithModel(const YQOfflineModel& record);
  void progressButtonTitle(const std::string& title);
  void prepareForReuse() override;
  std::string className() const override { return "YQUserOfflineCell"; }

  const std::shared_ptr<platform::Button>& progressButton() const { return progressButton_; }

 private:
  void makeConstraints();

  std::shared_ptr<platform::Button> progressButton_;
};
