/*
 * Takes one composed record from the press to its end, as a chain of asynchronous steps that hand
 * their results on through draft_, model and imageIds. publish picks the chain by record type:
 * text goes straight to addContent, photos pass through uploadImages first, and audio and video
 * pass through setupThirdServer and isWiFiForVideo. Audio then joins addContent, while a video is
 * exported, has its cover uploaded and is handed to the upload queue. The callbacks hold the
 * publisher weakly, so a late answer does not keep it alive. fail ends a press early and drops a
 * video task still held in keptTask_.
 */
#include "publish/YQRecordPublisher.h"

#include <cstdio>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "foundation/YQGlobalConfig.h"
#include "foundation/YQNetMonitor.h"
#include "foundation/YQPixelImage.h"
#include "foundation/YQTool.h"
#include "platform/base/Archiver.h"
#include "platform/base/BackgroundPool.h"
#include "platform/base/Crypto.h"
#include "platform/base/Folders.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/media/ExportSession.h"
#include "platform/media/MovieAsset.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/media/PictureDecoder.h"
#include "platform/net/Error.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "publish/YQAliyunViewModel.h"
#include "publish/YQRecordVideoChangeCoverViewController.h"
#include "publish/YQUploadManager.h"
#include "publish/YQUploadNames.h"
#include "publish/YQUploadTask.h"
#include "records/YQBabyModel.h"
#include "records/YQContentDetailModel.h"
#include "service/YQAccountOutbox.h"
#include "service/YQContentApi.h"
#include "service/YQOutbox.h"
#include "service/YQOutboxKinds.h"
#include "widgets/YQImage.h"

namespace {

// The side, in points, at which each photo is read from the library.
constexpr double kPublishedPhotoSide = 540;
// A photo whose PNG is this large or larger is reduced before it goes up.
constexpr std::size_t kLargePhotoBytes = 3 * 8192;
constexpr long long kLargePhotoMaxKiB = 2048;
constexpr double kExportHudOffset = -100;
// The record could not be stored on the device: nothing is promised, the screen stays.
constexpr const char* kNotKept = "视频保存失败，请重试";

// The service's content type of each record type.
const char* contentTypeOf(long recordType) {
  // Types 1 to 3 keep their number as a string; a text record, type 0, has no case of its own and
  // becomes "5" through the default, as would an unlisted value.
  switch (recordType) {
    case 1:
      return "1";
    case 2:
      return "2";
    case 3:
      return "3";
    default:
      return "5";
  }
}

// Rounds to the nearest integer and prints no decimal point, so 1079.6 becomes "1080".
std::string wholeNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0lf", value);
  return text;
}

// A quarter turn either way shows the track's height as the video's width.
bool isQuarterTurn(const platform::AffineTransform& t) {
  // The comparison is exact. A half turn has b and c at 0 and so does not count, which is right
  // because it leaves width and height as they were.
  return (t.b == 1 && t.c == -1) || (t.b == -1 && t.c == 1);
}

}  // namespace

// The publisher must be owned by a shared_ptr before publish is called: the steps use
// shared_from_this, which throws std::bad_weak_ptr without such an owner. The screen is held
// weakly so that the publisher does not prolong its life.
YQRecordPublisher::YQRecordPublisher(std::weak_ptr<platform::ViewController> screen)
    : screen_(std::move(screen)), contentApi_(std::make_shared<YQContentApi>()) {}

YQRecordPublisher::~YQRecordPublisher() = default;

void YQRecordPublisher::endPress() {
  if (pressEnded) pressEnded();
}

// keptTask_ is emptied before the queue is told, so a second failure in the same press cannot drop
// the task twice. Text, photo and audio presses hold no such task and go straight to the message.
void YQRecordPublisher::fail(const std::string& message) {
  if (auto kept = std::exchange(keptTask_, nullptr)) {
    YQUploadManager::manager().dropTaskAtPress(kept);
  }
  // An empty message ends the press silently, for a user who cancelled the upload question or an
  // outbox that has already spoken.
  if (!message.empty()) YQTool::showMessage(message);
  endPress();
}

void YQRecordPublisher::closeScreen() {
  if (auto screen = screen_.lock()) screen->dismiss(true);
}

