#pragma once

#include <functional>

#include "publish/YQUploadTask.h"

// A post the other side refused for what it is can never go out as it is: its recording is
// saved to the photo library, so that the user keeps what was recorded, and the user is told
// why the post ended and where the recording went.
class YQRefusedPost {
 public:
  // Why a post ends refused, when the other side gave no words of its own.
  static constexpr const char* kUploadRefused = "视频上传失败";
  static constexpr const char* kPublishRefused = "内容保存失败";

  enum class Saved {
    NothingRecorded,  // no recording that could be kept
    Saved,
    NotSaved,  // the photo library did not take it: worth trying again later
  };

  // Saves the task's recording to the photo library (asking for it the first time something is
  // saved there); `then` runs on the main thread: at once when nothing was recorded.
  static void saveRecording(const YQUploadTask& task, std::function<void(Saved)> then);
  // Tells the user why the post ended and what became of its recording.
  static void tell(const YQUploadTask& task, Saved saved);
};
