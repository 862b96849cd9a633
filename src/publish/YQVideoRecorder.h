#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/base/SerialQueue.h"
#include "platform/media/CaptureDataOutput.h"
#include "platform/media/CaptureSampleBufferDelegate.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/MovieSettings.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"
#include "platform/ui/Geometry.h"
#include "publish/YQVideoRecordSession.h"
#include "publish/YQVideoRecorderDelegate.h"

// The camera and microphone pipeline of the video recorder screen: a capture session with a
// camera and the microphone, one video and one audio data output, the live preview, camera
// switching, the encoder settings of the output size, and the recording state machine. Each
// recording is written by a YQVideoRecordSession of its own. Lock order: this recorder's lock,
// then the session's; the session never calls back under its lock.
class YQVideoRecorder : public platform::CaptureSampleBufferDelegate,
                        public YQVideoRecordSessionDelegate,
                        public std::enable_shared_from_this<YQVideoRecorder> {
 public:
  enum RecordingStatus { Idle = 0, StartingRecording = 1, Recording = 2, StoppingRecording = 3 };

  // Builds the capture pipeline (not yet running) for a movie of `outputSize` at the path.
  static std::shared_ptr<YQVideoRecorder> initWithOutputFilePath(std::filesystem::path path,
                                                                 platform::Size outputSize);
  ~YQVideoRecorder() override;

  void setDelegate(std::weak_ptr<YQVideoRecorderDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  const std::filesystem::path& outputFilePath() const { return outputFilePath_; }
  platform::Size outputSize() const { return outputSize_; }
  RecordingStatus recordingStatus() const;
  const platform::CaptureSessionPtr& captureSession() const { return captureSession_; }
  platform::VideoSettings videoCompressionSettings() const;
  // The format of the camera's frames, known from its first frame since the outputs were built.
  platform::FormatDescriptionPtr outputVideoFormatDescription() const;
  // The format of the microphone's sound, known from its first buffer since the outputs were built.
  platform::FormatDescriptionPtr outputAudioFormatDescription() const;
  platform::AudioSettings audioCompressionSettings() const;

  std::shared_ptr<platform::CaptureVideoPreviewLayer> previewLayer();
  // Both return when done.
  void startRunning();
  void stopRunning();
  void startRecording();
  void stopRecording();
  void swapFrontAndBackCameras();

  // Capture outputs.
  void captureOutputDidOutputSampleBuffer(platform::CaptureOutput& output,
                                          const platform::SampleBufferPtr& buffer,
                                          platform::CaptureConnection& connection) override;
  // The session's reports.
  void sesseionDidFinishPreparing(YQVideoRecordSession& session) override;
  void session(YQVideoRecordSession& session, const platform::Error& error) override;
  void sessionDidFinishRecording(YQVideoRecordSession& session) override;

  YQVideoRecorder(std::filesystem::path path, platform::Size outputSize);

 private:
  void setupCaptureSession();
  void addDataOutputsToCaptureSession();
  void setCompressionSettings();  // with the lock held
  bool isBigSize() const;
  bool capturesSound() const;
  // With the lock held.
  void transitionToRecordingStatus(RecordingStatus status,
                                   const std::optional<platform::Error>& error);

  std::filesystem::path outputFilePath_;
  platform::Size outputSize_;
  std::weak_ptr<YQVideoRecorderDelegate> delegate_;

  std::shared_ptr<platform::SerialQueue> recorderQueue_;
  std::shared_ptr<platform::SerialQueue> videoDataOutputQueue_;
  std::shared_ptr<platform::SerialQueue> audioDataOutputQueue_;

  platform::CaptureSessionPtr captureSession_;
  platform::CaptureDevicePtr cameraDevice_;
  std::shared_ptr<platform::CaptureVideoPreviewLayer> previewLayer_;

  mutable std::mutex mutex_;
  platform::CaptureDataOutputPtr videoDataOutput_;
  platform::CaptureDataOutputPtr audioDataOutput_;
  std::shared_ptr<platform::CaptureConnection> videoConnection_;
  std::shared_ptr<platform::CaptureConnection> audioConnection_;
  platform::VideoSettings videoCompressionSettings_;
  platform::AudioSettings audioCompressionSettings_;
  platform::FormatDescriptionPtr outputVideoFormatDescription_;
  platform::FormatDescriptionPtr outputAudioFormatDescription_;
  RecordingStatus recordingStatus_ = Idle;
  std::shared_ptr<YQVideoRecordSession> assetSession_;
};