// Fills in what the draft alone can tell. The size and cover of a video and the storage key of an
// audio file are set on the model by later steps.
std::shared_ptr<YQContentDetailModel> YQRecordPublisher::newRecord() const {
  auto record = std::make_shared<YQContentDetailModel>();
  record->content = draft_.text;
  record->user_id = YQGlobalConfig::userId();
  record->is_open = draft_.bindReaderClub ? "1" : "0";
  record->is_html = "0";
  record->durationFormat = draft_.durationFormat;
  // A baby chosen for this record wins over the account's current one; with neither, baby_id is
  // left as the new record has it.
  if (draft_.bindBaby) {
    if (draft_.relateBabyId) {
      record->baby_id = draft_.relateBabyId;
    } else if (auto baby = YQGlobalConfig::getCurrentBaby()) {
      record->baby_id = baby->baby_id;
    }
  }
  record->content_type = contentTypeOf(draft_.recordType);
  return record;
}

// Returns the first problem found, file before picture before cover, because the asset can be
// opened only once there is a file. Text and photo records have none here; audio is checked just
// for its file.
std::optional<std::string> YQRecordPublisher::mediaProblem() const {
  const long type = draft_.recordType;
  if (type != 2 && type != 3) return std::nullopt;
  if (!draft_.fileUrl) return std::string(type == 2 ? "找不到要发表的视频" : "找不到要发表的音频");
  if (type != 2) return std::nullopt;
  // Without a picture the record has neither size nor cover.
  auto asset = platform::MovieAsset::assetWithURL(*draft_.fileUrl);
  // A file with sound but no video track ends here, so describeKeptVideo finds a track to measure
  // later in the press.
  if (asset->tracksWithMediaType(platform::MediaType::Video).empty()) {
    return std::string("视频没有画面，无法发表");
  }
  if (!draft_.cover) return std::string("视频没有封面，请更换封面");
  return std::nullopt;
}

// Entry point of each press. The draft replaces the former one, and empty text is refused for text
// records only: photos, video and audio may go without words.
void YQRecordPublisher::publish(Draft draft) {
  draft_ = std::move(draft);
  // White space of any script (a Chinese keyboard types U+3000) is no content.
  if (draft_.recordType == 0 && YQTool::isEmptyString(draft_.text)) {
    fail("内容不能为空！");
    return;
  }
  // Each press starts from a fresh model, while imageIds and uploadedAssets_ outlive it so that a
  // repeated photo press can skip the upload.
  model = newRecord();
  switch (draft_.recordType) {
    case 0:
      addContent();
      return;
    case 1:
      // The lists are compared element by element in order: after photos A, B went up, a press
      // with B, A uploads them again, since the ids follow the earlier order.
      if (draft_.assets.empty()) {
        fail("请选择照片！");
      } else if (imageIds && uploadedAssets_ == draft_.assets) {
        // The same photos went up at an earlier press.
        addContent();
      } else {
        uploadImages();
      }
      return;
    default:
      // Stored first: a program ending from here on finds the recording with its row.
      if (draft_.recordType == 2 && draft_.fileUrl && !keepVideoAtPress()) {
        fail(kNotKept);
        return;
      }
      // Runs after the video is stored, so a video found unusable here is also taken out of the
      // queue again, by fail.
      if (auto problem = mediaProblem()) {
        fail(*problem);
        return;
      }
      setupThirdServer();
  }
}

// The task names the export's future path, where nothing has been written yet; the recording
// itself is passed beside it. uploadVideo later writes to the same exportedFile_, so the stored
// row and the export agree on the name.
bool YQRecordPublisher::keepVideoAtPress() {
  exportedFile_ = platform::Folders::temporary() / videoName();
  keptTask_ = newTask(*exportedFile_);
  // A copy, so that later changes to model do not reach the stored task until a step hands them
  // over on purpose.
  keptTask_->detailModel = model->copy();
  if (!YQUploadManager::manager().keepTaskAtPress(keptTask_, *draft_.fileUrl)) {
    // Cleared here so that the fail that follows in publish does not ask the queue to drop a task
    // it did not keep.
    keptTask_.reset();
    return false;
  }
  return true;
}

