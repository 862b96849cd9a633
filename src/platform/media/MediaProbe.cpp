/*
 * Feeds FFmpeg a file through its own read and seek callbacks, so that a file still filling up
 * ends where its arrived bytes end. probe() opens the container, gathers tracks and length, and
 * decides between playable, not playable and needs more bytes. The callbacks share a Source with
 * it, whose ranOut flag separates bad media from media that has not arrived. probeFile() and
 * probePartial() differ only in how they learn the length and whether the file is complete.
 */
#include "platform/media/MediaProbe.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>

#include "platform/base/Numbers.h"
#include "platform/media/DeclaredLength.h"

namespace platform {

namespace {

constexpr int kIOBufferSize = 64 * 1024;

// The bytes FFmpeg may read: a file, cut off at what has arrived.
struct Source {
  std::FILE* file = nullptr;
  std::int64_t available = 0;
  std::int64_t total = -1;
  // Where FFmpeg believes it stands. It may lie past `available` after a seek; the next read then
  // reports the end.
  std::int64_t position = 0;
  bool ranOut = false;  // a read wanted bytes that have not arrived yet
  bool complete = false;
};

int readPacket(void* opaque, std::uint8_t* buffer, int size) {
  auto* source = static_cast<Source*>(opaque);
  if (source->position >= source->available) {
    // The end of a complete file is a real end; before that it only means more must arrive, and
    // probe() needs to tell the two apart.
    if (!source->complete) source->ranOut = true;
    return AVERROR_EOF;
  }
  // With 16384 bytes present and the position at 10000, a request for 65536 yields 6384. Only the
  // following read sets ranOut.
  const auto wanted = std::min<std::int64_t>(size, source->available - source->position);
  // seekTo() moves only the number in Source, so the file itself is placed before each read.
  if (std::fseek(source->file, static_cast<long>(source->position), SEEK_SET) != 0) {
    return AVERROR(EIO);
  }
  const auto got = std::fread(buffer, 1, static_cast<std::size_t>(wanted), source->file);
  if (got == 0) return AVERROR_EOF;
  source->position += static_cast<std::int64_t>(got);
  return static_cast<int>(got);
}

std::int64_t seekTo(void* opaque, std::int64_t offset, int whence) {
  auto* source = static_cast<Source*>(opaque);
  // The force flag is mixed into `whence` and would spoil the comparisons below.
  whence &= ~AVSEEK_FORCE;
  // This asks for the length without moving; -1 says it is unknown.
  if (whence == AVSEEK_SIZE) return source->total;
  std::int64_t target = offset;
  if (whence == SEEK_CUR) target = source->position + offset;
  if (whence == SEEK_END) {
    if (source->total < 0) return -1;
    target = source->total + offset;
  }
  if (target < 0) return -1;
  source->position = target;
  return target;
}

std::string errorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

void quietLibrary() {
  static std::once_flag once;
  // Probes may run on several workers, and the log level is global to the library, so it is set
  // just once.
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

struct ContextCloser {
  void operator()(AVFormatContext* context) const {
    // Closing sets the context pointer to null and leaves a custom I/O context alone, so that one
    // is remembered first and freed afterwards. Its buffer is freed through the I/O context
    // because FFmpeg may have replaced the one it was given.
    AVIOContext* io = context->pb;
    avformat_close_input(&context);
    if (io) {
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }
};

double durationOf(const AVFormatContext& context) {
  // The container's length counts microseconds: 2500000 is 2.5 s. Without one the longest stream
  // decides, and NaN remains when no stream tells a length.
  if (context.duration != AV_NOPTS_VALUE && context.duration > 0) {
    return static_cast<double>(context.duration) / AV_TIME_BASE;
  }
  double longest = std::nan("");
  for (unsigned i = 0; i < context.nb_streams; ++i) {
    const AVStream* stream = context.streams[i];
    if (stream->duration == AV_NOPTS_VALUE || stream->duration <= 0) continue;
    const double seconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    if (std::isnan(longest) || seconds > longest) longest = seconds;
  }
  return longest;
}

std::vector<MediaTrack> tracksOf(const AVFormatContext& context) {
  std::vector<MediaTrack> tracks;
  for (unsigned i = 0; i < context.nb_streams; ++i) {
    const AVStream* stream = context.streams[i];
    const AVCodecParameters* parameters = stream->codecpar;
    if (parameters->codec_id == AV_CODEC_ID_NONE) continue;
    // Counted as a track, the cover would make a sound file seem to have video.
    if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;  // an MP3's cover picture
    MediaTrack track;
    track.codec = avcodec_get_name(parameters->codec_id);
    if (parameters->codec_type == AVMEDIA_TYPE_AUDIO) {
      track.kind = MediaTrack::Kind::Audio;
      track.sampleRate = parameters->sample_rate;
      track.channels = parameters->ch_layout.nb_channels;
    } else if (parameters->codec_type == AVMEDIA_TYPE_VIDEO) {
      track.kind = MediaTrack::Kind::Video;
      track.width = parameters->width;
      track.height = parameters->height;
    } else {
      continue;
    }
    tracks.push_back(track);
  }
  return tracks;
}

// The last moments must be readable: a file cut short still announces its full length in its
// header (MP3 frame counts, WAV chunk sizes, MP4 sample tables). Where a demuxer cannot jump,
// it reads on from an earlier point, so the check is that some packet reaches the end.
bool endIsReadable(AVFormatContext& context, double duration) {
  // For 10 s the jump goes to 9.5 s and a packet at 9.0 s or later passes. For 0.6 s the backoff
  // shrinks to 0.3 s, so the target stays inside the file.
  const double backoff = std::min(0.5, duration / 2);
  const double target = duration - backoff;
  av_seek_frame(&context, -1, Numbers::clampedWhole<std::int64_t>(target * AV_TIME_BASE),
                AVSEEK_FLAG_BACKWARD);
  AVPacket* packet = av_packet_alloc();
  bool reached = false;
  while (!reached && av_read_frame(&context, packet) >= 0) {
    const AVStream* stream = context.streams[packet->stream_index];
    const auto stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (stamp != AV_NOPTS_VALUE) {
      // Stamps need not begin at zero, so they are measured from the stream's start before being
      // compared with a length.
      const auto start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
      const double at = static_cast<double>(stamp - start) * av_q2d(stream->time_base);
      reached = at >= target - backoff;
    }
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  return reached;
}

// An MP3's length counts the encoder's delay at its start, which players skip (the LAME tag
// tells it; the demuxer turns it into the stream's start time).
double playedLength(const AVFormatContext& context, double duration) {
  if (!context.iformat || std::string(context.iformat->name) != "mp3") return duration;
  for (unsigned i = 0; i < context.nb_streams; ++i) {
    const AVStream* stream = context.streams[i];
    if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
    if (stream->start_time == AV_NOPTS_VALUE || stream->start_time <= 0) break;
    // A length of 10 s with a start time of 0.025 s plays for 9.975 s.
    return duration - static_cast<double>(stream->start_time) * av_q2d(stream->time_base);
  }
  return duration;
}

MediaProbe::Result probe(const std::string& path, std::int64_t available, std::int64_t total,
                         bool complete) {
  quietLibrary();
  MediaProbe::Result result;
  // An empty file that is still filling goes on instead: its first read sets ranOut, and the
  // result asks for more bytes.
  if (available <= 0 && complete) {
    result.info = MediaInfo::notPlayable("empty");
    return result;
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                       &std::fclose);
  if (!file) {
    result.info = MediaInfo::notPlayable("cannot open the file");
    return result;
  }
  // The I/O context keeps a pointer to this local and, through it, to the open file. Both are
  // declared before `context`, so they outlive its closing.
  Source source{file.get(), available, total, 0, false, complete};
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIOBufferSize));
  AVIOContext* io =
      avio_alloc_context(buffer, kIOBufferSize, 0, &source, &readPacket, nullptr, &seekTo);
  if (!io) {
    av_free(buffer);
    result.info = MediaInfo::notPlayable("out of memory");
    return result;
  }
  AVFormatContext* raw = avformat_alloc_context();
  raw->pb = io;
  // Tells FFmpeg that the I/O context belongs to the caller, who must free it.
  raw->flags |= AVFMT_FLAG_CUSTOM_IO;
  // Failing to open frees the context but leaves our I/O context to us.
  if (const int code = avformat_open_input(&raw, nullptr, nullptr, nullptr); code < 0) {
    av_freep(&io->buffer);
    avio_context_free(&io);
    if (source.ranOut) {
      result.outcome = MediaProbe::Outcome::NeedsMoreBytes;
    } else {
      result.info = MediaInfo::notPlayable("not a media file (" + errorText(code) + ")");
    }
    return result;
  }
  std::unique_ptr<AVFormatContext, ContextCloser> context(raw);
  const int found = avformat_find_stream_info(context.get(), nullptr);
  MediaInfo info;
  info.format = context->iformat ? context->iformat->name : "";
  info.tracks = tracksOf(*context);
  info.duration = durationOf(*context);
  if (found < 0) {
    info.reason = "no stream information (" + errorText(found) + ")";
  } else if (info.tracks.empty()) {
    info.reason = "no audio or video stream";
  } else if (!std::isfinite(info.duration) || info.duration <= 0) {
    if (total < 0 && !complete) {
      // A stream that announces no length (a live one) plays without an end.
      info.duration = std::numeric_limits<double>::infinity();
      info.playable = true;
    } else {
      info.reason = "no duration";
    }
  } else if (complete && (!endIsReadable(*context, info.duration) ||
                          DeclaredLength::isCutShort(path, available, info.format))) {
    // Only a complete file is tested for this, since the end of one still arriving is naturally
    // absent.
    info.reason = "cut short";
  } else {
    // A file still arriving gets here as soon as its tracks and length can be read, so it can play
    // before the rest is there.
    info.playable = true;
    info.duration = playedLength(*context, info.duration);
  }
  // Without ranOut, FFmpeg saw all it asked for, and more bytes would not change the verdict. A
  // playable result stands even if some read ran out.
  if (!info.playable && source.ranOut && !complete) {
    result.outcome = MediaProbe::Outcome::NeedsMoreBytes;
    return result;
  }
  result.info = std::move(info);
  return result;
}

}  // namespace

MediaInfo MediaProbe::probeFile(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return MediaInfo::notPlayable("cannot read the file");
  const auto length = static_cast<std::int64_t>(size);
  // The outcome can be dropped: a complete file never sets ranOut, so it is always Known.
  return probe(path, length, length, true).info;
}

MediaProbe::Result MediaProbe::probePartial(const std::string& path, std::int64_t available,
                                            std::int64_t total) {
  // An unknown total of -1 is never complete, however much has arrived; 40000 of 40000 bytes is.
  const bool complete = total >= 0 && available >= total;
  return probe(path, available, total, complete);
}

}  // namespace platform
