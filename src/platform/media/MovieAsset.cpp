/*
 * Opens a media file with FFmpeg, copies the duration and the properties of its audio and video
 * streams into a MovieAsset, and closes it again. Both factories go through read and differ only
 * in the demuxers they allow. A failure gives an asset that is not readable, never a null pointer,
 * so callers have to ask isReadable().
 */
#include "platform/media/MovieAsset.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <cmath>

namespace platform {

std::shared_ptr<MovieAsset> MovieAsset::assetWithURL(const std::filesystem::path& file) {
  return read(file, nullptr);
}

std::shared_ptr<MovieAsset> MovieAsset::movieWithURL(const std::filesystem::path& file) {
  // FFmpeg's one demuxer of the MP4 family.
  return read(file, "mov,mp4,m4a,3gp,3g2,mj2");
}

std::shared_ptr<MovieAsset> MovieAsset::read(const std::filesystem::path& file,
                                             const char* containers) {
  av_log_set_level(AV_LOG_QUIET);
  auto asset = std::make_shared<MovieAsset>();
  asset->file_ = file;
  AVDictionary* options = nullptr;
  if (containers && av_dict_set(&options, "format_whitelist", containers, 0) < 0) return asset;
  AVFormatContext* context = nullptr;
  const bool opened = std::filesystem::is_regular_file(file) &&
                      avformat_open_input(&context, file.c_str(), nullptr, &options) >= 0;
  // FFmpeg leaves the options it did not use in the dictionary, so it is freed whether or not the
  // open succeeded. A failed open frees the context itself.
  av_dict_free(&options);
  if (!opened) return asset;
  // An unknown duration is a negative number in FFmpeg, so such a file counts as unreadable too.
  if (avformat_find_stream_info(context, nullptr) >= 0 && context->duration > 0) {
    asset->readable_ = true;
    asset->duration_ =
        MediaTime::seconds(static_cast<double>(context->duration) / AV_TIME_BASE, 600);
    for (unsigned i = 0; i < context->nb_streams; ++i) {
      const auto* stream = context->streams[i];
      const auto* parameters = stream->codecpar;
      AssetTrack track;
      // Numbered by stream position, so skipped streams leave gaps: video, data, audio gives
      // tracks 1 and 3.
      track.trackID = static_cast<int>(i) + 1;
      if (parameters->codec_type == AVMEDIA_TYPE_VIDEO) {
        // Cover art is exposed as a video stream but is a still image, not a track to play.
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
        track.mediaType = MediaType::Video;
        track.naturalWidth = parameters->width;
        track.naturalHeight = parameters->height;
        // The stream's base rate where it has one (the average counts the last frame short).
        const auto rate = stream->r_frame_rate.num > 0 && stream->r_frame_rate.den > 0
                              ? stream->r_frame_rate
                              : stream->avg_frame_rate;
        // A zero denominator leaves the rate at 0; 30000/1001 becomes about 29.97.
        if (rate.den > 0) track.nominalFrameRate = av_q2d(rate);
        if (const auto* matrix = reinterpret_cast<const std::int32_t*>(
                av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr))) {
          // The matrix is 3 by 3, row by row, with these entries in 16.16 fixed point: 65536 is
          // 1.0. Entries 2, 5 and 8 are the projective column, which an affine transform has no
          // place for.
          const auto value = [matrix](int i) { return matrix[i] / 65536.0; };
          track.preferredTransform = {value(0), value(1), value(3), value(4), value(6), value(7)};
        }
      } else if (parameters->codec_type == AVMEDIA_TYPE_AUDIO) {
        track.mediaType = MediaType::Audio;
        track.sampleRate = parameters->sample_rate;
        track.channels = parameters->ch_layout.nb_channels;
      } else {
        continue;
      }
      asset->tracks_.push_back(track);
    }
  }
  avformat_close_input(&context);
  return asset;
}

std::vector<AssetTrack> MovieAsset::tracksWithMediaType(MediaType type) const {
  std::vector<AssetTrack> found;
  for (const auto& track : tracks_) {
    if (track.mediaType == type) found.push_back(track);
  }
  return found;
}

}  // namespace platform
