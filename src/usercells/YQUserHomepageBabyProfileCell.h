#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class YQBabyModel;
namespace platform {
class Label;
class ShapeLayer;
}  // namespace platform

// The child card of a homepage that shows one child's records: nickname, age, sex, books read
// and days of reading on the left, and on the right a grey ring whose theme-coloured arc gives
// the child's reading rank among all children, around the rank text. 210 points high.
class YQUserHomepageBabyProfileCell : public platform::TableViewCell {
 public:
  static constexpr double kRowHeight = 210;
  static std::string reuseIdentifier() { return "YQUserHomepageBabyProfileCell"; }

  YQUserHomepageBabyProfileCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
  ~YQUserHomepageBabyProfileCell() override;

  // Fills the card from the child; a child without a rank is given "80%", which it keeps.
  void updateWithModel(const std::shared_ptr<YQBabyModel>& baby);
  // Where the arc of a percentage ends: 0 at the top of the ring, 100 a full turn clockwise.
  static double endAngle(double percentage);

  const std::shared_ptr<platform::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<platform::Label>& nameDescLabel() const { return nameDescLabel_; }
  const std::shared_ptr<platform::Label>& ageLabel() const { return ageLabel_; }
  const std::shared_ptr<platform::Label>& ageDescLabel() const { return ageDescLabel_; }
  const std::shared_ptr<platform::Label>& sexLabel() const { return sexLabel_; }
  const std::shared_ptr<platform::Label>& sexDescLabel() const { return sexDescLabel_; }
  const std::shared_ptr<platform::Label>& readLabel() const { return readLabel_; }
  const std::shared_ptr<platform::Label>& readCountLabel() const { return readCountLabel_; }
  const std::shared_ptr<platform::Label>& daysLabel() const { return daysLabel_; }
  const std::shared_ptr<platform::Label>& daysCountLabel() const { return daysCountLabel_; }
  const std::shared_ptr<platform::Label>& rankLabel() const { return rankLabel_; }
  const std::shared_ptr<platform::ShapeLayer>& cycleLayer() const { return cycleLayer_; }
  const std::shared_ptr<platform::ShapeLayer>& rankLayer() const { return rankLayer_; }
  double currentEndAngle() const { return endAngle_; }

  using View::updateConstraints;
  void updateConstraints() override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::Label> nameLabel_;
  std::shared_ptr<platform::Label> nameDescLabel_;
  std::shared_ptr<platform::Label> ageLabel_;
  std::shared_ptr<platform::Label> ageDescLabel_;
  std::shared_ptr<platform::Label> sexLabel_;
  std::shared_ptr<platform::Label> sexDescLabel_;
  std::shared_ptr<platform::Label> readLabel_;
  std::shared_ptr<platform::Label> readCountLabel_;
  std::shared_ptr<platform::Label> daysLabel_;
  std::shared_ptr<platform::Label> daysCountLabel_;
  std::shared_ptr<platform::Label> rankLabel_;
  std::shared_ptr<platform::ShapeLayer> cycleLayer_;
  std::shared_ptr<platform::ShapeLayer> rankLayer_;
  double endAngle_;
};
