/*
 * Checks how a finished or failed call is sorted into Done, NotNow, Refused or Unknown, and when a
 * failure proves that the request stayed on the device. Each test walks a table of inputs and
 * compares the verdict with the expected one. Plain answers go in by status and body, transport
 * failures as net errors, and storage refusals both as a status with a code and wrapped in an
 * error, where the two routes must agree. The functions under test are static and the tests share
 * no state.
 */
#include <gtest/gtest.h>

#include "platform/net/CallOutcome.h"
#include "platform/net/ObjectStorageClient.h"

using platform::CallOutcome;
using platform::Error;
using Kind = platform::CallOutcome::Kind;

namespace {
// The status and the code are both put in the user info, so that ofError has what it needs to
// reach the same verdict as ofStorageRefusal for the same pair.
Error storageRefusal(int status, const std::string& code) {
  return Error(platform::ObjectStorageClient::kErrorDomain, status, code,
               {{"status", status}, {"Code", code}});
}
}  // namespace

// A 2xx is Done when the body answers and NotNow otherwise, and the flag rescues no other class:
// 302 and 502 with true stay NotNow. A 4xx is Refused except 401, 407, 408 and 429, which say
// nothing final about the request. Numbers outside the usual classes, such as 0, 100 and 600, are
// NotNow.
TEST(CallOutcomeTest, AnAnswerIsDoneOnlyWhenA2xxCarriesWhatTheCallAnswers) {
  struct Case {
    int status;
    bool bodyAnswers;
    Kind expected;
  };
  const Case cases[] = {
      {200, true, Kind::Done},     {201, true, Kind::Done},     {204, true, Kind::Done},
      {200, false, Kind::NotNow},  {301, false, Kind::NotNow},  {302, true, Kind::NotNow},
      {304, false, Kind::NotNow},  {400, false, Kind::Refused}, {403, false, Kind::Refused},
      {404, false, Kind::Refused}, {413, false, Kind::Refused}, {422, false, Kind::Refused},
      {401, false, Kind::NotNow},  {408, false, Kind::NotNow},  {429, false, Kind::NotNow},
      {407, false, Kind::NotNow},  // a proxy's demand, not an answer about the request
      {500, false, Kind::NotNow},  {502, true, Kind::NotNow},   {503, false, Kind::NotNow},
      {100, false, Kind::NotNow},  {0, false, Kind::NotNow},    {600, true, Kind::NotNow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + (c.bodyAnswers ? " answering" : " not answering"));
    EXPECT_EQ(CallOutcome::ofAnswer(c.status, c.bodyAnswers), c.expected);
  }
}

// Only a failure after the request may have left is unknown; every other transport failure,
// whatever its code, is worth another try later.
TEST(CallOutcomeTest, ATransportFailureIsUnknownOnlyWhenTheRequestMayHaveActed) {
  struct Case {
    long code;
    Kind expected;
  };
  const Case cases[] = {
      {Error::kTimedOut, Kind::Unknown},
      {Error::kNetworkConnectionLost, Kind::Unknown},
      {Error::kNotConnectedToInternet, Kind::NotNow},
      {Error::kSecureConnectionFailed, Kind::NotNow},
      {Error::kServerCertificateUntrusted, Kind::NotNow},
      {Error::kHTTPTooManyRedirects, Kind::NotNow},
      {Error::kBadServerResponse, Kind::NotNow},
      {Error::kUnknown, Kind::NotNow},
      {Error::kUserAuthenticationRequired, Kind::NotNow},
      {Error::kCancelled, Kind::NotNow},
      {Error::kBadURL, Kind::NotNow},
      {12345, Kind::NotNow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(CallOutcome::ofError(Error::net(c.code, "x")), c.expected);
  }
  // The 400 here is an error code of a foreign domain, not an HTTP status, so it must not turn
  // into Refused as the answer 400 does above.
  EXPECT_EQ(CallOutcome::ofError(Error("some.other.domain", 400, "x")), Kind::NotNow);
}

// Only a request that could not leave the device stored nothing for certain.
TEST(CallOutcomeTest, OnlyAFailureBeforeTheRequestLeftMeansNothingActed) {
  const std::pair<long, bool> cases[] = {
      {Error::kNotConnectedToInternet, true},
      {Error::kBadURL, true},
      {Error::kUnsupportedURL, false},  // also a status libcurl cannot read
      {Error::kTimedOut, false},
      {Error::kNetworkConnectionLost, false},
      {Error::kSecureConnectionFailed, false},
      {Error::kBadServerResponse, false},
      {Error::kUnknown, false},
      {Error::kHTTPTooManyRedirects, false},
      {Error::kCancelled, false},
  };
  for (const auto& [code, neverLeft] : cases) {
    EXPECT_EQ(CallOutcome::neverLeft(Error::net(code, "x")), neverLeft) << code;
  }
  // The domain counts as well as the number: a negative code from a foreign domain proves nothing
  // about whether the request left.
  EXPECT_FALSE(CallOutcome::neverLeft(Error("some.other.domain", -1009, "x")));
}

// The code in the error document decides, not the status. With 400, "InvalidArgument" is Refused
// but an empty code is NotNow; a 200 carrying "InvalidPartOrder" is still Refused. Codes about
// credentials, the clock or the bucket stay NotNow, since the same request may pass once those are
// put right.
TEST(CallOutcomeTest, AStorageRefusalIsRefusedOnlyWhenItsCodeNamesTheRequest) {
  struct Case {
    int status;
    std::string code;
    Kind expected;
  };
  const Case cases[] = {
      {400, "InvalidArgument", Kind::Refused},
      {400, "EntityTooLarge", Kind::Refused},
      {400, "InvalidPart", Kind::Refused},
      {400, "MalformedXML", Kind::Refused},
      {200, "InvalidPartOrder", Kind::Refused},  // an error document after a 200
      {404, "NoSuchUpload", Kind::Unknown},      // completed by a lost answer, or ended
      {403, "AccessDenied", Kind::NotNow},
      {403, "SecurityTokenExpired", Kind::NotNow},
      {403, "SignatureDoesNotMatch", Kind::NotNow},
      {404, "NoSuchBucket", Kind::NotNow},
      {403, "RequestTimeTooSkewed", Kind::NotNow},
      {500, "InternalError", Kind::NotNow},
      {503, "", Kind::NotNow},
      {400, "", Kind::NotNow},  // no document: nothing names the request
      {200, "", Kind::NotNow},  // a 2xx that is not what the call answers
      {0, "", Kind::NotNow},    // no credential to sign with
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.code);
    EXPECT_EQ(CallOutcome::ofStorageRefusal(c.status, c.code), c.expected);
    // The second route has to dig the status and code out of the error, so a change to one route
    // alone shows up here.
    EXPECT_EQ(CallOutcome::ofError(storageRefusal(c.status, c.code)), c.expected);
  }
}
