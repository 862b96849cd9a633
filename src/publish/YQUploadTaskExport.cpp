/*
 * Turns a kept recording into a task whose video and cover are ready, as a chain of asynchronous
 * steps. The record's missing size and cover are filled in from the recording, the movie is
 * exported to a partial file, that file is moved onto the task's own, and then the cover is sent.
 * Each outcome is reported through finish(). The callbacks hold weak references, so the caller has
 * to keep the returned object until the answer comes. The task's record is changed in place, but
 * its stage is left as it was.
 */
#include "publish/YQUploadTaskExport.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <system_error>
#include <utility>

#include "foundation/YQPixelImage.h"
#include "foundation/YQTool.h"
#include "platform/base/MainQueue.h"
#include "platform/media/AssetImageGenerator.h"
#include "platform/media/ExportSession.h"
#include "platform/media/MovieAsset.h"
#include "publish/YQRecordVideoChangeCoverViewController.h"
#include "records/YQContentDetailModel.h"
#include "service/YQContentApi.h"

namespace {
// A partial export is written beside the task's file as "<name>-exporting<N>.mp4".
constexpr const char* kPartialMark = "-exporting";

// Has to agree with the name built in exportVideo(). "clip-exporting3.mp4" matches;
// "clip-exporting.mp4" and "clip-exporting3a.mp4" do not, so a task's own file is not taken for a
// partial one merely because its name contains the mark.
bool isPartialExport(const std::filesystem::path& file) {
  const std::string stem = file.stem().string();
  const auto mark = stem.rfind(kPartialMark);
  if (file.extension() != ".mp4" || mark == std::string::npos) return false;
  const std::string number = stem.substr(mark + std::string(kPartialMark).size());
  return !number.empty() &&
         std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

void YQUploadTaskExport::removeLeftOvers(const std::filesystem::path& folder) {
  std::error_code error;
  // With the error argument a folder that cannot be opened gives an empty loop instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (!isPartialExport(entry.path())) continue;
    std::error_code ignored;
    std::filesystem::remove(entry.path(), ignored);
  }
}

std::shared_ptr<YQUploadTaskExport> YQUploadTaskExport::start(const YQUploadTaskPtr& task,
                                                              Done done) {
  auto work = std::make_shared<YQUploadTaskExport>(task, std::move(done));
  // Called after construction because weak_from_this() yields nothing until a shared_ptr owns the
  // object.
  work->exportVideo();
  return work;
}

YQUploadTaskExport::YQUploadTaskExport(YQUploadTaskPtr task, Done done)
    : task_(std::move(task)), done_(std::move(done)) {}

YQUploadTaskExport::~YQUploadTaskExport() {
  // session_ is set just while an export runs. Once it has been reset, the partial file has been
  // moved or removed and there is nothing to cancel. The callback is not called from here.
  if (!session_) return;
  session_->cancelExport();
  std::error_code ignored;
  std::filesystem::remove(partial_, ignored);
}

void YQUploadTaskExport::finish(Outcome outcome) {
  session_.reset();
  contentApi_.reset();
  // Emptied before the call, so a second finish() finds no callback and reports nothing.
  if (auto done = std::exchange(done_, nullptr)) done(outcome);
}

namespace {
// A quarter turn either way shows the track's height as the video's width.
bool turnsAQuarter(const platform::AffineTransform& t) {
  // Holds for exact quarter turns. A half turn has b and c at 0 and keeps width and height as they
  // are.
  return (t.b == 1 && t.c == -1) || (t.b == -1 && t.c == 1);
}

// Rounded to an integer first, since to_string on a double would give "1080.000000" instead of
// "1080".
std::string asWholeNumber(double value) { return std::to_string(std::llround(value)); }
}  // namespace

bool YQUploadTaskExport::completeFromRecording(const std::shared_ptr<platform::MovieAsset>& asset) {
  const auto tracks = asset->tracksWithMediaType(platform::MediaType::Video);
  if (tracks.empty()) return false;
  const auto& track = tracks.front();
  if (!task_->detailModel) task_->detailModel = std::make_shared<YQContentDetailModel>();
  auto& record = *task_->detailModel;
  // The press stores the row before it reads the movie: a program ending meanwhile leaves the
  // size to this step.
  if (YQTool::isEmptyString(record.video_width) || YQTool::isEmptyString(record.video_height)) {
    // A track of 1920 by 1080 with a quarter turn is recorded as width "1080" and height "1920".
    // Both values are written even if just one was missing, so they always belong together.
    const bool turned = turnsAQuarter(track.preferredTransform);
    record.video_width = asWholeNumber(turned ? track.naturalHeight : track.naturalWidth);
    record.video_height = asWholeNumber(turned ? track.naturalWidth : track.naturalHeight);
  }
  std::error_code error;
  // An existing cover is left alone, as it may be the one the user chose.
  if (std::filesystem::exists(task_->coverFileURL(), error)) return true;
  // The chosen cover is gone (or was never written): the first picture of the recording.
  platform::AssetImageGenerator generator(asset);
  auto frame = generator.copyImageAtTime(platform::MediaTime::seconds(0, 600));
  if (!frame) return false;
  auto cover = YQRecordVideoChangeCoverViewController::imageOfFrame(
      *frame,
      YQRecordVideoChangeCoverViewController::orientationOfTransform(track.preferredTransform));
  if (!cover) return false;
  const std::string bytes = cover->pngData();
  std::ofstream out(task_->coverFileURL(), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushed before the result is read, so that a write failing late, on a full disk for instance,
  // is still noticed.
  return static_cast<bool>(out.flush());
}

void YQUploadTaskExport::exportVideo() {
  std::error_code error;
  // Read once for the size, the cover and the export.
  platform::MovieAssetPtr asset;
  if (std::filesystem::exists(task_->recordedFileURL(), error)) {
    asset = platform::MovieAsset::assetWithURL(task_->recordedFileURL());
  }
  if (!asset || !completeFromRecording(asset)) {
    auto weak = weak_from_this();
    // Reported through the queue, not directly: start() has not returned yet, and the caller would
    // hear the answer before holding the object.
    platform::MainQueue::shared().async([weak] {
      if (auto self = weak.lock()) self->finish(Outcome::FileMissing);
    });
    return;
  }
  // Written under a name of its own and moved into place whole: an export given up (the program
  // or the queue stopped it) never leaves half a file where the upload reads.
  static std::atomic<unsigned> exports{0};
  const auto output = task_->fileURL();
  // For "clip.mp4" the first export of a run writes "clip-exporting1.mp4". The counter keeps
  // exports of one run apart, and staying in the same folder lets the later rename be a plain
  // move.
  partial_ = output.parent_path() / (output.stem().string() + kPartialMark +
                                     std::to_string(++exports) + output.extension().string());
  // The counter starts again with each run, so a file left by an earlier one may bear this very
  // name.
  std::filesystem::remove(partial_, error);
  session_ = platform::ExportSession::exportSessionWithAsset(
      asset, platform::ExportSession::kPresetMediumQuality);
  session_->setOutputURL(partial_);
  session_->setOutputFileType("mp4");
  session_->setShouldOptimizeForNetworkUse(true);
  std::weak_ptr<YQUploadTaskExport> weak = weak_from_this();
  // Held weakly because the session keeps the handler: a strong reference would make the two keep
  // each other alive.
  std::weak_ptr<platform::ExportSession> weakSession = session_;
  session_->exportAsynchronouslyWithCompletionHandler([weak, weakSession] {
    auto session = weakSession.lock();
    const bool exported =
        session && session->status() == platform::ExportSession::Status::Completed;
    // The rest runs on the main queue, where the object's members can be changed without a lock.
    platform::MainQueue::shared().async([weak, exported] {
      auto self = weak.lock();
      if (!self || !self->session_) return;
      // From here the destructor no longer removes the partial file, so the failure branch below
      // does it itself.
      self->session_.reset();
      std::error_code moved;
      // Replaces whatever lies at the task's path. A failed move sets the error code and is
      // treated like a failed export.
      if (exported) std::filesystem::rename(self->partial_, self->task_->fileURL(), moved);
      if (!exported || moved) {
        std::error_code ignored;
        std::filesystem::remove(self->partial_, ignored);
        self->finish(Outcome::ExportFailed);
        return;
      }
      self->uploadCover();
    });
  });
}

void YQUploadTaskExport::uploadCover() {
  auto cover = YQPixelImage::fromFile(task_->coverFileURL());
  if (!cover) {
    finish(Outcome::FileMissing);
    return;
  }
  // Kept in a member so that the service object lasts while the call is under way; finish() lets
  // it go.
  contentApi_ = std::make_shared<YQContentApi>();
  std::weak_ptr<YQUploadTaskExport> weak = weak_from_this();
  contentApi_->uploadVideoCover(cover, [weak](std::optional<std::string> address) {
    auto self = weak.lock();
    if (!self) return;
    if (!address) {
      self->finish(Outcome::CoverRefused);
      return;
    }
    if (!self->task_->detailModel) {
      self->task_->detailModel = std::make_shared<YQContentDetailModel>();
    }
    self->task_->detailModel->cover = *address;
    self->finish(Outcome::Ready);
  });
}
