/*
 * Offers a two-way choice as a table row whose whole state is one optional string. Callers set it
 * with setSex and hear of taps through one callback; the views only mirror the string.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace platform {
class Button;
class Control;
class ImageView;
}  // namespace platform

// The boy-or-girl row of the child form. "1" shows the boy chosen; any other value, none
// included, the girl.
class YQBabySexCell : public platform::TableViewCell {
 public:
  using SexCallback = std::function<void(const std::string&)>;

  static std::string reuseIdentifier() { return "YQBabySexCell"; }
  static bool requiresConstraintBasedLayout() { return true; }

  YQBabySexCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
  ~YQBabySexCell() override;

  const std::optional<std::string>& sex() const { return sex_; }
  // Stores and redraws.
  void setSex(std::optional<std::string> sex);
  // Holds a single callback: a second call replaces the first, and an empty one turns reporting
  // off.
  void setDidSelectedSex(SexCallback callback) { didSelectedSex_ = std::move(callback); }

  void selectAction(platform::Control& sender);
  // Redraws from sex_ alone and changes no stored value, so calling it again is harmless.
  void updateSexState();

  // These four are not const because each makes its view when it is first asked for.
  const std::shared_ptr<platform::Button>& boyButton();
  const std::shared_ptr<platform::Button>& girlButton();
  const std::shared_ptr<platform::ImageView>& boyView();
  const std::shared_ptr<platform::ImageView>& girlView();
  const std::shared_ptr<platform::View>& verticalLine() const { return verticalLine_; }

 private:
  std::shared_ptr<platform::Button> makeChoice(const std::string& title);

  // Empty until setSex or the first tap.
  std::optional<std::string> sex_;
  SexCallback didSelectedSex_;
  std::shared_ptr<platform::Button> boyButton_;
  std::shared_ptr<platform::Button> girlButton_;
  std::shared_ptr<platform::ImageView> boyView_;
  std::shared_ptr<platform::ImageView> girlView_;
  std::shared_ptr<platform::View> verticalLine_;
};
