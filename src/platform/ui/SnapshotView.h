#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace platform {

// A picture of a view as it was when taken: as large as the view, showing nothing live (its
// texts are not found by text); it keeps the dump of what it shows.
class SnapshotView : public View {
 public:
  static std::shared_ptr<SnapshotView> of(const View& source);

  const std::string& sourceClassName() const { return sourceClass_; }
  // The indented dump of the source at the moment of the snapshot.
  const std::string& picture() const { return picture_; }

  void describe(std::vector<std::string>& facts) const override;

 private:
  std::string sourceClass_;
  std::string picture_;
};

}  // namespace platform
