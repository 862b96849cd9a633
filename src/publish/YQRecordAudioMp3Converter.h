#pragma once

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

// Encodes one take to MP3 while it is being recorded: a job on the shared background queue
// follows the recorder's growing PCM file (44.1 kHz stereo 16-bit after a 4096-byte header),
// encodes it with LAME block by block as it arrives, and after the stop signal encodes what is
// left and flushes the encoder. Each take has its own converter, so a late stop signal of one
// take never ends the next.
class YQRecordAudioMp3Converter : public std::enable_shared_from_this<YQRecordAudioMp3Converter> {
 public:
  static constexpr long kHeaderBytes = 4096;
  static constexpr long kBytesPerFrame = 4;
  static constexpr long kFramesPerBlock = 8192;
  // More than this waiting makes a pass encode; less makes it pause a second.
  static constexpr long kBlockBytes = kFramesPerBlock * kBytesPerFrame;
  // LAME's worst case for one block: 1.25 times the samples a channel, plus 7200 bytes.
  static constexpr int kOutputBytes = kFramesPerBlock * 5 / 4 + 7200;

  YQRecordAudioMp3Converter(std::filesystem::path pcmFile, std::filesystem::path mp3File);

  // Starts the job on the shared background queue; it keeps itself alive until it ends.
  void start();

  // The stop signal: the job makes its last pass and ends.
  std::atomic<bool> isStopRecord{false};
  // The job has ended, with a whole file or failed (see succeeded()).
  std::atomic<bool> isFinishConvert{false};
  bool succeeded() const { return succeeded_; }
  bool isStarted() const { return started_; }
  // The job is pausing until the main queue's clock moves on.
  bool isWaiting() const { return waiting_; }

 private:
  void run();
  bool convert();
  // Encodes whole frames read from the PCM file and appends the output; false on a failure.
  bool encodeFrames(void* lame, std::FILE* pcm, std::FILE* mp3, long frames);

  std::filesystem::path pcmFile_;
  std::filesystem::path mp3File_;
  // The job's own: one block of samples and the encoder's output for it.
  std::vector<short> samples_;
  std::vector<unsigned char> encoded_;
  std::atomic<bool> succeeded_{false};
  std::atomic<bool> waiting_{false};
  std::atomic<bool> started_{false};
};
