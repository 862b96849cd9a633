#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/Error.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/HttpSession.h"
#include "player/AVURLAssetRequestTaskDelegate.h"

// One HTTP download of a media file into a temporary file of its own, on the project's HTTP
// client with every callback on the main queue. A complete download (a 2xx answer whose bytes
// equal the announced total) of a cached kind of media is then copied into the media cache.
class DUDurodiAVURLAssetRequestTask
    : public std::enable_shared_from_this<DUDurodiAVURLAssetRequestTask> {
 public:
  static constexpr double kTimeout = 60;

  DUDurodiAVURLAssetRequestTask();
  ~DUDurodiAVURLAssetRequestTask();
  DUDurodiAVURLAssetRequestTask(const DUDurodiAVURLAssetRequestTask&) = delete;
  DUDurodiAVURLAssetRequestTask& operator=(const DUDurodiAVURLAssetRequestTask&) = delete;

  // The address as the asset knows it (private scheme) and the address fetched.
  std::string requestURL;
  std::string originalURL;
  std::uint64_t requestOffset = 0;
  // The whole length; 0 while unknown.
  std::uint64_t fileLength = 0;
  std::uint64_t cacheLength = 0;
  bool cache = false;
  std::weak_ptr<AVURLAssetRequestTaskDelegate> delegate;

  bool cancel() const { return cancel_; }
  // Stops the transfer; nothing more is written or sent.
  void setCancel(bool cancel);
  // True once the transfer ended without an error and without a cancel.
  bool finished() const { return finished_; }
  const std::optional<platform::Error>& failure() const { return failure_; }
  const std::filesystem::path& tempFilePath() const { return tempPath_; }

  void start();
  // Bytes of the file held from `offset` (a file position), at most `length`.
  std::string readData(std::uint64_t offset, std::uint64_t length) const;

 private:
  class SessionDelegate;
  friend class SessionDelegate;

  void receivedResponse(const platform::HttpResponse& response);
  void receivedData(const std::string& data);
  void completed(const std::optional<platform::Error>& error);

  bool cancel_ = false;
  bool finished_ = false;
  bool started_ = false;
  std::optional<int> status_;
  std::optional<platform::Error> failure_;
  bool writeFailed_ = false;
  std::filesystem::path tempPath_;
  std::shared_ptr<platform::HttpSession> session_;
  platform::HttpTaskPtr task_;
};
