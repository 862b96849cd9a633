/*
 * Holds what a tab displays and tells one listener when it changes. The setters for title, images
 * and badge store the value, call changed() and then mark a screen change; the listener runs
 * synchronously inside the setter.
 */
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/Image.h"

namespace platform {

// A tab's title, image and selected image (and badge).
class TabBarItem {
 public:
  TabBarItem() = default;
  TabBarItem(std::optional<std::string> title, ImagePtr image, ImagePtr selectedImage)
      : title_(std::move(title)),
        image_(std::move(image)),
        selectedImage_(std::move(selectedImage)) {}

  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> title) {
    // Stored before the call, since the tab bar reads the item again from within its listener.
    title_ = std::move(title), changed();
    ScreenChanges::mark();
  }
  const ImagePtr& image() const { return image_; }
  void setImage(ImagePtr image) {
    image_ = std::move(image), changed();
    ScreenChanges::mark();
  }
  const ImagePtr& selectedImage() const { return selectedImage_; }
  void setSelectedImage(ImagePtr image) {
    selectedImage_ = std::move(image), changed();
    ScreenChanges::mark();
  }
  const std::optional<std::string>& badgeValue() const { return badge_; }
  void setBadgeValue(std::optional<std::string> badge) {
    badge_ = std::move(badge), changed();
    ScreenChanges::mark();
  }
  int tag() const { return tag_; }
  void setTag(int tag) {
    // Does not call changed(), so a new tag causes no reload of the bar.
    tag_ = tag;
    ScreenChanges::mark();
  }

  // Told of every change (the tab bar that shows the item).
  void setOnChange(std::function<void()> onChange) {
    // Replaces the previous listener, so an item given to two bars reports to the later one; an
    // empty function detaches it.
    onChange_ = std::move(onChange);
    ScreenChanges::mark();
  }

 private:
  void changed() {
    if (onChange_) onChange_();
  }
  std::optional<std::string> title_;
  ImagePtr image_;
  ImagePtr selectedImage_;
  std::optional<std::string> badge_;
  int tag_ = 0;
  std::function<void()> onChange_;
};

}  // namespace platform
