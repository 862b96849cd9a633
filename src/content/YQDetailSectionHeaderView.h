#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The 30-point bar over the related book and related articles, its title at the bottom left.
class YQDetailSectionHeaderView : public platform::View {
 public:
  explicit YQDetailSectionHeaderView(const platform::Rect& frame);
  static std::string reuseIdentifier() { return "YQDetailSectionHeaderView"; }
  std::string className() const override { return reuseIdentifier(); }

  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> title);
  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }

  using View::updateConstraints;
  void updateConstraints() override;

 private:
  std::optional<std::string> title_;
  std::shared_ptr<platform::Label> titleLabel_;
};
