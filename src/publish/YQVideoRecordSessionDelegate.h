#pragma once

#include "platform/net/Error.h"

class YQVideoRecordSession;

// Hears a movie-writing session, on the session's report queue.
class YQVideoRecordSessionDelegate {
 public:
  virtual ~YQVideoRecordSessionDelegate() = default;
  virtual void sesseionDidFinishPreparing(YQVideoRecordSession& session) = 0;
  virtual void session(YQVideoRecordSession& session, const platform::Error& error) = 0;
  virtual void sessionDidFinishRecording(YQVideoRecordSession& session) = 0;
};
