#pragma once

#include "platform/media/CaptureTypes.h"

namespace platform {

// The link between a session's input and one output, for one media type; outputs name it with
// each delivery so that a delegate of several outputs tells their buffers apart.
class CaptureConnection {
 public:
  explicit CaptureConnection(MediaType type) : mediaType_(type) {}
  MediaType mediaType() const { return mediaType_; }

 private:
  MediaType mediaType_;
};

}  // namespace platform
