/*
 * Captures from the camera and microphone and drives one movie recording at a time. Two data
 * outputs deliver buffers on their own queues to one callback, which learns each track's format
 * from them and, while recording, passes them to the current writing session. startRecording needs
 * those formats, so capture must have been running before it. The session's reports move the state
 * on, and changes worth telling go to the delegate on the main queue. One lock guards the state,
 * formats, connections and current session, which callers, capture queues and session reports
 * share.
 */
#include "publish/YQVideoRecorder.h"

#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/media/CaptureDeviceInput.h"

using platform::CaptureDevice;
using platform::CaptureDeviceInput;
using platform::MediaType;

std::shared_ptr<YQVideoRecorder> YQVideoRecorder::initWithOutputFilePath(
    std::filesystem::path path, platform::Size outputSize) {
  // The outputs take a weak pointer to the recorder, which works only once a shared pointer owns
  // it, so the pipeline is built here and not in the constructor.
  auto recorder = std::make_shared<YQVideoRecorder>(std::move(path), outputSize);
  recorder->setupCaptureSession();
  recorder->addDataOutputsToCaptureSession();
  return recorder;
}

YQVideoRecorder::YQVideoRecorder(std::filesystem::path path, platform::Size outputSize)
    : outputFilePath_(std::move(path)),
      outputSize_(outputSize),
      recorderQueue_(std::make_shared<platform::SerialQueue>("syw.videoWriter.sessionQueue")),
      videoDataOutputQueue_(std::make_shared<platform::SerialQueue>("syw.videoWriter.videoOutput")),
      audioDataOutputQueue_(
          std::make_shared<platform::SerialQueue>("syw.videoWriter.audioOutput")) {}

YQVideoRecorder::~YQVideoRecorder() {
  std::shared_ptr<YQVideoRecordSession> session;
  {
    std::lock_guard lock(mutex_);
    session = assetSession_;
  }
  if (session) session->finishRecording();
  // Weak pointers to this object have expired by now, so a state change made by this call reaches
  // no delegate.
  stopRunning();
}

bool YQVideoRecorder::isBigSize() const {
  return outputSize_.width > 360 || outputSize_.width > outputSize_.height;
}

// Asks for the inputs actually added, so when the microphone could not be added at setup,
// startRecording does not insist on a sound format.
bool YQVideoRecorder::capturesSound() const {
  for (const auto& input : captureSession_->inputs()) {
    if (input->device()->hasMediaType(MediaType::Audio)) return true;
  }
  return false;
}

void YQVideoRecorder::setupCaptureSession() {
  captureSession_ = std::make_shared<platform::CaptureSession>();
  captureSession_->setSessionPreset(isBigSize() ? platform::SessionPreset::Medium
                                                : platform::SessionPreset::Hd1280x720);
  // A missing device, a failed input and a refused one all end in a log line and false. Setup goes
  // on, so a recorder can exist without a camera or a microphone.
  auto addInput = [this](const platform::CaptureDevicePtr& device, const char* failure) {
    auto input = device ? CaptureDeviceInput::deviceInputWithDevice(device) : nullptr;
    if (!input || !captureSession_->canAddInput(input)) {
      platform::Log::warning(failure);
      return false;
    }
    captureSession_->addInput(input);
    return true;
  };
  auto camera = CaptureDevice::defaultDeviceWithMediaType(MediaType::Video);
  if (addInput(camera, "加载摄像头失败")) cameraDevice_ = camera;
  addInput(CaptureDevice::defaultDeviceWithMediaType(MediaType::Audio), "加载麦克风失败");
}

void YQVideoRecorder::addDataOutputsToCaptureSession() {
  auto video = platform::CaptureDataOutput::videoDataOutput();
  // Late frames are still delivered instead of dropped, so a short delay does not cost the movie
  // pictures.
  video->setAlwaysDiscardsLateVideoFrames(false);
  video->setSampleBufferDelegate(weak_from_this(), videoDataOutputQueue_);
  auto audio = platform::CaptureDataOutput::audioDataOutput();
  audio->setSampleBufferDelegate(weak_from_this(), audioDataOutputQueue_);
  if (captureSession_->canAddOutput(video)) captureSession_->addOutput(video);
  if (captureSession_->canAddOutput(audio)) captureSession_->addOutput(audio);
  // Held through setCompressionSettings, which expects it. The buffer callback compares against
  // the connections stored here, so each rebuild of the outputs must replace them.
  std::lock_guard lock(mutex_);
  videoDataOutput_ = video;
  audioDataOutput_ = audio;
  videoConnection_ = video->connectionWithMediaType(MediaType::Video);
  audioConnection_ = audio->connectionWithMediaType(MediaType::Audio);
  setCompressionSettings();
}

