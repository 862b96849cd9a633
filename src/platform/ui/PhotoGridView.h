#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/PhotoAsset.h"
#include "platform/ui/ScrollView.h"

namespace platform {

class Button;

// The photo library as a grid of cells, four to a row, in the library's order: each cell is a
// button named after its asset's file name (what the driver taps), showing the picture at the
// cell's size and, when chosen, its place in the choice.
class PhotoGridView : public ScrollView {
 public:
  static constexpr int kColumns = 4;

  // Lays out a cell for each asset; `tapped` gets the asset of a tapped cell.
  void show(std::vector<PhotoAsset> assets, std::function<void(const PhotoAsset&)> tapped);
  // The chosen cells, numbered in the order given.
  void markChosen(const std::vector<PhotoAsset>& chosen);
  const std::vector<PhotoAsset>& assets() const { return assets_; }
  std::shared_ptr<Button> cellOf(const std::string& localIdentifier) const;

  void layoutSubviews() override;

 private:
  std::vector<PhotoAsset> assets_;
  std::vector<std::shared_ptr<Button>> cells_;
};

}  // namespace platform
