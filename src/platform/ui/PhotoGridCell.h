#pragma once

#include <memory>
#include <optional>

#include "platform/media/PhotoAsset.h"
#include "platform/ui/Button.h"

namespace platform {

class ImageView;
class Label;

// One cell of the photo grid, as a phone's picker shows it: the picture fills the cell (its
// middle, cut to the square), a movie shows its file name in white on a dark cell, and a chosen
// cell carries its place in the choice in a badge at its corner. Named after its asset's file
// name, which is what the driver taps.
class PhotoGridCell : public Button {
 public:
  explicit PhotoGridCell(const PhotoAsset& asset);

  // The cell's place in the choice (from 1), or none when it is not chosen.
  void setPlace(std::optional<int> place);

  void layoutSubviews() override;

 private:
  std::shared_ptr<ImageView> photo_;
  std::shared_ptr<Label> badge_;
};

}  // namespace platform
