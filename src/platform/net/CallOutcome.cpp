#include "platform/net/CallOutcome.h"

#include <array>
#include <string_view>

namespace platform {

namespace {
// The storage's refusals that name the request itself (its arguments, its body, its parts):
// the same request is refused again whoever sends it and whenever.
constexpr std::array<std::string_view, 13> kRequestRefusals = {
    "NoSuchKey",
    "InvalidArgument",
    "EntityTooLarge",
    "EntityTooSmall",
    "InvalidPart",
    "InvalidPartOrder",
    "InvalidObjectName",
    "InvalidDigest",
    "BadDigest",
    "MalformedXML",
    "InvalidRequest",
    "KeyTooLong",
    "InvalidEncryptionAlgorithmError",
};
// The storage ended the upload a call named: completed (perhaps by a call whose answer was
// lost), aborted or expired.
constexpr std::string_view kUnknownUpload = "NoSuchUpload";
}  // namespace

CallOutcome::Kind CallOutcome::ofAnswer(int status, bool bodyAnswers) {
  if (status >= 200 && status < 300) return bodyAnswers ? Kind::Done : Kind::NotNow;
  // A sign-in, a proxy's demand for its own sign-in, a wait or the rate of calls: nothing about
  // the request itself.
  if (status == 401 || status == 407 || status == 408 || status == 429) return Kind::NotNow;
  if (status >= 400 && status < 500) return Kind::Refused;
  return Kind::NotNow;
}

CallOutcome::Kind CallOutcome::ofStorageRefusal(int status, const std::string& code) {
  if (code == kUnknownUpload) return Kind::Unknown;
  for (const auto refusal : kRequestRefusals) {
    if (code == refusal) return Kind::Refused;
  }
  // Credentials, the bucket, the clock, the storage's own trouble: not the request's fault.
  (void)status;
  return Kind::NotNow;
}

CallOutcome::Kind CallOutcome::ofError(const Error& error) {
  if (error.domain() == kStorageDomain) {
    return ofStorageRefusal(static_cast<int>(error.code()),
                            error.userInfo().value("Code", std::string()));
  }
  if (error.domain() != Error::kNetDomain) return Kind::NotNow;
  switch (error.code()) {
    case Error::kTimedOut:
    case Error::kNetworkConnectionLost:
      // The request may have reached the other side and acted.
      return Kind::Unknown;
    default:
      // Never sent (no connection, TLS, a certificate, a bad address), or an answer that cannot
      // be read or followed (a 5xx, too many redirects, a reply curl cannot read).
      return Kind::NotNow;
  }
}

bool CallOutcome::neverLeft(const Error& error) {
  // libcurl also reports an answer whose status it cannot read as an unsupported protocol:
  // only the two failures that come before any byte is sent count.
  return error.isNet(Error::kNotConnectedToInternet) || error.isNet(Error::kBadURL);
}

const char* CallOutcome::name(Kind kind) {
  switch (kind) {
    case Kind::Done:
      return "done";
    case Kind::Refused:
      return "refused";
    case Kind::NotNow:
      return "not now";
    case Kind::Unknown:
      return "unknown";
  }
  return "";
}

}  // namespace platform
