#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/PhotoAsset.h"
#include "service/YQOutboxKinds.h"
#include "service/YQUnsettledCall.h"

class YQAliyunViewModel;
class YQContentApi;
class YQContentDetailModel;
class YQPixelImage;
class YQUploadTask;
namespace platform {
class Error;
class ExportSession;
class ProgressHUD;
class ViewController;
}  // namespace platform

// What a press of "发表" does once the composer has handed over its draft: the checks, the
// upload of the photos (through the content service), of the audio (to storage) or of the
// exported video and its cover (then the upload queue takes over), and the add-content call
// with its answer. Every way a press ends without a record shows its message and tells
// `pressEnded`.
//
// The add-content call of a text, photo or audio record goes through the signed-in account's
// outbox (YQOutbox), which owns it until it is settled whatever screens open and close: one that
// left and got no answer that is the stored record or a refusal of it is looked for on the
// user's own time line (bounded by its first page read before the send), sent again by the
// outbox only once a look after the call's life found nothing, and a press of the same record
// meanwhile joins it and looks first.
class YQRecordPublisher : public std::enable_shared_from_this<YQRecordPublisher> {
 public:
  // One record as the composer holds it at the press.
  struct Draft {
    long recordType = 0;  // 0 text, 1 photos, 2 video, 3 audio
    std::optional<std::string> text;
    bool bindBaby = true;
    bool bindReaderClub = true;
    std::optional<std::string> relateBabyId;
    std::optional<std::string> durationFormat;
    std::optional<std::filesystem::path> fileUrl;
    std::vector<platform::PhotoAsset> assets;
    std::shared_ptr<YQPixelImage> cover;
    std::optional<std::string> isbn_id;

    // Whether it would publish the same record as `other`: everything the user chose.
    bool choosesAsIn(const Draft& other) const;
  };

  // `screen` asks the network question and is closed once the record is out of its hands.
  explicit YQRecordPublisher(std::weak_ptr<platform::ViewController> screen);
  ~YQRecordPublisher();

  // The press is over without a record: the buttons may be pressed again.
  std::function<void()> pressEnded;
  // The press ended after its add-content call: `success` when the answer carried the new
  // content's id, or the time line showed the record whose answer was lost.
  std::function<void(bool success)> published;
  // The video's cover redrawn at the video's upright size, before it goes up.
  std::function<void(std::shared_ptr<YQPixelImage>)> coverRedrawn;
  // The video exported smaller: this file is what goes up from now on.
  std::function<void(const std::filesystem::path&)> videoExported;
  // What the screen holds now, for an outcome heard after the press was told it cannot tell:
  // the screen closes as published only while it still holds what was sent.
  std::function<Draft()> shownDraft;

  // "发表": checks the draft, fills a new record and publishes it, after its media.
  void publish(Draft draft);

  // What a press builds and keeps.
  std::shared_ptr<YQContentDetailModel> model;
  // The ids of the uploaded photos, reused while the photo list stays as it was uploaded.
  std::optional<std::vector<nlohmann::json>> imageIds;
  std::shared_ptr<YQAliyunViewModel> aliyunViewModel;
  const std::shared_ptr<YQContentApi>& contentApi() const { return contentApi_; }

  // The storage credentials of an audio or video record, then the network question. A video
  // record is stored in the upload queue first.
  void setupThirdServer();
  // Off Wi-Fi, asks before any media byte leaves the device.
  void isWiFiForVideo(bool video);
  void uploadImages();
  void uploadAudio();
  // Exports the video smaller, then its cover goes up.
  void uploadVideo();
  // The cover goes up (`attempt` of `kCoverAttempts`), then the video joins the upload queue
  // and the composer closes.
  void uploadVideoCover(int attempt = 1);
  static constexpr int kCoverAttempts = 2;
  void addContent();
  // "放弃" on the composer: the composer's last press, while its record is unsettled, is given up
  // (nothing more is sent, and what its calls may still store is deleted), and the user is
  // told. False when the give-up cannot be recorded now: the user is told, and the composer
  // stays.
  bool abandon();
  static constexpr const char* kAbandonedMessage = "已放弃，未确认的内容不会再发送";
  static constexpr const char* kNotAbandonedMessage = "暂时无法放弃，请稍后再试";
  // A new name for the exported video: seconds since 1970 and a random number, ".mp4".
  std::string videoName();

  // What the screen says while the outbox looks for a record whose answer was lost, and when:
  // once the service layer's message about the connection has gone (a message and its fading).
  static constexpr const char* kCheckingMessage = YQOutboxKinds::kRecordCheckingMessage;
  static constexpr double kCheckingMessageDelay = YQUnsettledCall::kMessageGap;
  // Seconds between a lost answer and the reading of the time line for its record: after the
  // screen's message has gone too, so that the answer's message never shows over it.
  static constexpr double kLostAnswerLookDelay = YQUnsettledCall::kFirstLookDelay;

  // A photo as it goes up: one whose PNG takes 24 KiB or more is reduced to the screen's area
  // and a JPEG of at most 2 MiB; a smaller one goes as it is.
  static std::shared_ptr<YQPixelImage> photoForUpload(std::shared_ptr<YQPixelImage> photo);

 private:
  // The composer's last press of a record, as the outbox it went to names it.
  struct Pressed {
    std::weak_ptr<YQOutbox> outbox;
    nlohmann::json fields;
    YQOutbox::PressId press = 0;
  };
  std::optional<Pressed> pressed_;

  // Stores the record with its recording in the upload queue under the name its export will
  // have, before anything else is read or drawn; false when it cannot be stored.
  bool keepVideoAtPress();
  // Reads the video's upright size and redraws the cover at it, for the task kept at the press.
  void describeKeptVideo();
  // The record is stored: told, and the composer closes.
  // Told published; the screen closes after the message unless `keepScreen`.
  void recordPublished(bool keepScreen = false);
  // Ends the press with a message (if any).
  void fail(const std::string& message);
  void endPress();
  void closeScreen();
  std::shared_ptr<YQContentDetailModel> newRecord() const;
  // The queue's task for the record and `file`.
  std::shared_ptr<YQUploadTask> newTask(const std::filesystem::path& file) const;
  // Why this record cannot be sent at all, or nothing.
  std::optional<std::string> mediaProblem() const;
  // The digests of the record's pictures or audio, which tell it from another of the same text.
  std::vector<std::string> mediaDigests() const;

  std::weak_ptr<platform::ViewController> screen_;
  std::shared_ptr<YQContentApi> contentApi_;
  Draft draft_;
  // The photo list whose upload gave `imageIds`.
  std::vector<platform::PhotoAsset> uploadedAssets_;
  // The digests of the uploaded photos' bytes, in their order.
  std::vector<std::string> mediaDigests_;
  // The video record as stored at the press, before any call (see YQUploadManager), and the
  // file its export goes to.
  std::shared_ptr<YQUploadTask> keptTask_;
  std::optional<std::filesystem::path> exportedFile_;
  std::shared_ptr<platform::ExportSession> exportSession_;
  std::shared_ptr<platform::ProgressHUD> exportHud_;
};
