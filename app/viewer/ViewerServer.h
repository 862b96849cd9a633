#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

struct MHD_Connection;
struct MHD_Daemon;
struct PendingAnswers;
struct ViewerServerRequest;
class CommandTurns;
class ConnectionGuard;
class LoopbackPort;
class OpenPages;
class PageThreads;
class ViewerFeed;

// The browser viewer's web server (GNU libmicrohttpd) on 127.0.0.1, its port held on [::1] too:
// the page, then one WebSocket a page for the screen's pictures as the feed changes and for the
// page's gestures and command lines; the picture, the dump and the console by plain requests;
// gestures and commands by POST too. Each line is run by `Runner` (on the main queue, as typed
// commands are), one at a time in the order they came.
//
// Only the person given the address may use it: every path starts with the run's secret (128
// random bits), and a request without it is refused with 403 before anything runs. So is one
// whose Host is not the run's own name at this port (DNS rebinding, or a page of the origin an
// earlier program had), whose Origin is another, that names two hosts, two origins or two fetch
// sites, or that a browser marks as cross-site; a header name with a space in it is refused
// with 400, as HTTP says.
// The one path without the secret is a page's socket (/socket), which a page opens again after
// its connection was lost, when whatever took the port in between sees it: nothing is sent on it
// and nothing runs until the page and the server proved to each other that they hold the key of
// the run the page was served with (`pageKey`, PageSession). A page that proved itself and then
// lost its connection without a goodbye (a forward that ended, most likely) may have let its
// address out (a reload sent where the port was another program's): the address is let go (its
// requests refused, with that reason) and a new one, of another name, is made and handed to
// `onNewAddress`; the open page goes on through its socket, which only its proof opens.
// Nothing a client sends ends the program: JSON is read with a depth limit (ViewerJson), answers
// quote bytes that are not UTF-8 as U+FFFD, and what escapes a request is answered 500 (or its
// connection closed), what escapes a page's socket ends that socket. No client holds the server:
// each connection has a thread of its own, and so has each page's socket; a request must arrive
// whole within two seconds; past `kMaxConnections` open ones, a new connection cuts the oldest that
// has not shown the secret (ConnectionGuard), so other programs' connections never keep the owner's
// out; bodies are capped however they are sent; pages are capped (the oldest displaced) and let go
// within a second of their going; stop() ends everything at once.
class ViewerServer {
 public:
  // Answers a command line: whether it was done, and the answer to show.
  using Answer = std::function<void(bool ok, const std::string& answer)>;
  // `typed`: a command line a person typed on the page (not one of its gestures).
  using Runner = std::function<void(const std::string& line, bool typed, Answer answer)>;
  // Told the page's new address once a page's lost connection let the old one go.
  using NewAddress = std::function<void(const std::string& address)>;

  static constexpr std::size_t kMaxBody = 16 * 1024;
  static constexpr std::size_t kMaxCommand = 4 * 1024;
  static constexpr std::size_t kMaxConnections = 1000;
  // Where the page holds the run's page key (PageSession): the served page has the key there.
  static constexpr const char* kPageKeyMark = "SYW-PAGE-KEY";

  ViewerServer(std::shared_ptr<ViewerFeed> feed, std::string page, Runner runner,
               NewAddress onNewAddress = {});
  ~ViewerServer();
  ViewerServer(const ViewerServer&) = delete;
  ViewerServer& operator=(const ViewerServer&) = delete;

