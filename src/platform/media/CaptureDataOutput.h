#pragma once

#include <memory>

#include "platform/media/CaptureOutput.h"
#include "platform/media/CaptureSampleBufferDelegate.h"

namespace platform {

// A video or audio data output: every buffer of its kind goes to its delegate on the delegate's
// serial queue. A video output drops a frame that arrives while its delegate is still busy with
// the last one, unless it is told to keep late frames.
class CaptureDataOutput : public CaptureOutput {
 public:
  static std::shared_ptr<CaptureDataOutput> videoDataOutput();
  static std::shared_ptr<CaptureDataOutput> audioDataOutput();
  explicit CaptureDataOutput(MediaType type);

  void setSampleBufferDelegate(std::weak_ptr<CaptureSampleBufferDelegate> delegate,
                               std::shared_ptr<SerialQueue> queue);
  bool alwaysDiscardsLateVideoFrames() const;
  void setAlwaysDiscardsLateVideoFrames(bool discards);

 protected:
  void take(const SampleBufferPtr& buffer) override;

 private:
  std::weak_ptr<CaptureSampleBufferDelegate> delegate_;
  bool discardsLate_;
};

using CaptureDataOutputPtr = std::shared_ptr<CaptureDataOutput>;

}  // namespace platform
