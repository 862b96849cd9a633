#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// The cloud video service's upload kit: uploads one video file into a bucket's folder and
// reports progress, state changes and the result, on threads of its own choosing.
class CloudVideoUploadClient {
 public:
  static constexpr int kStateFailed = 5;

  struct Upload {
    int cloudType = 0;
    std::string persistenceId;
    std::string appId;
    std::string filePath;
    std::string sign;
    std::string bucket;
    std::string folder;
    std::string title;
    bool reviewCheck = false;
  };
  struct Result {
    int retCode = 0;
    std::string message;
    std::optional<std::string> fileURL;
    std::optional<std::string> fileId;
  };
  using Completion = std::function<void(const Result&)>;
  using Progress = std::function<void(std::int64_t sent, std::int64_t total)>;
  using StateChange = std::function<void(int state)>;

  virtual ~CloudVideoUploadClient() = default;
  static CloudVideoUploadClient& shared();
  static void install(std::shared_ptr<CloudVideoUploadClient> client);

  virtual void upload(const Upload& upload, Completion done, Progress progress,
                      StateChange stateChange) = 0;
};

}  // namespace platform
