#include "platform/ui/CollectionReusableView.h"

namespace platform {

void CollectionReusableView::describe(std::vector<std::string>& facts) const {
  View::describe(facts);
  if (!reuseIdentifier_.empty()) facts.push_back("reuse=" + reuseIdentifier_);
  if (attributes_.zIndex != 0) facts.push_back("z=" + std::to_string(attributes_.zIndex));
}

}  // namespace platform
