#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/media/MediaBytes.h"
#include "platform/media/MediaSource.h"
#include "platform/media/ResourceLoader.h"

namespace platform {

// An address on a private scheme: its bytes come from the application's loader delegate, as
// the phone asks for them: first the content information with the first two bytes, then the
// whole resource from its start. Answers are kept in a temporary file by offset.
class LoaderMediaSource : public MediaSource,
                          public std::enable_shared_from_this<LoaderMediaSource> {
 public:
  LoaderMediaSource(std::string url, ResourceLoader& loader)
      : url_(std::move(url)), loader_(loader) {}
  ~LoaderMediaSource() override;

  void start(Listener listener) override;
  void cancel() override;
  std::filesystem::path file() const override { return bytes_.path(); }
  std::int64_t available() const override;
  std::int64_t total() const override { return total_; }
  bool isComplete() const override { return complete_; }
  std::int64_t availableFrom(std::int64_t offset) const override;
  // As the phone does on a seek: the open data requests are cancelled and the rest of the
  // resource from `offset` is asked for.
  void requestFrom(std::int64_t offset) override;

  // The requests issued so far, oldest first (tests look at them).
  const std::vector<ResourceLoadingRequestPtr>& requests() const { return requests_; }

 private:
  void issue(bool contentInformation, std::int64_t offset, std::int64_t length, bool toEnd);
  void received(std::int64_t offset, std::string_view data);
  void requestFinished(ResourceLoadingRequest& request);
  void fail(const Error& error);
  void cancelOpenRequests();

  std::string url_;
  ResourceLoader& loader_;
  mutable MediaBytes bytes_;
  Listener listener_;
  std::vector<ResourceLoadingRequestPtr> requests_;
  std::int64_t total_ = -1;
  bool complete_ = false;
  bool stopped_ = false;
};

}  // namespace platform
