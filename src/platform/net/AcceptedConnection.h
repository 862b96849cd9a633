#pragma once

namespace platform {

// A connection this process accepted as a server (the sample service, a test's service), known
// by its two ports: the HTTP server hands a request over without its socket.
class AcceptedConnection {
 public:
  // Shuts the connection from `remotePort` to `localPort` down both ways, so that the client
  // sees it end without another byte (as a service or gateway that falls over does). False
  // when no such connection is open.
  static bool shutDown(int localPort, int remotePort);
};

}  // namespace platform
