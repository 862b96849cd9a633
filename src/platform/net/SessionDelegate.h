#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/Error.h"
#include "platform/net/HttpResponse.h"

namespace platform {

class HttpSession;
class HttpTask;
class DownloadTask;

// What a session tells its delegate about tasks made without a completion handler, on the
// session's callback queue, in order. Every method is optional.
class SessionDelegate {
 public:
  virtual ~SessionDelegate() = default;

  // Data tasks: the head of the final answer, then each chunk of its body as it arrives.
  virtual void didReceiveResponse(HttpSession&, const std::shared_ptr<HttpTask>&,
                                  const HttpResponse&) {}
  virtual void didReceiveData(HttpSession&, const std::shared_ptr<HttpTask>&,
                              const std::string& /*data*/) {}
  // Uploads: the body sent so far.
  virtual void didSendBodyData(HttpSession&, const std::shared_ptr<HttpTask>&,
                               std::int64_t /*bytesSent*/, std::int64_t /*totalBytesSent*/,
                               std::int64_t /*totalBytesExpectedToSend*/) {}
  // Downloads: bytes written to the temporary file (expected -1 when unknown), then the file,
  // which is removed when this call returns.
  virtual void didWriteData(HttpSession&, const std::shared_ptr<DownloadTask>&,
                            std::int64_t /*bytesWritten*/, std::int64_t /*totalBytesWritten*/,
                            std::int64_t /*totalBytesExpectedToWrite*/) {}
  virtual void didFinishDownloadingTo(HttpSession&, const std::shared_ptr<DownloadTask>&,
                                      const std::filesystem::path& /*location*/) {}
  // Every task, last: no error, or why it ended.
  virtual void didCompleteWithError(HttpSession&, const std::shared_ptr<HttpTask>&,
                                    const std::optional<Error>&) {}
  // A background session has delivered the events that were waiting for it.
  virtual void didFinishEventsForBackgroundSession(HttpSession&) {}
};

}  // namespace platform
