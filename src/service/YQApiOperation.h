#pragma once

// One operation of an API class, as one row of data: the frame in YQBaseApi does the rest.
struct YQApiOperation {
  enum class Verb { Get, Post, Put, Delete };
  static constexpr const char* kErrorLog = "request error:%@, at:%@";

  // The operation's name, for the failure log line.
  const char* name;
  Verb verb;
  // The path format: its first "%@" takes the version segment, the others the values.
  const char* path;
  // What apiVersion() is given: 0 for "account/…", 1 for "syw/…", 2 for "sms/…".
  int prefix;
  bool needToken;
  // Shows the progress overlay while the call runs (when the API object allows it).
  bool overlay = false;
  // The failure log line ("%@" error, "%@" name); none: the failure is not logged.
  const char* errorLog = kErrorLog;
};