void YQRecordPublisher::describeKeptVideo() {
  auto asset = platform::MovieAsset::assetWithURL(*draft_.fileUrl);
  const auto tracks = asset->tracksWithMediaType(platform::MediaType::Video);
  if (!tracks.empty()) {
    const auto& track = tracks.front();
    const bool turned = isQuarterTurn(track.preferredTransform);
    // A track of 1920 by 1080 with a quarter turn is shown upright, so width becomes 1080 and
    // height 1920, and the cover is redrawn at that size.
    const double width = turned ? track.naturalHeight : track.naturalWidth;
    const double height = turned ? track.naturalWidth : track.naturalHeight;
    model->video_width = wholeNumber(width);
    model->video_height = wholeNumber(height);
    draft_.cover = yq_reDrawImage(draft_.cover, {width, height});
    if (coverRedrawn) coverRedrawn(draft_.cover);
  }
  if (!keptTask_) return;
  // The row takes the size at the next step; without the cover the export makes one.
  keptTask_->detailModel = model->copy();
  // Comes after the redraw, so that the queue gets the cover at the video's upright size.
  YQUploadManager::manager().keepCover(keptTask_, draft_.cover);
}

// Video details are settled before the credentials are asked for, so the answer can lead straight
// on to the upload. Each press makes a new view model for its own file.
void YQRecordPublisher::setupThirdServer() {
  if (!draft_.fileUrl) return;
  if (draft_.recordType == 2) describeKeptVideo();
  aliyunViewModel = YQAliyunViewModel::initWithFileUrl(*draft_.fileUrl);
  aliyunViewModel->setObjectType(draft_.recordType == 2 ? "1" : "0");
  std::weak_ptr<YQRecordPublisher> weak = shared_from_this();
  // Captured by value, so the answer follows the kind of record this request was made for,
  // whatever draft_ holds by then.
  const bool video = draft_.recordType == 2;
  aliyunViewModel->fetchBaseInfoWithFetchResult([weak, video](bool ready) {
    auto publisher = weak.lock();
    if (!publisher) return;
    if (!ready) {
      publisher->fail("初始化云服务失败");
      return;
    }
    publisher->isWiFiForVideo(video);
  });
}

// Both ways on share the one upload closure: Wi-Fi runs it at once, otherwise it waits for the
// alert's first button. For a video, taskCleared must succeed before the export starts.
void YQRecordPublisher::isWiFiForVideo(bool video) {
  std::weak_ptr<YQRecordPublisher> weak = shared_from_this();
  auto upload = [weak, video] {
    auto publisher = weak.lock();
    if (!publisher) return;
    if (video) {
      // Unstored, nothing is promised: the screen stays with the error.
      if (!YQUploadManager::manager().taskCleared(publisher->keptTask_)) {
        publisher->fail(kNotKept);
        return;
      }
      publisher->uploadVideo();
    } else {
      publisher->uploadAudio();
    }
  };
  if (YQNetMonitor::manager().isReachableViaWiFi()) {
    upload();
    return;
  }
  auto screen = screen_.lock();
  if (!screen) return;
  auto alert = platform::AlertController::make(video ? "将要上传视频文件" : "将要上传音频文件",
                                               "您当前不是WIFI网络，是否继续上传？");
  alert->addAction(platform::AlertAction::make("继续", platform::AlertActionStyle::Default,
                                               [upload](platform::AlertAction&) { upload(); }));
  alert->addAction(platform::AlertAction::make("取消", platform::AlertActionStyle::Cancel,
                                               [weak](platform::AlertAction&) {
                                                 // Cancelling goes through fail rather than endPress
                                                 // because a video stored at the press has to leave
                                                 // the queue too.
                                                 if (auto publisher = weak.lock())
                                                   publisher->fail("");
                                               }));
  screen->present(alert, true);
}

// Both handlers are set before startUpload, so that no outcome can arrive unheard.
void YQRecordPublisher::uploadAudio() {
  if (!aliyunViewModel) {
    fail("阿里云服务失败");
    return;
  }
  std::weak_ptr<YQRecordPublisher> weak = shared_from_this();
  aliyunViewModel->uploadSuccess = [weak](const std::string& key) {
    auto publisher = weak.lock();
    if (!publisher || !publisher->model) return;
    // The key must be on the model before addContent, which encodes the record as it stands at
    // that moment.
    publisher->model->radio_url = key;
    publisher->addContent();
  };
  // The upload's own overlay was the message.
  aliyunViewModel->failure = [weak](const platform::Error&) {
    // No kept task exists for audio, so ending the press is enough.
    if (auto publisher = weak.lock()) publisher->endPress();
  };
  aliyunViewModel->startUpload();
}

