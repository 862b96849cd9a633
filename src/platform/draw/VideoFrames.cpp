/*
 * Supplies the current frame of playing videos and camera previews, decoding for at most one of
 * them in each drawn picture. startPicture() resets what belongs to one picture, playerFrame() and
 * cameraFrame() record the files shown, and endPicture() closes the readers of all others. A view
 * that gets no new frame falls back on the one last kept in the cache for its file.
 */
#include "platform/draw/VideoFrames.h"

#include <cmath>

#include "platform/media/AssetImageGenerator.h"
#include "platform/media/CameraScene.h"
#include "platform/media/CaptureDeviceInput.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/CaptureTypes.h"
#include "platform/media/MovieAsset.h"
#include "platform/media/PictureDecoder.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"
#include "platform/ui/PlayerView.h"

namespace platform {

namespace {

// A local file behind an address ("/x.mp4", "file:///x.mp4"); nothing for a stream.
std::optional<std::filesystem::path> fileOf(const std::string& url) {
  if (url.rfind("file://", 0) == 0) return std::filesystem::path(url.substr(7));
  if (!url.empty() && url.front() == '/') return std::filesystem::path(url);
  return std::nullopt;
}

// The kind keeps a video and a camera scene read from the same file from replacing each other's
// frame.
std::string frameKey(const std::string& kind, const std::filesystem::path& file) {
  return "frame:" + kind + ":" + file.string();
}

}  // namespace

VideoFrames::VideoFrames(PictureCache& cache) : cache_(cache) {}

VideoFrames::~VideoFrames() = default;

void VideoFrames::startPicture() {
  decodedThisPicture_ = moving_ = false;
  shownThisPicture_.clear();
}

// Has to run after the views are drawn: straight after startPicture() the set is empty and every
// reader would be closed.
void VideoFrames::endPicture() {
  std::erase_if(generators_,
                [&](const auto& open) { return !shownThisPicture_.count(open.first); });
  std::erase_if(scenes_, [&](const auto& open) { return !shownThisPicture_.count(open.first); });
}

// The first caller takes the turn, and keeps it even if its decoding then fails.
bool VideoFrames::mayDecode() {
  if (decodedThisPicture_) return false;
  decodedThisPicture_ = true;
  return true;
}

SurfacePtr VideoFrames::playerFrame(const PlayerView& view, PictureSize within) {
  const auto& player = view.player();
  const auto item = player ? player->currentItem() : nullptr;
  // A file, or a stream once all of it has arrived (its downloaded copy).
  std::optional<std::filesystem::path> file;
  if (item && item->asset()) {
    file = fileOf(item->asset()->url());
    if (!file) file = item->asset()->completeFile();
  }
  if (!file) return nullptr;
  // Set before the decoding turn is asked for, so a video shown from the cache still counts as
  // motion.
  if (player->rate() > 0) moving_ = true;
  shownThisPicture_.insert(*file);
  const std::string key = frameKey("player", *file);
  if (!mayDecode()) return cache_.find(key);
  // A failed opening leaves a null entry here, so a later picture tries again.
  auto& generator = generators_[*file];
  if (!generator) {
    auto asset = MovieAsset::movieWithURL(*file);
    if (!asset || !asset->isReadable()) return cache_.find(key);
    generator = std::make_shared<AssetImageGenerator>(asset);
  }
  auto frame = generator->copyImageAtTime(MediaTime::seconds(player->currentTime(), 600));
  if (!frame) return cache_.find(key);
  const int w = within.width, h = within.height;
  // Frames are only ever shrunk; if scaling yields nothing, the full-size frame is kept.
  if (frame->width > w || frame->height > h) {
    auto scaled = PictureDecoder::scaled(*frame, w, h, PictureDecoder::ContentMode::AspectFit);
    if (scaled.width > 0) frame = std::move(scaled);
  }
  return cache_.keep(key, *frame);
}

SurfacePtr VideoFrames::cameraFrame(const CaptureVideoPreviewLayer& layer, PictureSize within) {
  const auto& session = layer.session();
  if (!session) return nullptr;
  std::shared_ptr<CameraScene> seen;
  for (const auto& input : session->inputs()) {
    // The assignment is intended: the first input whose device has a scene ends the search.
    if (input && input->device() && (seen = input->device()->scene())) break;
  }
  if (!seen) return nullptr;  // a camera that sees nothing: black
  if (session->isRunning()) moving_ = true;
  shownThisPicture_.insert(seen->file());
  const std::string key = frameKey("camera", seen->file());
  if (!mayDecode()) return cache_.find(key);
  auto& scene = scenes_[seen->file()];
  if (!scene) {
    std::string error;
    scene = CameraScene::open(seen->file(), error);
    if (!scene) return cache_.find(key);
  }
  DecodedImage frame;
  frame.width = within.width;
  frame.height = within.height;
  frame.pixels = scene->nextFrame(FrameSize{within.width, within.height});
  // A frame of 320 × 240 must have 307200 bytes; with any other length the last kept frame is
  // used.
  if (frame.pixels.size() != static_cast<std::size_t>(frame.width) * frame.height * 4) {
    return cache_.find(key);
  }
  return cache_.keep(key, frame);
}

}  // namespace platform
