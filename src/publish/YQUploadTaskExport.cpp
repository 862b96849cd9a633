#include "publish/YQUploadTaskExport.h"

#include <system_error>
#include <utility>

#include "foundation/YQPixelImage.h"
#include "platform/base/MainQueue.h"
#include "platform/media/ExportSession.h"
#include "platform/media/MovieAsset.h"
#include "records/YQContentDetailModel.h"
#include "service/YQContentApi.h"

std::shared_ptr<YQUploadTaskExport> YQUploadTaskExport::start(const YQUploadTaskPtr& task,
                                                              Done done) {
  auto work = std::make_shared<YQUploadTaskExport>(task, std::move(done));
  work->exportVideo();
  return work;
}

YQUploadTaskExport::YQUploadTaskExport(YQUploadTaskPtr task, Done done)
    : task_(std::move(task)), done_(std::move(done)) {}

YQUploadTaskExport::~YQUploadTaskExport() {
  if (session_) session_->cancelExport();
}

void YQUploadTaskExport::finish(Outcome outcome) {
  session_.reset();
  contentApi_.reset();
  if (auto done = std::exchange(done_, nullptr)) done(outcome);
}

void YQUploadTaskExport::exportVideo() {
  std::error_code error;
  if (!std::filesystem::exists(task_->recordedFileURL(), error) ||
      !std::filesystem::exists(task_->coverFileURL(), error)) {
    auto weak = weak_from_this();
    platform::MainQueue::shared().async([weak] {
      if (auto self = weak.lock()) self->finish(Outcome::FileMissing);
    });
    return;
  }
  const auto output = task_->fileURL();
  std::filesystem::remove(output, error);
  session_ = platform::ExportSession::exportSessionWithAsset(
      platform::MovieAsset::assetWithURL(task_->recordedFileURL()),
      platform::ExportSession::kPresetMediumQuality);
  session_->setOutputURL(output);
  session_->setOutputFileType("mp4");
  session_->setShouldOptimizeForNetworkUse(true);
  std::weak_ptr<YQUploadTaskExport> weak = weak_from_this();
  std::weak_ptr<platform::ExportSession> weakSession = session_;
  session_->exportAsynchronouslyWithCompletionHandler([weak, weakSession] {
    auto session = weakSession.lock();
    const bool exported =
        session && session->status() == platform::ExportSession::Status::Completed;
    platform::MainQueue::shared().async([weak, exported] {
      auto self = weak.lock();
      if (!self || !self->session_) return;
      self->session_.reset();
      if (!exported) {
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
