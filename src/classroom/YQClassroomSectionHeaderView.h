#pragma once

#include <memory>
#include <string>

#include "platform/ui/CollectionReusableView.h"

namespace platform {
class Label;
}

// A group header of the channel classroom: its title on the left over a thin bottom line.
class YQClassroomSectionHeaderView : public platform::CollectionReusableView {
 public:
  static std::string reuseIdentifier() { return "YQClassroomSectionHeaderView"; }

  YQClassroomSectionHeaderView();

  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::Layer>& bottomBorder() const { return bottomBorder_; }

  void updateConstraints() override;
  void layoutSubviews() override;
  std::string className() const override { return "YQClassroomSectionHeaderView"; }

 private:
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Layer> bottomBorder_;
  bool constrained_ = false;
};
