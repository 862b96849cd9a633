/*
 * Adds the reuse identifier to the view's described facts when one is set.
 */
#include "platform/ui/CollectionReusableView.h"

namespace platform {

void CollectionReusableView::describe(std::vector<std::string>& facts) const {
  View::describe(facts);
  if (!reuseIdentifier_.empty()) facts.push_back("reuse=" + reuseIdentifier_);
}

}  // namespace platform