std::shared_ptr<YQPixelImage> YQRecordPublisher::photoForUpload(
    std::shared_ptr<YQPixelImage> photo) {
  // The limit is 3 * 8192 = 24576 bytes of PNG: 24575 goes back unchanged, 24576 is reduced. A
  // null photo comes back as null.
  if (!photo || photo->pngData().size() < kLargePhotoBytes) return photo;
  return YQTool::compressImage(photo, kLargePhotoMaxKiB);
}

void YQRecordPublisher::uploadImages() {
  // Points become pixels here: on a display of scale 3 the side is 540 * 3 = 1620.
  const double side = kPublishedPhotoSide * platform::Display::main().scale();
  // This copy serves the whole upload, and is what uploadedAssets_ records at the end, so the ids
  // stay paired with the photos they came from even if draft_ changes.
  const auto photos = draft_.assets;
  // Each photo is decoded, scaled and reduced off the main queue; nothing when one of them
  // cannot be read.
  auto images = std::make_shared<std::vector<std::shared_ptr<YQPixelImage>>>();
  // What tells this record from another of the same text: its pictures' pixels.
  auto digests = std::make_shared<std::vector<std::string>>();
  // Works on its captures alone and does not touch the publisher, which belongs to the calling
  // side; the two shared vectors carry the results across.
  auto work = [images, digests, photos, side] {
    for (const auto& photo : photos) {
      auto picture = platform::PhotoLibrary::shared().requestImageForAsset(
          photo, static_cast<int>(side), static_cast<int>(side),
          platform::PictureDecoder::ContentMode::AspectFill);
      auto image = picture ? YQRecordVideoChangeCoverViewController::imageOfFrame(
                                 *picture, platform::ImageOrientation::Up)
                           : nullptr;
      if (!image) {
        // Emptying the list is the failure signal: publish has refused an empty photo list, so a
        // size of 0 cannot match the count checked afterwards.
        images->clear();
        return;
      }
      // The digest is taken before the next line moves the image away and possibly reduces it, so
      // it describes the picture as read, not as sent.
      digests->push_back(image->pixelDigest());
      images->push_back(photoForUpload(std::move(image)));
    }
  };
  std::weak_ptr<YQRecordPublisher> weak = shared_from_this();
  platform::BackgroundPool::shared().run(std::move(work), [weak, images, digests, photos] {
    auto publisher = weak.lock();
    if (!publisher) return;
    publisher->mediaDigests_ = *digests;
    if (images->size() != photos.size()) {
      // Sending the others alone would publish a record the user did not compose.
      publisher->fail("照片读取失败，请重新选择");
      return;
    }
    publisher->contentApi_->uploadContentImages(*images,
                                                [weak, photos](std::vector<nlohmann::json> ids) {
                                                  auto owner = weak.lock();
                                                  if (!owner) return;
                                                  if (ids.empty()) {
                                                    owner->fail("图片上传失败");
                                                    return;
                                                  }
                                                  // Set together with uploadedAssets_ and only on
                                                  // success; publish relies on the pair to decide
                                                  // whether a repeated press may reuse the ids.
                                                  owner->imageIds = ids;
                                                  owner->uploadedAssets_ = photos;
                                                  owner->addContent();
                                                });
  });
}

void YQRecordPublisher::uploadVideo() {
  if (!aliyunViewModel || !draft_.fileUrl || !model || !exportedFile_) {
    fail("视频服务不可用");
    return;
  }
  // Without a key window the export still runs, just without the overlay.
  if (auto window = platform::Application::shared().keyWindow()) {
    exportHud_ = platform::ProgressHUD::showAdded(window, true);
    exportHud_->setRemoveFromSuperViewOnHide(true);
    exportHud_->setMode(platform::ProgressHUDMode::Indeterminate);
    exportHud_->setOffset({0, kExportHudOffset});
    exportHud_->label()->setText("视频处理中...");
  }
  const auto output = *exportedFile_;
  std::error_code ignored;
  // Clears the path for the export. The error is ignored because there is usually no file to
  // remove.
  std::filesystem::remove(output, ignored);

  auto asset = platform::MovieAsset::assetWithURL(*draft_.fileUrl);
  exportSession_ = platform::ExportSession::exportSessionWithAsset(
      asset, platform::ExportSession::kPresetMediumQuality);
  exportSession_->setOutputURL(output);
  exportSession_->setOutputFileType("mp4");
  exportSession_->setShouldOptimizeForNetworkUse(true);
  std::weak_ptr<YQRecordPublisher> weak = shared_from_this();
  // A strong capture would let the handler keep its own session alive. If the session is gone when
  // the handler runs, the export counts as failed.
  std::weak_ptr<platform::ExportSession> weakSession = exportSession_;
  exportSession_->exportAsynchronouslyWithCompletionHandler([weak, weakSession, output] {
    const auto status =
        weakSession.lock() ? weakSession.lock()->status() : platform::ExportSession::Status::Failed;
    // The status is read first and passed by value; the rest touches the overlay and the screen,
    // so it moves to the main queue.
    platform::MainQueue::shared().async([weak, status, output] {
      auto publisher = weak.lock();
      if (!publisher) return;
      publisher->exportSession_.reset();
      auto hud = std::exchange(publisher->exportHud_, nullptr);
      if (status != platform::ExportSession::Status::Completed) {
        if (hud) hud->hideAnimated(true);
        publisher->fail("视频压缩失败，请重试");
        return;
      }
      // From here the exported file replaces the recording in the draft, and the screen is told so
      // that its next draft can carry the same file.
      publisher->draft_.fileUrl = output;
      if (publisher->videoExported) publisher->videoExported(output);
      publisher->uploadVideoCover();
      if (hud) hud->hideAnimated(true);
    });
  });
}

