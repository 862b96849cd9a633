/*
 * Takes a still picture of a view by copying its size, class name and text dump, so later changes
 * to the source do not reach it.
 */
#include "platform/ui/SnapshotView.h"

#include "platform/ui/ViewTreeDump.h"

namespace platform {

std::shared_ptr<SnapshotView> SnapshotView::of(const View& source) {
  auto snapshot = std::make_shared<SnapshotView>();
  snapshot->setFrame({{0, 0}, source.bounds().size});
  snapshot->sourceClass_ = source.className();
  snapshot->picture_ = ViewTreeDump::dump(source);
  return snapshot;
}

void SnapshotView::describe(std::vector<std::string>& facts) const {
  facts.push_back("of " + sourceClass_);
  View::describe(facts);
}

}  // namespace platform
