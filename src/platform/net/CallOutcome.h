#pragma once

#include <string>

#include "platform/net/Error.h"

namespace platform {

// What one answer (or failure) of a call means for the work that made it, the same for every
// call of the service and of the object storage:
// - Done: the call did what it asked, and its answer says so;
// - Refused: the other side read the request and refused it for a reason of the request's own
//   (a 4xx other than 401, 407, 408 and 429; a storage error code that names the request): sending
//   it again would meet the same refusal;
// - NotNow: anything else that cannot act on the other side, or cannot be told apart from that
//   (no connection, any transport failure, a 3xx, a 5xx, 401, 407, 408, 429, a 2xx whose body is
//   not what the call answers): worth sending again later;
// - Unknown: the request may have acted and its answer was lost (a time-out or a connection cut
//   after it left; the storage no longer knowing an upload a call named): before anything is
//   sent again, the other side is asked what happened.
class CallOutcome {
 public:
  enum class Kind { Done, Refused, NotNow, Unknown };

  // A failure reported by the platform: a transport error of the network domain, or a refusal
  // of the object storage (its domain; the code is the status, the user info's "Code" the
  // storage's own name of the refusal). Any other domain is NotNow.
  static Kind ofError(const Error& error);
  // An answer read whole: its status, and whether its body is what the call answers.
  static Kind ofAnswer(int status, bool bodyAnswers);
  // A refusal of the object storage: its status and error code (empty without a document).
  static Kind ofStorageRefusal(int status, const std::string& code);

  // A failure before the request could leave the device (no network, a refused or unresolved
  // connection, a malformed address): nothing can have acted on it.
  static bool neverLeft(const Error& error);

  // For logs.
  static const char* name(Kind kind);

  // The domain of the storage client's refusals (see ObjectStorageClient).
  static constexpr const char* kStorageDomain = "platform.objectstorage";
};

}  // namespace platform
