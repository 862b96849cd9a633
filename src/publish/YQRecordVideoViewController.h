#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"
#include "publish/YQRecordVideoViewControllerDelegate.h"

// The video recorder screen (a least stand-in: it shows its title and hands back what a test
// or the driver gives it).
class YQRecordVideoViewController : public platform::ViewController {
 public:
  YQRecordVideoViewController();

  std::shared_ptr<YQRecordVideoViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<YQRecordVideoViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  // Hands a recording back to the delegate as the finished screen does.
  void handBack(const std::optional<std::filesystem::path>& fileUrl,
                const std::string& durationFormat);

  std::string className() const override { return "YQRecordVideoViewController"; }

 private:
  std::weak_ptr<YQRecordVideoViewControllerDelegate> delegate_;
};
