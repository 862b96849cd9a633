#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/draw/PictureCache.h"

namespace platform {

class AssetImageGenerator;
class CameraScene;
class CaptureVideoPreviewLayer;
class PlayerView;

// The moving pictures a screen shows, decoded with FFmpeg at the size they are drawn: a
// player's current frame (from its item's file, or its stream's copy once all of it arrived), and
// what a camera preview's camera sees (the camera's picture or video, read by a reader of our own
// so the capture session's frames are left alone). At most one decode per drawn picture: the frames
// decoded last are kept in the picture cache and shown again until the next picture. A reader
// stays open while its video is shown, from one picture to the next.
class VideoFrames {
 public:
  explicit VideoFrames(PictureCache& cache);
  ~VideoFrames();
  VideoFrames(const VideoFrames&) = delete;
  VideoFrames& operator=(const VideoFrames&) = delete;

  // A new picture is being drawn: one more frame may be decoded.
  void startPicture();
  // The picture is drawn: the readers of videos it did not show (their views are gone or
  // hidden) are let go.
  void endPicture();
  // How many video and camera readers are open.
  std::size_t openReaders() const { return generators_.size() + scenes_.size(); }
  // Whether the picture drawn since startPicture() shows a playing video or a running camera:
  // its next picture differs without any view changing.
  bool showsMotion() const { return moving_; }
  // The frame the view's player shows now; nothing before the first (the view draws black).
  SurfacePtr playerFrame(const PlayerView& view, PictureSize within);
  // The camera's frame; nothing without a camera (black).
  SurfacePtr cameraFrame(const CaptureVideoPreviewLayer& layer, PictureSize within);

 private:
  bool mayDecode();

  PictureCache& cache_;
  bool decodedThisPicture_ = false;
  bool moving_ = false;
  std::map<std::filesystem::path, std::shared_ptr<AssetImageGenerator>> generators_;
  std::map<std::filesystem::path, std::shared_ptr<CameraScene>> scenes_;
  std::set<std::filesystem::path> shownThisPicture_;
};

}  // namespace platform
