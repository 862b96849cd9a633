#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/media/AffineTransform.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"

// The cover picker of a video record (a least stand-in: "确定" hands back no image and goes
// back).
class YQRecordVideoChangeCoverViewController : public platform::ViewController {
 public:
  YQRecordVideoChangeCoverViewController();

  std::filesystem::path videoURL;
  platform::AffineTransform videoTransform;
  // Given the chosen cover (none when no frame was shown).
  std::function<void(platform::ImagePtr)> didSelectImage;

  void viewDidLoad() override;
  // "确定".
  void doneAction();

  std::string className() const override { return "YQRecordVideoChangeCoverViewController"; }
};
