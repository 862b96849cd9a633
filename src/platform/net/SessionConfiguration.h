#pragma once

#include <optional>
#include <string>

namespace platform {

// How a session behaves. Sessions are cheap: they share the one engine and its connections.
struct SessionConfiguration {
  enum class CallbackQueue {
    Shared,  // one worker queue shared by sessions that need no queue of their own
    Own,     // a serial queue of this session's own
    Main,    // the main queue
    // Where the event happens (the engine's thread, or the thread that cancels): for callbacks
    // that only hand their result on, which saves a thread hop per task.
    InPlace,
  };

  // Set for a background session; its unfinished tasks outlive the process (HttpSession).
  std::optional<std::string> identifier;
  int httpMaximumConnectionsPerHost = 6;
  // The system may defer such transfers; here they run at once.
  bool discretionary = false;
  CallbackQueue callbackQueue = CallbackQueue::Shared;

  static SessionConfiguration defaultConfiguration() { return {}; }
  static SessionConfiguration backgroundConfiguration(std::string identifier) {
    SessionConfiguration configuration;
    configuration.identifier = std::move(identifier);
    configuration.callbackQueue = CallbackQueue::Own;
    return configuration;
  }
};

}  // namespace platform
