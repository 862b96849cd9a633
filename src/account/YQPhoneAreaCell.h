#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class YQAreaModel;
namespace platform {
class Label;
}

// A row of the area-code picker: the name at the left, the calling code (without "+") at the
// right.
class YQPhoneAreaCell : public platform::TableViewCell {
 public:
  static std::string reuseIdentifier() { return "YQPhoneAreaCell"; }

  YQPhoneAreaCell(platform::TableViewCellStyle style, std::string reuseIdentifier);

  const std::shared_ptr<YQAreaModel>& areaModel() const { return areaModel_; }
  void setAreaModel(std::shared_ptr<YQAreaModel> model);
  const std::shared_ptr<platform::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<platform::Label>& codeLabel() const { return codeLabel_; }

 private:
  std::shared_ptr<YQAreaModel> areaModel_;
  std::shared_ptr<platform::Label> nameLabel_;
  std::shared_ptr<platform::Label> codeLabel_;
};