void YQRecordPublisher::uploadVideoCover(int attempt) {
  if (!draft_.cover) {
    fail("视频上传失败，请重新发表");
    return;
  }
  std::weak_ptr<YQRecordPublisher> weak = shared_from_this();
  contentApi_->uploadVideoCover(draft_.cover, [weak, attempt](std::optional<std::string> cover) {
    auto publisher = weak.lock();
    if (!publisher) return;
    // attempt counts from 1 and kCoverAttempts is 2: a failed attempt 1 calls this again with 2,
    // and a failed attempt 2 falls through to the message below.
    if (!cover && attempt < kCoverAttempts) {
      // A cover answered empty (or not at all) goes up once more, as the queue's export does.
      publisher->uploadVideoCover(attempt + 1);
      return;
    }
    if (!cover || !publisher->model || !publisher->draft_.fileUrl) {
      publisher->fail("视频上传失败，请重新发表");
      return;
    }
    publisher->model->cover = *cover;
    // Taken out of keptTask_ so that a later fail cannot drop a task the queue has accepted. The
    // task gets the model again because the cover's address was added just above.
    auto task = std::exchange(publisher->keptTask_, nullptr);
    if (!task) task = publisher->newTask(*publisher->draft_.fileUrl);
    task->detailModel = publisher->model;
    if (!YQUploadManager::manager().addUploadTask(task)) {
      // Put back so that fail finds the refused task and drops it.
      publisher->keptTask_ = task;
      publisher->fail(kNotKept);
      return;
    }
    publisher->closeScreen();
  });
}

// Ends the text, photo and audio chains. The outbox gets a snapshot of the record and three
// replies: stored, not stored, and cannot tell, which may still be followed by a later one.
void YQRecordPublisher::addContent() {
  auto outbox = YQAccountOutbox::ofSignedInAccount();
  if (!outbox) {
    fail("网络异常，请稍后再试");
    return;
  }
  std::weak_ptr<YQRecordPublisher> weak = shared_from_this();
  // Heard after "cannot tell", the user may have changed the composer meanwhile: what they
  // changed stays on screen.
  auto heardLater = std::make_shared<bool>(false);
  YQOutbox::Reply reply;
  reply.stored = [weak, heardLater, sent = draft_](const nlohmann::json&) {
    auto publisher = weak.lock();
    if (!publisher) return;
    // Three things must hold to keep the screen open: the answer came after cannotTell, the screen
    // offers shownDraft, and its draft now differs from the one sent. An answer heard straight
    // away closes the screen whatever it shows.
    publisher->recordPublished(*heardLater && publisher->shownDraft &&
                               !publisher->shownDraft().choosesAsIn(sent));
  };
  // Nothing sent (why is the message), or refused: the press may send it again.
  reply.notStored = [weak](const YQOutbox::NotStored& notStored) {
    auto publisher = weak.lock();
    if (!publisher) return;
    // A message means nothing was sent, so published is not called; without one the service
    // refused the record, and the screen hears published(false) as well.
    if (notStored.message) {
      publisher->fail(*notStored.message);
      return;
    }
    publisher->fail("内容保存失败！");
    if (publisher->published) publisher->published(false);
  };
  // The outbox keeps it and said so: the next press of this record joins it and looks first.
  reply.cannotTell = [weak, heardLater] {
    *heardLater = true;
    auto publisher = weak.lock();
    if (!publisher) return;
    publisher->fail("");
    if (publisher->published) publisher->published(false);
  };
  // The optional fields are added only when they have a value, while the digests are sent for
  // every type, as an empty list for text.
  nlohmann::json fields = {{"record", platform::Archiver::encode(model->copyRecord())}};
  if (draft_.isbn_id) fields["isbn"] = *draft_.isbn_id;
  if (imageIds) fields["imageIds"] = *imageIds;
  fields[YQOutboxKinds::kMediaDigests] = mediaDigests();
  const auto press = outbox->send(YQOutboxKinds::kRecord, fields, std::move(reply));
  // Keeps the very fields and press id given to the outbox, since abandon needs both to name this
  // press. A new press replaces the former one.
  pressed_ = Pressed{outbox, std::move(fields), press};
}

