#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

struct MHD_Connection;
struct MHD_Daemon;
class CommandTurns;
class EventStreams;
class RequestDeadlines;
class ViewerFeed;

// The browser viewer's web server (GNU libmicrohttpd), on 127.0.0.1 only: the page, the screen's
// pictures as the feed changes (server-sent events name each new version; the page then fetches
// it), the dump and the console, and the page's gestures and command lines, each run by `Runner`
// (on the main queue, as typed commands are), one at a time in the order they came.
//
// Only the person given the address may use it: every path starts with the run's secret (128
// random bits), and a request without it is refused with 403 before anything runs. So is one
// whose Host is not 127.0.0.1 or localhost at this port (DNS rebinding), whose Origin is another
// site, or that a browser marks as cross-site. No client holds the server: each connection has a
// thread of its own (at most `kMaxConnections`), a request must arrive whole within two seconds,
// bodies are capped however they are sent, event streams are capped (the oldest closed) and let
// go within a fraction of a second of their page's going; stop() ends everything at once.
class ViewerServer {
 public:
  // Answers a command line: whether it was done, and the answer to show.
  using Answer = std::function<void(bool ok, const std::string& answer)>;
  // `typed`: a command line a person typed on the page (not one of its gestures).
  using Runner = std::function<void(const std::string& line, bool typed, Answer answer)>;

  static constexpr std::size_t kMaxBody = 16 * 1024;
  static constexpr std::size_t kMaxCommand = 4 * 1024;
  static constexpr unsigned kMaxConnections = 64;

  ViewerServer(std::shared_ptr<ViewerFeed> feed, std::string page, Runner runner);
  ~ViewerServer();
  ViewerServer(const ViewerServer&) = delete;
  ViewerServer& operator=(const ViewerServer&) = delete;

  // Listens on 127.0.0.1:`port` (0: a free one); false, with the reason in `error`, when it
  // cannot (a port another program listens on among them).
  bool start(int port, std::string& error);
  int port() const { return port_; }
  // The secret every path starts with ("/SECRET/…").
  const std::string& secret() const { return secret_; }
  // The page's address, secret included.
  std::string address() const;
  // Open event streams (pages that went away are let go within a second).
  std::size_t openStreams() const;
  // Tells open pages the program ended, lets their event streams close, and stops serving.
  void stop();

 private:
  // libmicrohttpd's callbacks, which reach the members below.
  friend struct ViewerServerCalls;

  // Why a request is refused (empty: it is not); `route` is its path after the secret.
  std::string refusal(MHD_Connection* connection, const std::string& url, std::string& route) const;
  // Each answers the request (false: the connection is to be dropped).
  bool get(MHD_Connection* connection, const std::string& route);
  bool post(MHD_Connection* connection, const std::string& route, const std::string& body);
  bool events(MHD_Connection* connection);
  // Runs `line` through the runner in its turn and waits for its answer (or the program's end).
  std::pair<bool, std::string> run(const std::string& line, bool typed);

  std::shared_ptr<ViewerFeed> feed_;
  std::string page_;
  Runner runner_;
  std::string secret_;
  std::shared_ptr<CommandTurns> turns_;
  std::unique_ptr<EventStreams> streams_;
  std::unique_ptr<RequestDeadlines> deadlines_;
  MHD_Daemon* daemon_ = nullptr;
  std::atomic<int> requests_{0};  // read and not yet answered in full
  int port_ = 0;
};
