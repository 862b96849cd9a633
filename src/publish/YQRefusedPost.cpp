/*
 * Copies the recording of a refused post into the photo library and words the message for each
 * outcome. saveRecording checks the file, asks for library access while that is undecided, saves,
 * and reports one Saved value; tell turns such a value into a message that opens with the refusal.
 * Neither calls the other, so the caller carries the result across.
 */
#include "publish/YQRefusedPost.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/YQTool.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/media/PhotoLibrary.h"

void YQRefusedPost::saveRecording(const YQUploadTask& task, std::function<void(Saved)> then) {
  const auto recording = task.recording();
  std::error_code error;
  // With an error_code a missing file sets error instead of throwing, so missing and zero-length
  // files end the same way.
  const auto size = std::filesystem::file_size(recording, error);
  if (error || size == 0) {
    then(Saved::NothingRecorded);
    return;
  }
  // The lambda owns the path and the callback, so it can run after the caller's task reference is
  // gone.
  auto save = [recording, then = std::move(then)] {
    platform::PhotoLibrary::shared().saveVideoAtFileURL(
        recording, [then](bool saved, const auto&, const auto&) {
          platform::MainQueue::shared().async(
              [then, saved] { then(saved ? Saved::Saved : Saved::NotSaved); });
        });
  };
  // The phone asks for the photo library the first time something is saved there.
  using Authorization = platform::AuthorizationStatus;
  if (platform::PhotoLibrary::authorizationStatus() == Authorization::NotDetermined) {
    // The answer itself is ignored: the save is tried either way, and a failure arrives as saved
    // == false.
    platform::PhotoLibrary::requestAuthorization([save](Authorization) { save(); });
  } else {
    save();
  }
}

void YQRefusedPost::tell(const YQUploadTask& task, Saved saved) {
  const std::string refusal = task.refusal.value_or(kPublishRefused);
  switch (saved) {
    case Saved::NothingRecorded:
      YQTool::showMessage(refusal + "，请重新发表");
      return;
    case Saved::Saved:
      YQTool::showMessage(refusal + "，视频已保存到相册");
      return;
    case Saved::NotSaved:
      // The recording stays with its row, and saving it is tried again at the next start.
      platform::Log::error("cannot save the refused recording of " + task.fileName());
      YQTool::showMessage(refusal + "，视频未能保存到相册");
      return;
  }
}
