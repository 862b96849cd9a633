#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "publish/YQUploadTask.h"

class YQContentApi;
namespace platform {
class ExportSession;
class MovieAsset;
}  // namespace platform

// The steps "发表" takes on a video record before it joins the upload queue, done again for a
// task that was stored at the press and found unexported later (the program ended meanwhile):
// the recorded copy is exported smaller to the task's file, then the cover goes up and the
// record names it (a cover lost or never written is made again from the recording). Reports once,
// on the main queue; dropping the object stops it silently.
class YQUploadTaskExport : public std::enable_shared_from_this<YQUploadTaskExport> {
 public:
  enum class Outcome {
    Ready,         // exported, the cover is up: the task is an ordinary upload now
    FileMissing,   // the recorded copy is gone, or holds no picture
    ExportFailed,  // the video could not be exported
    CoverRefused,  // the cover did not go up (the network): worth trying later
  };
  using Done = std::function<void(Outcome)>;

  static std::shared_ptr<YQUploadTaskExport> start(const YQUploadTaskPtr& task, Done done);
  // Removes from `folder` what exports stopped by the program's end left half written (no
  // export may be running): their files are never named by a task, and as large as a video.
  static void removeLeftOvers(const std::filesystem::path& folder);
  ~YQUploadTaskExport();

  YQUploadTaskExport(YQUploadTaskPtr task, Done done);
  YQUploadTaskExport(const YQUploadTaskExport&) = delete;
  YQUploadTaskExport& operator=(const YQUploadTaskExport&) = delete;

 private:
  // Fills what the press may not have stored before it ended (the picture size, the cover,
  // made from the recording's first picture); false when the recording has no picture.
  bool completeFromRecording(const std::shared_ptr<platform::MovieAsset>& asset);
  void exportVideo();
  void uploadCover();
  void finish(Outcome outcome);

  YQUploadTaskPtr task_;
  Done done_;
  std::shared_ptr<platform::ExportSession> session_;
  std::filesystem::path partial_;
  std::shared_ptr<YQContentApi> contentApi_;
};
