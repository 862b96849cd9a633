#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/CollectionReusableView.h"
#include "platform/ui/Label.h"

// The group's name as a large centred title over the group's covers, wrapping over as many
// lines as it needs.
class YQBookshelfGroupBookHeaderView : public platform::CollectionReusableView {
 public:
  static std::string reuseIdentifier() { return "YQBookshelfGroupBookHeaderView"; }

  YQBookshelfGroupBookHeaderView();

  const std::optional<std::string>& bookname() const { return bookname_; }
  // An equal name changes nothing; a new one replaces the text and lays the header out again.
  void setBookname(std::optional<std::string> bookname);
  const std::shared_ptr<platform::Label>& headerLabel() const { return headerLabel_; }

  // The height a header needs for `bookname`: the text's height at the screen's width less 60
  // plus 94, or the smallest positive height for an empty name. One sizing header, kept for
  // the whole process, measures for every group screen.
  static double heightForBookname(const std::optional<std::string>& bookname);

  void updateConstraints() override;

 private:
  double measuredHeight() const;

  std::optional<std::string> bookname_;
  std::shared_ptr<platform::Label> headerLabel_;
};
