#pragma once

#include "platform/media/CaptureConnection.h"
#include "platform/media/SampleBuffer.h"

namespace platform {

class CaptureOutput;

// Hears the buffers of a video or audio data output, on the queue given with it.
class CaptureSampleBufferDelegate {
 public:
  virtual ~CaptureSampleBufferDelegate() = default;
  virtual void captureOutputDidOutputSampleBuffer(CaptureOutput& output,
                                                  const SampleBufferPtr& buffer,
                                                  CaptureConnection& connection) = 0;
};

}  // namespace platform