void YQVideoRecorder::setCompressionSettings() {
  platform::VideoSettings video;
  video.codec = "h264";
  video.scalingMode = "aspect fill";
  // Crossed: the sensor lies on its side, and the track's quarter turn stands it upright.
  video.width = static_cast<int>(outputSize_.height);
  video.height = static_cast<int>(outputSize_.width);
  // An output of 480 by 640 gives a track 640 wide and 480 high, at 307200 * 10 = 3072000 bits per
  // second.
  video.averageBitRate = static_cast<int>(outputSize_.width * outputSize_.height) * 10;
  video.expectedSourceFrameRate = 30;
  video.maxKeyFrameInterval = 30;
  video.profileLevel = "baseline";
  videoCompressionSettings_ = video;
  audioCompressionSettings_ = platform::AudioSettings{"aac", 2, 44100, 64000};
}

platform::VideoSettings YQVideoRecorder::videoCompressionSettings() const {
  std::lock_guard lock(mutex_);
  return videoCompressionSettings_;
}

// Null until the first frame, and again after a camera swap until the new output delivers one.
platform::FormatDescriptionPtr YQVideoRecorder::outputVideoFormatDescription() const {
  std::lock_guard lock(mutex_);
  return outputVideoFormatDescription_;
}

platform::FormatDescriptionPtr YQVideoRecorder::outputAudioFormatDescription() const {
  std::lock_guard lock(mutex_);
  return outputAudioFormatDescription_;
}

platform::AudioSettings YQVideoRecorder::audioCompressionSettings() const {
  std::lock_guard lock(mutex_);
  return audioCompressionSettings_;
}

YQVideoRecorder::RecordingStatus YQVideoRecorder::recordingStatus() const {
  std::lock_guard lock(mutex_);
  return recordingStatus_;
}

// Made on the first call and kept, so later calls return the same layer.
std::shared_ptr<platform::CaptureVideoPreviewLayer> YQVideoRecorder::previewLayer() {
  if (!previewLayer_) {
    previewLayer_ = platform::CaptureVideoPreviewLayer::layerWithSession(captureSession_);
  }
  return previewLayer_;
}

// Shares a serial queue with stopRunning, so starting and stopping capture cannot overlap.
void YQVideoRecorder::startRunning() {
  auto session = captureSession_;
  recorderQueue_->sync([session] { session->startRunning(); });
}

void YQVideoRecorder::stopRunning() {
  auto session = captureSession_;
  recorderQueue_->sync([this, session] {
    // A running recording is told to finish before its source of buffers is halted.
    stopRecording();
    session->stopRunning();
  });
}

void YQVideoRecorder::startRecording() {
  platform::FormatDescriptionPtr videoFormat;
  platform::FormatDescriptionPtr audioFormat;
  platform::VideoSettings videoSettings;
  platform::AudioSettings audioSettings;
  std::shared_ptr<YQVideoRecordSession> session;
  const bool withSound = capturesSound();
  {
    std::lock_guard lock(mutex_);
    if (recordingStatus_ != Idle) return;
    // The state passes through StartingRecording even when the check below fails: a change from
    // Idle to Idle reports nothing, so the error would not reach the delegate.
    transitionToRecordingStatus(StartingRecording, std::nullopt);
    // A movie needs its pictures, and its sound while a microphone is on: a track is set up
    // from the first buffer of its kind, so a start before it would leave the movie mute.
    if (!outputVideoFormatDescription_ || (withSound && !outputAudioFormatDescription_)) {
      transitionToRecordingStatus(Idle, YQVideoRecordSession::cannotSetupInputError());
      return;
    }
    videoFormat = outputVideoFormatDescription_;
    audioFormat = outputAudioFormatDescription_;
    videoSettings = videoCompressionSettings_;
    audioSettings = audioCompressionSettings_;
    session = std::make_shared<YQVideoRecordSession>(outputFilePath_);
    session->setDelegate(weak_from_this());
    assetSession_ = session;
  }
  // Works outside the lock on the copies taken under it, so capture callbacks are not held up
  // while the writer is made. The state becomes Recording only when the session reports that it is
  // ready.
  session->addVideoTrackWithSourceFormatDescription(videoFormat, videoSettings);
  session->addAudioTrackWithSourceFormatDescription(audioFormat, audioSettings);
  session->prepareToRecord();
}

void YQVideoRecorder::stopRecording() {
  std::shared_ptr<YQVideoRecordSession> session;
  {
    std::lock_guard lock(mutex_);
    // A second call finds StoppingRecording and returns, so it does not ask the session to finish
    // again.
    if (recordingStatus_ != Recording) return;
    transitionToRecordingStatus(StoppingRecording, std::nullopt);
    session = assetSession_;
  }
  if (session) session->finishRecording();
}

