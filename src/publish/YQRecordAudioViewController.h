#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"
#include "publish/YQRecordAudioViewControllerDelegate.h"

// The audio recorder screen (a least stand-in: it shows its title and hands back what a test
// or the driver gives it).
class YQRecordAudioViewController : public platform::ViewController {
 public:
  YQRecordAudioViewController();

  std::shared_ptr<YQRecordAudioViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<YQRecordAudioViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  // Hands a recording back to the delegate as the finished screen does.
  void handBack(const std::optional<std::filesystem::path>& fileUrl,
                const std::string& durationFormat);

  std::string className() const override { return "YQRecordAudioViewController"; }

 private:
  std::weak_ptr<YQRecordAudioViewControllerDelegate> delegate_;
};
