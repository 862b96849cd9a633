/*
 * Keeps a content's text and shows it in a single label. Text enters through setContent, and the
 * layout overrides place the label and set its wrapping width.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/LinkLabel.h"
#include "platform/ui/TableViewCell.h"

// The plain text body of a content.
class YQDetailContentCell : public platform::TableViewCell {
 public:
  YQDetailContentCell(platform::TableViewCellStyle style, std::string identifier);
  static std::string reuseIdentifier() { return "YQDetailContentCell"; }
  std::string className() const override { return reuseIdentifier(); }

  const std::optional<std::string>& content() const { return content_; }
  void setContent(std::optional<std::string> content);
  const std::shared_ptr<platform::LinkLabel>& descLabel() const { return descLabel_; }

  using TableViewCell::updateConstraints;
  void updateConstraints() override;
  void prepareForReuse() override;
  void layoutSubviews() override;

 private:
  // Kept apart from the label: prepareForReuse empties the label but leaves this value until the
  // next setContent.
  std::optional<std::string> content_;
  std::shared_ptr<platform::LinkLabel> descLabel_;
};
