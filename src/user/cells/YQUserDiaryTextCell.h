#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class YQUserArticleModel;
namespace platform {
class Label;
}

// A time-line row of one of the user's own text records (a stand-in until the user centre
// lands: it shows the record's title).
class YQUserDiaryTextCell : public platform::TableViewCell {
 public:
  static std::string reuseIdentifier() { return "YQUserDiaryTextCell"; }

  YQUserDiaryTextCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
  ~YQUserDiaryTextCell() override;

  void updateWithModel(const std::shared_ptr<YQUserArticleModel>& model);
  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }

 private:
  std::shared_ptr<platform::Label> titleLabel_;
};
