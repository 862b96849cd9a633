#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/PhotoAsset.h"
#include "platform/ui/ScrollView.h"

namespace platform {

class Button;
class PhotoGridCell;

// The photo library as a grid of cells, four to a row, in the library's order: each cell is a
// button named after its asset's file name (what the driver taps), filled with its picture and,
// when chosen, showing its place in the choice (PhotoGridCell). A movie's cell appears once the
// library's probe of it answers (never for a file that is no movie).
class PhotoGridView : public ScrollView {
 public:
  static constexpr int kColumns = 4;

  // Lays out a cell for each asset; `tapped` gets the asset of a tapped cell.
  void show(std::vector<PhotoAsset> assets, std::function<void(const PhotoAsset&)> tapped);
  // The chosen cells, numbered in the order given.
  void markChosen(const std::vector<PhotoAsset>& chosen);
  // The assets with a cell, in the library's order.
  const std::vector<PhotoAsset>& assets() const { return assets_; }
  std::shared_ptr<Button> cellOf(const std::string& localIdentifier) const;

  void layoutSubviews() override;

 private:
  // Makes the cell of listed_[index].
  void addCell(std::size_t index);

  // What show() was given, and each one's cell (none yet for a movie being probed).
  std::vector<PhotoAsset> listed_;
  std::vector<std::shared_ptr<PhotoGridCell>> cellOfListed_;
  std::function<void(const PhotoAsset&)> tapped_;
  // Counts the calls of show(): a probe's answer for an earlier list is dropped.
  int shown_ = 0;
  std::vector<PhotoAsset> assets_;
  std::vector<std::shared_ptr<PhotoGridCell>> cells_;
  std::vector<PhotoAsset> chosen_;
};

}  // namespace platform
