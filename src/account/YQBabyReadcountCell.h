#pragma once

#include <memory>
#include <string>
#include <vector>

#include "account/YQBabyArcLayer.h"
#include "platform/ui/TableViewCell.h"

class YQBabyModel;
namespace platform {
class Label;
}

// The reading-count row of the child profile: the number of courses, the number of days, and
// the child's percentile among all children as a text inside a ring.
class YQBabyReadcountCell : public platform::TableViewCell {
 public:
  static std::string reuseIdentifier() { return "YQBabyReadcountCell"; }
  static bool requiresConstraintBasedLayout() { return true; }
  static constexpr double kRowHeight = 160;
  static constexpr double kRingSize = 108;

  YQBabyReadcountCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
  ~YQBabyReadcountCell() override;

  void updateWithBaby(const std::shared_ptr<YQBabyModel>& baby);
  // Where the arc of percentile `p` ends: p × 2π / 100 − π/2, starting from the top.
  static double endAngle(double percentile);

  const std::shared_ptr<platform::Label>& readLabel() const { return readLabel_; }
  const std::shared_ptr<platform::Label>& readCountLabel() const { return readCountLabel_; }
  const std::shared_ptr<platform::Label>& daysLabel() const { return daysLabel_; }
  const std::shared_ptr<platform::Label>& daysCountLabel() const { return daysCountLabel_; }
  const std::shared_ptr<platform::Label>& rankLabel() const { return rankLabel_; }
  const YQBabyArcLayer& cycleLayer() const { return cycleLayer_; }
  const YQBabyArcLayer& rankLayer() const { return rankLayer_; }
  double currentEndAngle() const { return endAngle_; }

  void layoutSubviews() override;
  void describe(std::vector<std::string>& facts) const override;

 private:
  std::shared_ptr<platform::Label> readLabel_;
  std::shared_ptr<platform::Label> readCountLabel_;
  std::shared_ptr<platform::Label> daysLabel_;
  std::shared_ptr<platform::Label> daysCountLabel_;
  std::shared_ptr<platform::Label> rankLabel_;
  YQBabyArcLayer cycleLayer_;
  YQBabyArcLayer rankLayer_;
  double endAngle_;
};
