/*
 * Follows a PCM file while the recorder is still writing it and turns it into an MP3 on a
 * background thread. start() queues run(), which calls convert() and publishes the outcome.
 * convert() alternates between pausing and encoding one block until isStopRecord is set, then
 * drains the rest and flushes LAME. The sample and output buffers belong to the job; other threads
 * talk to it through the atomic flags.
 */
#include "publish/YQRecordAudioMp3Converter.h"

#include <lame/lame.h>
#include <sys/stat.h>

#include <exception>
#include <vector>

#include "platform/base/BackgroundPool.h"
#include "platform/base/Log.h"
#include "publish/YQMainClockPause.h"

namespace {
struct FileCloser {
  void operator()(std::FILE* file) const {
    if (file) std::fclose(file);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct LameCloser {
  void operator()(lame_global_flags* lame) const {
    if (lame) lame_close(lame);
  }
};

// The size is asked anew on each call because the file grows. A failed fstat counts as no new
// data, so the loop in convert() pauses instead of failing.
long bytesAfterPosition(std::FILE* file) {
  struct stat info {};
  if (fstat(fileno(file), &info) != 0) return 0;
  return static_cast<long>(info.st_size) - std::ftell(file);
}

bool append(std::FILE* mp3, const std::vector<unsigned char>& out, int bytes) {
  if (bytes < 0) return false;
  return bytes == 0 || std::fwrite(out.data(), 1, bytes, mp3) == static_cast<std::size_t>(bytes);
}
}  // namespace

YQRecordAudioMp3Converter::YQRecordAudioMp3Converter(std::filesystem::path pcmFile,
                                                     std::filesystem::path mp3File)
    : pcmFile_(std::move(pcmFile)), mp3File_(std::move(mp3File)) {}

void YQRecordAudioMp3Converter::start() {
  started_ = true;
  auto self = shared_from_this();
  platform::BackgroundPool::shared().async([self] { self->run(); });
}

void YQRecordAudioMp3Converter::run() {
  bool ok = false;
  try {
    ok = convert();
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) platform::Log::error("convert mp3 failure!");
  platform::Log::info("convert mp3 finisih!");
  // The result is stored before the finished flag, so a thread that sees isFinishConvert set reads
  // the final succeeded().
  succeeded_ = ok;
  isFinishConvert = true;
}

bool YQRecordAudioMp3Converter::encodeFrames(void* lame, std::FILE* pcm, std::FILE* mp3,
                                             long frames) {
  const std::size_t read = std::fread(samples_.data(), kBytesPerFrame, frames, pcm);
  // LAME gets the number of frames really read, so after a short read it encodes only those
  // samples.
  const int bytes =
      lame_encode_buffer_interleaved(static_cast<lame_global_flags*>(lame), samples_.data(),
                                     static_cast<int>(read), encoded_.data(), kOutputBytes);
  return append(mp3, encoded_, bytes);
}

bool YQRecordAudioMp3Converter::convert() {
  // Paths as the file system spells them, so a home folder of any characters works.
  // One block's buffers for the whole take.
  samples_.resize(static_cast<std::size_t>(kFramesPerBlock) * 2);
  encoded_.resize(kOutputBytes);
  File pcm(std::fopen(pcmFile_.c_str(), "rb"));
  File mp3(std::fopen(mp3File_.c_str(), "wb"));
  if (!pcm || !mp3) return false;

  std::unique_ptr<lame_global_flags, LameCloser> lame(lame_init());
  if (!lame) return false;
  lame_set_in_samplerate(lame.get(), 44100);
  lame_set_num_channels(lame.get(), 2);
  lame_set_VBR(lame.get(), vbr_default);
  if (lame_init_params(lame.get()) < 0) return false;

  bool skippedHeader = false;
  auto skipHeader = [&] {
    if (skippedHeader) return true;
    skippedHeader = true;
    return std::fseek(pcm.get(), kHeaderBytes, SEEK_SET) == 0;
  };
  do {
    // Until the header is skipped the position is 0, so its 4096 bytes count towards the
    // 32768-byte threshold.
    if (bytesAfterPosition(pcm.get()) <= kBlockBytes) {
      if (!yq_pauseOnMainClock(1, &waiting_)) return false;
    } else {
      if (!skipHeader()) return false;
      if (!encodeFrames(lame.get(), pcm.get(), mp3.get(), kFramesPerBlock)) return false;
    }
  } while (!isStopRecord);

  // The last pass takes everything left, however far the passes fell behind.
  if (!skipHeader()) return false;
  // The division drops a trailing partial frame. With 40000 bytes left there are 10000 frames,
  // encoded as 8192 and then 1808.
  for (long left = bytesAfterPosition(pcm.get()) / kBytesPerFrame; left > 0;
       left -= kFramesPerBlock) {
    const long frames = left < kFramesPerBlock ? left : kFramesPerBlock;
    if (!encodeFrames(lame.get(), pcm.get(), mp3.get(), frames)) return false;
  }
  if (!append(mp3.get(), encoded_, lame_encode_flush(lame.get(), encoded_.data(), kOutputBytes))) {
    return false;
  }
  return std::fflush(mp3.get()) == 0;
}
