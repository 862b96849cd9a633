/*
 * Offers a file already on disk as a media source. Both sizes are 0 until start() has measured the
 * file, and isComplete() turns true later still, in the job that start() posts, unless cancel()
 * came first.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/media/MediaSource.h"

namespace platform {

// A file on disk: all its bytes are there at once.
class FileMediaSource : public MediaSource, public std::enable_shared_from_this<FileMediaSource> {
 public:
  explicit FileMediaSource(std::filesystem::path path) : path_(std::move(path)) {}

  void start(Listener listener) override;
  void cancel() override { cancelled_ = true; }
  std::filesystem::path file() const override { return path_; }
  std::int64_t available() const override { return size_; }
  std::int64_t total() const override { return size_; }
  bool isComplete() const override { return complete_; }

 private:
  std::filesystem::path path_;
  std::int64_t size_ = 0;
  bool complete_ = false;
  bool cancelled_ = false;
};

}  // namespace platform
