#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace platform {
class Switch;
}

// A composer row with a title and a switch; the title turns pale while the switch is off.
class YQWriteRecordSwitchCell : public platform::TableViewCell {
 public:
  YQWriteRecordSwitchCell();
  static std::string reuseIdentifier() { return "YQWriteRecordSwitchCell"; }

  const std::string& leftTitle() const { return leftTitle_; }
  void setLeftTitle(const std::string& title);
  const std::shared_ptr<platform::Switch>& switchUI() const { return switchUI_; }
  // Given the new state after the person turned the switch.
  std::function<void(bool on)> switchChange;
  // Sets the switch and the title's colour without calling back.
  void setSwitchOn(bool on);

  std::string className() const override { return reuseIdentifier(); }

 private:
  void recolour();

  std::string leftTitle_;
  std::shared_ptr<platform::Switch> switchUI_;
};
