#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

class ViewerFeed;

// The browser viewer's web server, on 127.0.0.1 only: the page, the screen's pictures as the feed
// changes (server-sent events name each new version; the page then fetches it), the dump and the
// console, and the page's gestures and command lines, each run by `Runner` (on the main queue,
// as typed commands are).
//
// Only this address is served: a request whose Host is not 127.0.0.1 or localhost at this port
// (DNS rebinding), whose Origin is another site, or that a browser marks as cross-site, is refused
// with 403; bodies are small and capped, and anything malformed is answered 400.
class ViewerServer {
 public:
  // Answers a command line: whether it was done, and the answer to show.
  using Answer = std::function<void(bool ok, const std::string& answer)>;
  // `typed`: a command line a person typed on the page (not one of its gestures).
  using Runner = std::function<void(const std::string& line, bool typed, Answer answer)>;

  static constexpr std::size_t kMaxBody = 16 * 1024;
  static constexpr std::size_t kMaxCommand = 4 * 1024;

  ViewerServer(std::shared_ptr<ViewerFeed> feed, std::string page, Runner runner);
  ~ViewerServer();
  ViewerServer(const ViewerServer&) = delete;
  ViewerServer& operator=(const ViewerServer&) = delete;

  // Listens on 127.0.0.1:`port` (0: a free one); false, with the reason in `error`, when it
  // cannot.
  bool start(int port, std::string& error);
  int port() const { return port_; }
  // Tells open pages the program ended, lets their event streams close, and stops serving.
  void stop();

 private:
  void route();
  bool allowed(const std::string& host, const std::string& origin,
               const std::string& fetchSite) const;
  // Runs `line` through the runner and waits for its answer (or the program's end).
  std::pair<bool, std::string> run(const std::string& line, bool typed);

  std::shared_ptr<ViewerFeed> feed_;
  std::string page_;
  Runner runner_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
};
