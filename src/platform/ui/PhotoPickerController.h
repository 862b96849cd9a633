#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/media/PhotoAsset.h"
#include "platform/ui/NavigationController.h"

namespace platform {

class PhotoGridView;
class PhotoPickerController;

class PhotoPickerControllerDelegate {
 public:
  virtual ~PhotoPickerControllerDelegate() = default;
  // Asked before each selection (not before a cell is unchosen); false refuses it.
  virtual bool photoPickerShouldSelectAsset(PhotoPickerController& picker, const PhotoAsset& asset);
  virtual void photoPickerDidFinishPicking(PhotoPickerController& picker,
                                           const std::vector<PhotoAsset>& assets) = 0;
  // By default the picker goes away.
  virtual void photoPickerDidCancel(PhotoPickerController& picker);
};

// The multi-photo picker over the photo library: a grid of the library's assets (pictures
// only unless told otherwise), the caller's assets chosen in advance; a tap on a cell chooses
// it (when the delegate allows) or unchooses it; "完成" hands the choice over in the order it
// was made, "取消" cancels.
class PhotoPickerController : public NavigationController {
 public:
  // Use make(): the picker builds its screen once it is owned.
  static std::shared_ptr<PhotoPickerController> make(
      std::optional<PhotoAsset::Kind> kind = PhotoAsset::Kind::Image);

  std::shared_ptr<PhotoPickerControllerDelegate> pickerDelegate() const { return delegate_.lock(); }
  void setPickerDelegate(const std::shared_ptr<PhotoPickerControllerDelegate>& delegate) {
    delegate_ = delegate;
  }
  // Assets chosen in advance (those still in the library).
  void setSelectedAssets(const std::vector<PhotoAsset>& assets);
  const std::vector<PhotoAsset>& selectedAssets() const { return chosen_; }
  // What the grid lists.
  const std::vector<PhotoAsset>& assets() const;

  // The person taps the cell of `localIdentifier`; false when there is none.
  bool toggle(const std::string& localIdentifier);
  void finish();
  void cancel();

 private:
  void showGrid();
  void tapped(const PhotoAsset& asset);

  std::optional<PhotoAsset::Kind> kind_;
  std::weak_ptr<PhotoPickerControllerDelegate> delegate_;
  std::vector<PhotoAsset> chosen_;
  std::shared_ptr<PhotoGridView> grid_;
};

}  // namespace platform
