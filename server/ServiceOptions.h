#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sywservice {

// How syw-service is run: its data folder, where it listens and where its sample data is.
struct ServiceOptions {
  std::filesystem::path dataDir;
  std::filesystem::path resourcesDir;
  std::string host = "127.0.0.1";
  int port = 0;  // 0: the port used last with the data folder, else any free port
  std::optional<std::filesystem::path> portFile;
  bool reset = false;
  // The sample patch script offered to the application's update query (none: no patch).
  std::optional<std::string> patch;
  std::size_t maxBodyBytes = 8 * 1024 * 1024;
  // Seconds each stored part of a multipart upload takes (0: none).
  double storagePartDelay = 0;
  // Seconds a publish call's answer is held after the record is stored (0: none).
  double publishAnswerDelay = 0;
  // Seconds the storage credentials' answer is held (0: none).
  double credentialsAnswerDelay = 0;
  // Faults of one call each, the first of its kind in the service's run, for trying how the
  // application meets them. The first publish call: answered with this status, its record
  // not stored; answered with this status after its record is stored; its record stored and
  // its answer cut mid-body; held this long (seconds) before it is handled at all.
  std::optional<int> publishAnswerOnce;
  std::optional<int> publishAnswerOnceAfterStoring;
  bool publishAnswerLostOnce = false;
  double publishHeldOnce = 0;
  // The first publish call stores its record, then its connection closes before the status line
  // (as a gateway that falls over after the service acted).
  bool publishClosedOnce = false;
  // The first video cover upload stores the picture, then answers an empty "cover".
  bool coverAnswerEmptyOnce = false;
  // The first completion of a multipart upload completes the object, then its answer is cut
  // mid-body.
  bool completionAnswerCutOnce = false;
  // The calls that create something whose answer `--answer-lost-once KIND` cuts: the first one
  // of each kind named does its work, then its answer is cut mid-body.
  struct CreatingCall {
    const char* kind;
    const char* verb;
    const char* path;  // the route's, ":name" segments as they are
  };
  static constexpr CreatingCall kCreatingCalls[] = {
      {"comment", "POST", "/syw/v2/contents/:content_id/comments"},
      {"child", "POST", "/account/v1/user/babies"},
  };
  std::set<std::string> answerLostOnce;

  // Reads the command line; the text is the error (or the help) when it cannot be run.
  struct Parsed;
  static Parsed parse(const std::vector<std::string>& arguments);
  static std::string usage();
  static std::filesystem::path defaultDataDir();
  static std::filesystem::path defaultResourcesDir();
};

struct ServiceOptions::Parsed {
  std::optional<ServiceOptions> options;
  std::string message;  // the usage after --help, or what was wrong
  int exitCode = 0;
};

}  // namespace sywservice
