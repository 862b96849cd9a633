#pragma once

#include <string>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/CollectionViewLayoutAttributes.h"
#include "platform/ui/View.h"

namespace platform {

// A view a collection places from its layout's attributes: supplementary and decoration views,
// and (as CollectionViewCell) its cells.
class CollectionReusableView : public View {
 public:
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  void setReuseIdentifier(std::string identifier) {
    reuseIdentifier_ = std::move(identifier);
    ScreenChanges::mark();
  }
  // Runs when the collection hands this view out again.
  virtual void prepareForReuse() {}
  // The attributes the view was placed with (frame, alpha, hidden, the 3-D transform and the
  // z index as the layer's depth are already applied).
  virtual void applyLayoutAttributes(const CollectionViewLayoutAttributes& attributes) {
    attributes_ = attributes;
  }
  const CollectionViewLayoutAttributes& layoutAttributes() const { return attributes_; }
  void describe(std::vector<std::string>& facts) const override;

 private:
  std::string reuseIdentifier_;
  CollectionViewLayoutAttributes attributes_;
};

}  // namespace platform