// The cover and durationFormat are left out, so drafts that differ in those alone count as the
// same record.
bool YQRecordPublisher::Draft::choosesAsIn(const Draft& other) const {
  return recordType == other.recordType && text == other.text && bindBaby == other.bindBaby &&
         bindReaderClub == other.bindReaderClub && relateBabyId == other.relateBabyId &&
         fileUrl == other.fileUrl && assets == other.assets && isbn_id == other.isbn_id;
}

void YQRecordPublisher::recordPublished(bool keepScreen) {
  std::weak_ptr<YQRecordPublisher> weak = shared_from_this();
  platform::NotificationCenter::defaultCenter().post(YQUploadManager::kNewContentNotification);
  // The close waits for the message to finish, while published(true) below does not. The stored
  // flag is cleared even if the publisher is gone by then.
  YQTool::showCompleteMessage("内容发布成功！", [weak, keepScreen] {
    platform::UserDefaults::standard().setBool(YQUploadManager::kAudioNotPublishedKey, false);
    auto again = weak.lock();
    if (again && !keepScreen) again->closeScreen();
  });
  if (published) published(true);
}

// Photo digests come from uploadImages and stay valid when a repeated press skips the upload.
// Audio is hashed from its file at each call; an unreadable file gives an empty list, as text
// does.
std::vector<std::string> YQRecordPublisher::mediaDigests() const {
  if (draft_.recordType == 1) return mediaDigests_;
  if (draft_.recordType == 3 && draft_.fileUrl) {
    if (auto digest = platform::Crypto::md5HexOfFile(*draft_.fileUrl)) return {*digest};
  }
  return {};
}

// True means the composer may close. With no press recorded, or its outbox gone, there is nothing
// left to give up here.
bool YQRecordPublisher::abandon() {
  auto outbox = pressed_ ? pressed_->outbox.lock() : nullptr;
  if (!outbox) return true;
  switch (outbox->drop(YQOutboxKinds::kRecord, pressed_->fields, pressed_->press)) {
    case YQOutbox::Dropped::GivenUp:
      YQTool::showMessage(kAbandonedMessage);
      pressed_.reset();
      return true;
    case YQOutbox::Dropped::NothingUnsettled:
      pressed_.reset();
      return true;
    case YQOutbox::Dropped::CannotRecord:
      // Unrecorded, the press would go on: the composer stays, and 放弃 can be tried again.
      YQTool::showMessage(kNotAbandonedMessage);
      // pressed_ is kept, so the next try names the same press.
      return false;
  }
  return true;
}

// The task shares model instead of copying it, which is why keepVideoAtPress replaces detailModel
// afterwards.
std::shared_ptr<YQUploadTask> YQRecordPublisher::newTask(const std::filesystem::path& file) const {
  auto task = std::make_shared<YQUploadTask>();
  task->detailModel = model;
  task->isbn_id = draft_.isbn_id;
  task->imageIds = imageIds.value_or(std::vector<nlohmann::json>());
  task->setFileURL(file);
  // At a first press no view model exists yet, and "1" is the value setupThirdServer gives a
  // video.
  task->objectType = aliyunViewModel ? aliyunViewModel->objectType() : std::string("1");
  return task;
}

// Called once per video press and the result kept in exportedFile_, because a second call would
// give a different name.
std::string YQRecordPublisher::videoName() { return YQUploadNames::exportedVideoFileName(); }
