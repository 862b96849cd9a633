/*
 * Runs a photo choice on a grid screen with Cancel and Done buttons. Taps and toggle() both end in
 * tapped(), which edits chosen_, the choice in order, and has the grid renumber its badges. Done
 * and Cancel go to the delegate, or simply dismiss the picker when there is none. Use make(),
 * since the other methods need the grid it sets up.
 */
#include "platform/ui/PhotoPickerController.h"

#include <algorithm>

#include "platform/base/ScreenChanges.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PhotoGridView.h"

namespace platform {

bool PhotoPickerControllerDelegate::photoPickerShouldSelectAsset(PhotoPickerController&,
                                                                 const PhotoAsset&) {
  return true;
}

// The default closes the picker; an override has to do so itself, as cancel() does not dismiss
// when there is a delegate.
void PhotoPickerControllerDelegate::photoPickerDidCancel(PhotoPickerController& picker) {
  picker.dismiss(true);
}

std::shared_ptr<PhotoPickerController> PhotoPickerController::make(
    std::optional<PhotoAsset::Kind> kind) {
  auto picker = std::make_shared<PhotoPickerController>();
  picker->kind_ = kind;
  // Cannot move into a constructor: showGrid() calls shared_from_this(), which needs an owning
  // shared pointer first.
  picker->showGrid();
  return picker;
}

void PhotoPickerController::showGrid() {
  auto screen = std::make_shared<ViewController>();
  screen->setTitle("照片");
  // The phone's picker is white behind its grid: the screen it is presented over never shows.
  screen->view()->setBackgroundColor(Color::white());
  // The button and cell handlers belong to views the picker itself holds, so a strong pointer in
  // them would keep it alive in a cycle.
  std::weak_ptr<PhotoPickerController> weak =
      std::static_pointer_cast<PhotoPickerController>(shared_from_this());
  screen->navigationItem()->setLeftBarButtonItem(
      BarButtonItem::withSystemItem(BarButtonSystemItem::Cancel, [weak](BarButtonItem&) {
        if (auto self = weak.lock()) self->cancel();
      }));
  screen->navigationItem()->setRightBarButtonItem(
      BarButtonItem::withSystemItem(BarButtonSystemItem::Done, [weak](BarButtonItem&) {
        if (auto self = weak.lock()) self->finish();
      }));
  grid_ = std::make_shared<PhotoGridView>();
  grid_->setFrame(screen->view()->bounds());
  grid_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  screen->view()->addSubview(grid_);
  grid_->show(PhotoLibrary::shared().fetchAssets(kind_), [weak](const PhotoAsset& asset) {
    if (auto self = weak.lock()) self->tapped(asset);
  });
  setViewControllers({screen});
}

const std::vector<PhotoAsset>& PhotoPickerController::assets() const { return grid_->assets(); }

void PhotoPickerController::setSelectedAssets(const std::vector<PhotoAsset>& assets) {
  ScreenChanges::mark();
  chosen_.clear();
  for (const auto& asset : assets) {
    const auto& listed = grid_->assets();
    // Assets without a cell are dropped, including a movie whose probe has not answered yet. The
    // delegate is not asked here.
    if (std::find(listed.begin(), listed.end(), asset) != listed.end()) chosen_.push_back(asset);
  }
  grid_->markChosen(chosen_);
}

// Acts as a tap on that asset would. True means only that the asset has a cell: the delegate may
// still have refused it.
bool PhotoPickerController::toggle(const std::string& localIdentifier) {
  const auto& listed = grid_->assets();
  const auto found = std::find_if(listed.begin(), listed.end(), [&](const PhotoAsset& asset) {
    return asset.localIdentifier == localIdentifier;
  });
  if (found == listed.end()) return false;
  tapped(*found);
  return true;
}

void PhotoPickerController::tapped(const PhotoAsset& asset) {
  // Keeps the picker alive through the delegate call, which might release its last other owner.
  auto keep = std::static_pointer_cast<PhotoPickerController>(shared_from_this());
  const auto place = std::find(chosen_.begin(), chosen_.end(), asset);
  if (place != chosen_.end()) {
    // Later choices move up: with A, B, C chosen, removing A leaves B as 1 and C as 2.
    chosen_.erase(place);
  } else {
    auto delegate = pickerDelegate();
    // Asked only when adding, so a choice can be taken back without the delegate's consent.
    if (delegate && !delegate->photoPickerShouldSelectAsset(*this, asset)) return;
    chosen_.push_back(asset);
  }
  grid_->markChosen(chosen_);
}

void PhotoPickerController::finish() {
  auto keep = std::static_pointer_cast<PhotoPickerController>(shared_from_this());
  // A copy, so the delegate's list stays the same even if it changes the selection during the
  // call.
  const auto chosen = chosen_;
  if (auto delegate = pickerDelegate()) {
    // An empty choice is reported too, and dismissing is left to the delegate.
    delegate->photoPickerDidFinishPicking(*this, chosen);
  } else {
    dismiss(true);
  }
}

void PhotoPickerController::cancel() {
  auto keep = std::static_pointer_cast<PhotoPickerController>(shared_from_this());
  if (auto delegate = pickerDelegate()) {
    delegate->photoPickerDidCancel(*this);
  } else {
    dismiss(true);
  }
}

}  // namespace platform