void YQVideoRecorder::swapFrontAndBackCameras() {
  platform::CaptureDeviceInputPtr current;
  for (const auto& input : captureSession_->inputs()) {
    if (input->device()->hasMediaType(MediaType::Video)) {
      current = input;
      break;
    }
  }
  // A front camera gives way to the back one; anything else, including no camera, leads to the
  // front one.
  const auto position = current && current->device()->position() == platform::DevicePosition::Front
                            ? platform::DevicePosition::Back
                            : platform::DevicePosition::Front;
  auto camera = CaptureDevice::cameraWithPosition(position);
  if (!camera) return;
  auto input = CaptureDeviceInput::deviceInputWithDevice(camera);

  captureSession_->beginConfiguration();
  {
    // The formats go with the outputs, since another camera may deliver a different one. While
    // both connections are empty, buffers still on their way match neither branch of the callback
    // and are dropped.
    std::lock_guard lock(mutex_);
    if (videoDataOutput_) captureSession_->removeOutput(videoDataOutput_);
    if (audioDataOutput_) captureSession_->removeOutput(audioDataOutput_);
    videoConnection_.reset();
    audioConnection_.reset();
    outputVideoFormatDescription_.reset();
    outputAudioFormatDescription_.reset();
  }
  // The old camera leaves before the new one is tested, so the test is not made against a session
  // that still holds it.
  if (current) captureSession_->removeInput(current);
  if (input && captureSession_->canAddInput(input)) {
    captureSession_->addInput(input);
  } else if (current) {
    captureSession_->addInput(current);  // keep the camera that works
  }
  captureSession_->commitConfiguration();
  // Takes the lock itself, so it must be called after the block above has released it.
  addDataOutputsToCaptureSession();
}

void YQVideoRecorder::captureOutputDidOutputSampleBuffer(platform::CaptureOutput&,
                                                         const platform::SampleBufferPtr& buffer,
                                                         platform::CaptureConnection& connection) {
  // Pictures and sound arrive on different queues and are told apart by the address of their
  // connection.
  std::lock_guard lock(mutex_);
  if (videoConnection_ && &connection == videoConnection_.get()) {
    if (!outputVideoFormatDescription_) {
      // The first frame of a camera only tells its format.
      outputVideoFormatDescription_ = buffer->formatDescription();
      return;
    }
    if (recordingStatus_ == Recording && assetSession_) {
      assetSession_->appendVideoSampleBuffer(buffer);
    }
  } else if (audioConnection_ && &connection == audioConnection_.get()) {
    // Unlike the first frame, the first sound buffer also goes to the file if a recording is
    // running, as it can after a camera swap.
    if (!outputAudioFormatDescription_) {
      outputAudioFormatDescription_ = buffer->formatDescription();
    }
    if (recordingStatus_ == Recording && assetSession_) {
      assetSession_->appendAudioSampleBuffer(buffer);
    }
  }
}

void YQVideoRecorder::sesseionDidFinishPreparing(YQVideoRecordSession&) {
  std::lock_guard lock(mutex_);
  // A report that comes after the state has moved on must not revive the recording.
  if (recordingStatus_ == StartingRecording) transitionToRecordingStatus(Recording, std::nullopt);
}

void YQVideoRecorder::session(YQVideoRecordSession&, const platform::Error& error) {
  std::lock_guard lock(mutex_);
  // Letting go of the session frees the recorder for a new one at the next start.
  assetSession_.reset();
  transitionToRecordingStatus(Idle, error);
}

void YQVideoRecorder::sessionDidFinishRecording(YQVideoRecordSession&) {
  std::lock_guard lock(mutex_);
  if (recordingStatus_ != StoppingRecording) return;
  assetSession_.reset();
  transitionToRecordingStatus(Idle, std::nullopt);
}

void YQVideoRecorder::transitionToRecordingStatus(RecordingStatus status,
                                                  const std::optional<platform::Error>& error) {
  const RecordingStatus old = recordingStatus_;
  recordingStatus_ = status;
  if (old == status) return;
  enum class Report { None, Failed, Began, Ended };
  Report report = Report::None;
  // Idle with an error counts as a failure whatever state came before. Steps such as Idle to
  // StartingRecording or Recording to StoppingRecording tell the delegate nothing.
  if (status == Idle && error) {
    report = Report::Failed;
  } else if (old == StartingRecording && status == Recording) {
    report = Report::Began;
  } else if (old == StoppingRecording && status == Idle) {
    report = Report::Ended;
  }
  if (report == Report::None) return;
  std::weak_ptr<YQVideoRecorder> weak = weak_from_this();
  const auto path = outputFilePath_;
  // Posted, not called directly, because the caller holds the lock and a delegate asking for
  // recordingStatus would deadlock on it.
  platform::MainQueue::shared().async([weak, report, path, error] {
    auto self = weak.lock();
    if (!self) return;
    auto delegate = self->delegate_.lock();
    if (!delegate) return;
    if (report == Report::Began) {
      delegate->recorderDidBeginRecording(*self);
    } else if (report == Report::Ended) {
      delegate->recorderDidEndRecording(*self);
      delegate->recorder(*self, path, std::nullopt);
    } else {
      delegate->recorder(*self, path, error);
    }
  });
}