  // Listens on 127.0.0.1:`port` and holds it on [::1] (0: a port free on both); false, with the
  // reason in `error`, when it cannot (a port another program holds, or one not allowed).
  bool start(int port, std::string& error);
  int port() const { return port_; }
  // The secret every path starts with ("/SECRET/…").
  std::string secret() const;
  // The page's address, secret included: http://NAME.localhost:PORT/SECRET/, its NAME random
  // and new each run (browsers take names under localhost to the loopback address), and new
  // each time a lost page let the address go.
  std::string address() const;
  // The ssh command that forwards the port from another machine to this one's (its HOST left
  // for the person to name): it takes the port on both loopback addresses there, and ends when
  // either cannot be had, so that no other program there answers the address on the one a
  // browser tries first (ssh given `localhost`, or no address, binds what it can, silently).
  std::string forward() const;
  // What the address's requests name as their Host: "NAME.localhost:PORT".
  std::string host() const;
  // The key the page is served with, with which the server proves to an open page that it is
  // the program that served it (PageSession); another each run, never in a request.
  const std::string& pageKey() const { return pageKey_; }
  // Open pages (pages that went away are let go within a second).
  std::size_t openPages() const;
  // The most bytes that ever waited to be sent to one page.
  std::size_t mostWaitingForAPage() const;
  // Connections the server keeps open at once before it cuts those without the secret
  // (`kMaxConnections`, fewer when the process may not open that many files), and the most its
  // library accepts (cut ones take a moment to close).
  std::size_t connectionRoom() const { return room_; }
  std::size_t connectionLimit() const;
  // Tells open pages the program ended, lets them close, and stops serving.
  void stop();

  // The command line a request stands for: a typed `command` (its body), or a `gesture` (its
  // body, JSON); nothing, with the reason in `error`, when it is not one.
  static std::optional<std::string> lineFor(const std::string& route, const std::string& body,
                                            bool& typed, std::string& error);
  // The command line a page's message ({"gesture": {…}} or {"command": "LINE"}) stands for.
  static std::optional<std::string> lineOf(const nlohmann::json& message, bool& typed,
                                           std::string& error);

 private:
  // libmicrohttpd's callbacks, which reach the members below.
  friend struct ViewerServerCalls;

  // Why a request is refused (empty: it is not); sets its route (its path after the secret) or
  // marks it a page's socket.
  std::string refusal(MHD_Connection* connection, const std::string& url,
                      ViewerServerRequest& request) const;
  // A page that proved itself on a socket opened at `host` lost its connection: the address of
  // that host is let go, unless it was already.
  void pageLost(const std::string& host);
  // Each answers the request (false: the connection is to be dropped).
  bool get(MHD_Connection* connection, const std::string& route);
  bool post(MHD_Connection* connection, ViewerServerRequest& request);
  bool openSocket(MHD_Connection* connection);
  // A typed command line: trimmed, one line of at most kMaxCommand bytes.
  static std::optional<std::string> commandLine(const std::string& text, std::string& error);
  // Runs a page's message ({"gesture": …} or {"command": …}) in its turn.
  void runMessage(const nlohmann::json& message, Answer answer);
  // Runs `line` through the runner in its turn; `answer` is called once, from any thread. A line
  // whose turn comes after the program ended is not run.
  void enqueue(const std::string& line, bool typed, Answer answer);

  std::shared_ptr<ViewerFeed> feed_;
  std::string page_;
  Runner runner_;
  NewAddress onNewAddress_;
  // The address as it is now, the names it had this run and the secrets let go.
  mutable std::mutex addressMutex_;
  std::string secret_;
  std::string host_;
  std::vector<std::string> names_;  // "NAME.localhost"
  std::vector<std::string> oldSecrets_;
  std::string pageKey_;
  std::string servedPage_;  // the page with its key
  std::shared_ptr<CommandTurns> turns_;
  std::shared_ptr<OpenPages> pages_;
  std::unique_ptr<PageThreads> pageThreads_;
  std::unique_ptr<ConnectionGuard> guard_;
  MHD_Daemon* daemon_ = nullptr;
  std::unique_ptr<LoopbackPort> loopback_;
  std::atomic<int> requests_{0};  // with the secret, read and not yet answered in full
  std::shared_ptr<PendingAnswers> pending_;
  std::size_t room_ = kMaxConnections;
  int port_ = 0;
};
