#pragma once

#include <memory>
#include <string>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/View.h"

namespace platform {

class Label;

// A section header or footer of a table; the table makes one for a section title. Screens may
// register their own subclasses and dequeue them.
class TableViewHeaderFooterView : public View {
 public:
  TableViewHeaderFooterView();

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  void setReuseIdentifier(std::string identifier) {
    reuseIdentifier_ = std::move(identifier);
    ScreenChanges::mark();
  }
  const std::shared_ptr<View>& contentView() const { return contentView_; }
  // Made on first use.
  const std::shared_ptr<Label>& textLabel();
  virtual void prepareForReuse() {}
  void layoutSubviews() override;

 private:
  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<Label> textLabel_;
};

}  // namespace platform
