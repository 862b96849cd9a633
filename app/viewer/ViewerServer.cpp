#include "app/viewer/ViewerServer.h"

#include <microhttpd.h>
#include <strings.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "app/viewer/CommandTurns.h"
#include "app/viewer/ConnectionGuard.h"
#include "app/viewer/LoopbackPort.h"
#include "app/viewer/OpenPages.h"
#include "app/viewer/PageSession.h"
#include "app/viewer/PageThreads.h"
#include "app/viewer/ViewerFeed.h"
#include "app/viewer/ViewerGesture.h"
#include "app/viewer/ViewerJson.h"
#include "app/viewer/WebSocketHandshake.h"
#include "platform/base/Crypto.h"
#include "platform/base/Text.h"

namespace {

// A posted command's answer, handed from the main queue to the server, whose connection waits
// suspended meanwhile: whoever comes first (the answer, or the program's end) resumes it, once.
struct PendingAnswer {
  std::mutex mutex;
  MHD_Connection* connection = nullptr;  // until resumed
  bool ok = false;
  std::string answer;
};

}  // namespace

// The posted commands not yet answered (shared with answers that come after the server is gone).
struct PendingAnswers {
  std::mutex mutex;
  std::set<std::shared_ptr<PendingAnswer>> waiting;
  // The server is stopping: no connection waits any more, as none would be resumed.
  bool closed = false;

  bool isClosed() {
    std::lock_guard lock(mutex);
    return closed;
  }

  // Hands `pending` its answer and resumes its connection, unless that was done already.
  void answer(const std::shared_ptr<PendingAnswer>& pending, bool ok, const std::string& text) {
    std::lock_guard lock(mutex);
    if (!waiting.erase(pending)) return;
    std::lock_guard answerLock(pending->mutex);
    pending->ok = ok;
    pending->answer = text;
    MHD_resume_connection(pending->connection);
    pending->connection = nullptr;
  }
};

namespace {

// What requests that come while the program ends are answered.
constexpr const char* kEnding = "the program is ending";
// How long stop() lets open pages read that the program ended.
constexpr auto kGoodbye = std::chrono::milliseconds(500);
// The request head (line and headers) fits in this; a longer one is refused.
constexpr std::size_t kConnectionMemory = 32 * 1024;
constexpr std::size_t kSecretBytes = 16;
constexpr std::size_t kPageKeyBytes = 32;
// The address's name under localhost, new each run: a fresh origin for the browser.
constexpr std::size_t kNameBytes = 16;
// Connections cut to make room close a moment later: the server library's own limit leaves them
// this much room, so that it never refuses a new connection itself.
constexpr std::size_t kCutSlack = 200;
// Files the rest of the program may have open beside the viewer's connections.
constexpr std::size_t kOtherFiles = 512;

// How many connections the process can hold open: the limit on open files is raised as far as
// the system allows, up to what `kMaxConnections` needs.
std::size_t roomForConnections(std::size_t wanted) {
  const rlim_t needed = wanted + kCutSlack + kOtherFiles;
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return wanted;
  if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < needed) {
    files.rlim_cur = files.rlim_max == RLIM_INFINITY ? needed : std::min(needed, files.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &files);
    ::getrlimit(RLIMIT_NOFILE, &files);
  }
  if (files.rlim_cur == RLIM_INFINITY || files.rlim_cur >= needed) return wanted;
  constexpr std::size_t kFewest = 16;
  return std::max<std::size_t>(
      kFewest, files.rlim_cur - std::min<rlim_t>(files.rlim_cur, kCutSlack + kOtherFiles));
}

std::string header(MHD_Connection* connection, const char* name) {
  const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
  return value ? value : "";
}

bool reply(MHD_Connection* connection, unsigned status, const std::string& body,
           const std::string& type,
           const std::vector<std::pair<std::string, std::string>>& headers = {}) {
  auto* response = MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()),
                                                   MHD_RESPMEM_MUST_COPY);
  if (!response) return false;
  MHD_add_response_header(response, "Content-Type", type.c_str());
  MHD_add_response_header(response, "Cache-Control", "no-store");
  // The address is a secret: no page it opens is told where it came from.
  MHD_add_response_header(response, "Referrer-Policy", "no-referrer");
  // One request a connection: a kept-alive connection would stay open on the browser's terms.
  MHD_add_response_header(response, "Connection", "close");
  for (const auto& [name, value] : headers)
    MHD_add_response_header(response, name.c_str(), value.c_str());
  const bool queued = MHD_queue_response(connection, status, response) == MHD_YES;
  MHD_destroy_response(response);
  return queued;
}

bool replyJson(MHD_Connection* connection, unsigned status, bool ok, const std::string& answer) {
  return reply(connection, status, ViewerJson::answer(ok, answer), "application/json");
}

// How many times the request names header `name` (the first is all a lookup finds).
int headerCount(MHD_Connection* connection, const char* name) {
  struct Count {
    const char* name;
    int found = 0;
  } count{name};
  MHD_get_connection_values(
      connection, MHD_HEADER_KIND,
      [](void* counting, MHD_ValueKind, const char* key, const char*) -> MHD_Result {
        auto& c = *static_cast<Count*>(counting);
        c.found += ::strcasecmp(key, c.name) == 0;
        return MHD_YES;
      },
      &count);
  return count.found;
}

// Whether a header's name holds a space or a tab ("Host : evil"): HTTP refuses those, and a
// reader that trims them would take the header for another.
bool spacedHeaderName(MHD_Connection* connection) {
  bool spaced = false;
  MHD_get_connection_values(
      connection, MHD_HEADER_KIND,
      [](void* found, MHD_ValueKind, const char* key, const char*) -> MHD_Result {
        *static_cast<bool*>(found) |= std::strpbrk(key, " \t") != nullptr;
        return MHD_YES;
      },
      &spaced);
  return spaced;
}

int socketOf(MHD_Connection* connection) {
  const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
  return info ? info->connect_fd : -1;
}

}  // namespace

// A request as it arrives: its route once the head is read, then its body, then (a command) its
// answer.
struct ViewerServerRequest {
  std::string route;
  bool socket = false;  // a page's socket, whose path has no secret
  std::string body;
  bool tooLarge = false;
  bool counted = false;  // among the owner's requests stop() lets finish
  std::shared_ptr<PendingAnswer> pending;
};

struct ViewerServerCalls {
  // Nothing a request holds ends the program: what escapes is answered 500, or the connection is
  // closed when an answer was already on its way.
  static MHD_Result request(void* self, MHD_Connection* connection, const char* url,
                            const char* method, const char* version, const char* upload,
                            std::size_t* uploadSize, void** state) {
    try {
      return serve(self, connection, url, method, version, upload, uploadSize, state);
    } catch (const std::exception&) {
      *uploadSize = 0;
      return reply(connection, 500, "the viewer failed to answer this request\n", "text/plain")
                 ? MHD_YES
                 : MHD_NO;
    }
  }

  static MHD_Result serve(void* self, MHD_Connection* connection, const char* url,
                          const char* method, const char*, const char* upload,
                          std::size_t* uploadSize, void** state) {
    auto& server = *static_cast<ViewerServer*>(self);
    auto* request = static_cast<ViewerServerRequest*>(*state);
    const bool isPost = std::strcmp(method, "POST") == 0;
    if (!request) {
      // The head has arrived.
      request = new ViewerServerRequest;
      *state = request;
      if (spacedHeaderName(connection)) {
        server.guard_->read(connection);
        return reply(connection, 400, "a header's name has no spaces\n", "text/plain") ? MHD_YES
                                                                                       : MHD_NO;
      }
      auto refused = server.refusal(connection, url, *request);
      if (!refused.empty()) {
        server.guard_->read(connection);
        return reply(connection, 403, refused + "\n", "text/plain") ? MHD_YES : MHD_NO;
      }
      // A page's socket showed the run's name, not its secret: it is not cut to make room for
      // others, and sockets whose pages never prove themselves are few at once (OpenPages).
      if (request->socket) {
        server.guard_->proven(connection);
        server.guard_->read(connection);
        if (server.pending_->isClosed())
          return reply(connection, 503, std::string(kEnding) + "\n", "text/plain") ? MHD_YES
                                                                                   : MHD_NO;
        if (std::strcmp(method, "GET") != 0)
          return reply(connection, 405, "only GET\n", "text/plain") ? MHD_YES : MHD_NO;
        return server.openSocket(connection) ? MHD_YES : MHD_NO;
      }
      // Only requests with the secret are let finish at the end: a flood of others would keep
      // the end waiting for as long as it may.
      request->counted = true;
      ++server.requests_;
      server.guard_->proven(connection);
      if (server.pending_->isClosed()) {
        server.guard_->read(connection);
        const bool replied =
            isPost ? replyJson(connection, 503, false, kEnding)
                   : reply(connection, 503, std::string(kEnding) + "\n", "text/plain");
        return replied ? MHD_YES : MHD_NO;
      }
      if (!isPost) {
        server.guard_->read(connection);
        if (std::strcmp(method, "GET") != 0)
          return reply(connection, 405, "only GET and POST\n", "text/plain") ? MHD_YES : MHD_NO;
        return server.get(connection, request->route) ? MHD_YES : MHD_NO;
      }
      // A body announced past the cap is not read at all.
      auto length = header(connection, "Content-Length");
      if (!length.empty() &&
          (length.size() > 9 || length.find_first_not_of("0123456789") != std::string::npos ||
           std::stoul(length) > ViewerServer::kMaxBody)) {
        server.guard_->read(connection);
        return replyJson(connection, 400, false, "the body is too large") ? MHD_YES : MHD_NO;
      }
      return MHD_YES;
    }
    if (*uploadSize) {
      // However it is sent (chunked, or with a length), no more than the cap is kept.
      if (request->body.size() + *uploadSize > ViewerServer::kMaxBody)
        request->tooLarge = true;
      else
        request->body.append(upload, *uploadSize);
      *uploadSize = 0;
      return MHD_YES;
    }
    if (request->pending) {
      // Resumed: the answer has come.
      std::lock_guard lock(request->pending->mutex);
      return replyJson(connection, 200, request->pending->ok, request->pending->answer) ? MHD_YES
                                                                                        : MHD_NO;
    }
    server.guard_->read(connection);
    if (request->tooLarge)
      return replyJson(connection, 400, false, "the body is too large") ? MHD_YES : MHD_NO;
    return server.post(connection, *request) ? MHD_YES : MHD_NO;
  }

  static void completed(void* self, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
    auto* request = static_cast<ViewerServerRequest*>(*state);
    if (request && request->counted) --static_cast<ViewerServer*>(self)->requests_;
    delete request;
    *state = nullptr;
  }

  static void connection(void* self, MHD_Connection* connection, void**,
                         MHD_ConnectionNotificationCode what) {
    auto& guard = *static_cast<ViewerServer*>(self)->guard_;
    try {
      if (what == MHD_CONNECTION_NOTIFY_STARTED)
        guard.opened(connection, socketOf(connection));
      else
        guard.closed(connection);
    } catch (const std::exception&) {
      // Out of memory: the connection is not guarded, and the server library still ends it.
    }
  }

  // A page's WebSocket, served on a thread of its own until it ends. Whatever escapes the page's
  // session (or its thread's start) ends the socket, not the program.
  static void upgraded(void* self, MHD_Connection* connection, void*, const char* extra,
                       std::size_t extraSize, MHD_socket socket,
                       MHD_UpgradeResponseHandle* handle) {
    auto& server = *static_cast<ViewerServer*>(self);
    std::shared_ptr<OpenPages::Place> place;
    try {
      place = server.pages_->open(socket);
      server.pageThreads_->start([&server, place, socket, handle, host = header(connection, "Host"),
                                  already = std::string(extra ? extra : "", extraSize)] {
        try {
          PageSession session(
              socket, server.feed_, place, server.pageKey_,
              [&server](const nlohmann::json& message, PageSession::Answer answer) {
                server.runMessage(message, std::move(answer));
              },
              [&server, place] { server.pages_->prove(place); });
          if (session.serve(already)) server.pageLost(host);
        } catch (const std::exception&) {
        }
        server.pages_->close(place);
        MHD_upgrade_action(handle, MHD_UPGRADE_ACTION_CLOSE);
      });
    } catch (const std::exception&) {
      if (place) server.pages_->close(place);
      MHD_upgrade_action(handle, MHD_UPGRADE_ACTION_CLOSE);
    }
  }
};

ViewerServer::ViewerServer(std::shared_ptr<ViewerFeed> feed, std::string page, Runner runner,
                           NewAddress onNewAddress)
    : feed_(std::move(feed)),
      page_(std::move(page)),
      runner_(std::move(runner)),
      onNewAddress_(std::move(onNewAddress)),
      turns_(std::make_shared<CommandTurns>()),
      pages_(std::make_shared<OpenPages>()),
      pageThreads_(std::make_unique<PageThreads>()),
      pending_(std::make_shared<PendingAnswers>()) {}

ViewerServer::~ViewerServer() { stop(); }

bool ViewerServer::start(int port, std::string& error) {
  if (port < 0 || port > 65535) {
    error = "the port must be from 0 to 65535";
    return false;
  }
  secret_ = platform::Crypto::randomHex(kSecretBytes);
  pageKey_ = platform::Crypto::randomHex(kPageKeyBytes);
  const auto name = platform::Crypto::randomHex(kNameBytes);
  if (secret_.empty() || pageKey_.empty() || name.empty()) {
    error = "no random secret for the address (the system's random source failed)";
    return false;
  }
  servedPage_ = page_;
  if (auto at = servedPage_.find(kPageKeyMark); at != std::string::npos)
    servedPage_.replace(at, std::strlen(kPageKeyMark), pageKey_);
  room_ = roomForConnections(kMaxConnections);
  loopback_ = std::make_unique<LoopbackPort>();
  if (!loopback_->open(port, error)) {
    loopback_.reset();
    return false;
  }
  port_ = loopback_->port();
  names_ = {name + ".localhost"};
  host_ = names_.back() + ":" + std::to_string(port_);
  guard_ = std::make_unique<ConnectionGuard>(room_);
  feed_->setListener([pages = pages_] { pages->ringAll(); });
  // One thread for every connection (epoll): nothing it does waits. A posted command's
  // connection is suspended until its answer comes; a page's socket is served by a thread of its
  // own. (The library's thread for each connection polls without end while its client is idle.)
  daemon_ = MHD_start_daemon(
      MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_ALLOW_UPGRADE, 0, nullptr,
      nullptr, &ViewerServerCalls::request, this, MHD_OPTION_LISTEN_SOCKET,
      loopback_->takeListener(), MHD_OPTION_CONNECTION_LIMIT,
      static_cast<unsigned>(connectionLimit()), MHD_OPTION_CONNECTION_TIMEOUT,
      static_cast<unsigned>(std::chrono::seconds(ConnectionGuard::kLimit).count()),
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory, MHD_OPTION_NOTIFY_COMPLETED,
      &ViewerServerCalls::completed, this, MHD_OPTION_NOTIFY_CONNECTION,
      &ViewerServerCalls::connection, this, MHD_OPTION_END);
  if (!daemon_) {
    error = "the web server cannot start on 127.0.0.1:" + std::to_string(port_);
    feed_->setListener(nullptr);
    guard_.reset();
    loopback_.reset();
    return false;
  }
  return true;
}

std::string ViewerServer::address() const {
  std::lock_guard lock(addressMutex_);
  return "http://" + host_ + "/" + secret_ + "/";
}

std::string ViewerServer::host() const {
  std::lock_guard lock(addressMutex_);
  return host_;
}

std::string ViewerServer::secret() const {
  std::lock_guard lock(addressMutex_);
  return secret_;
}

void ViewerServer::pageLost(const std::string& host) {
  // At the end every page goes: nothing is let go then.
  if (feed_->versions().ended) return;
  std::string address;
  {
    std::lock_guard lock(addressMutex_);
    // Pages of one address lost together let it go once.
    if (::strcasecmp(host.c_str(), host_.c_str()) != 0) return;
    oldSecrets_.push_back(secret_);
    // A new name is a new origin: what another program served at the old one while the page
    // was cut off from its program (a service worker, say) sees nothing of the new address.
    const auto name = platform::Crypto::randomHex(kNameBytes);
    secret_ = platform::Crypto::randomHex(kSecretBytes);
    if (name.empty() || secret_.empty()) {
      // No address at all rather than the old one: open pages go on through their sockets.
      secret_.clear();
      return;
    }
    names_.push_back(name + ".localhost");
    host_ = names_.back() + ":" + std::to_string(port_);
    address = "http://" + host_ + "/" + secret_ + "/";
  }
  if (onNewAddress_) onNewAddress_(address);
}

std::string ViewerServer::forward() const {
  const auto port = std::to_string(port_);
  const auto to = port + ":127.0.0.1:" + port;
  // Quoted: shells take brackets for a pattern.
  return "ssh -N -o ExitOnForwardFailure=yes -L 127.0.0.1:" + to + " -L '[::1]:" + to + "' HOST";
}

std::size_t ViewerServer::openPages() const { return pages_->count(); }

std::size_t ViewerServer::mostWaitingForAPage() const { return pages_->mostWaiting(); }

std::size_t ViewerServer::connectionLimit() const { return room_ + kCutSlack; }

void ViewerServer::stop() {
  // Open pages are rung: each says goodbye and closes.
  feed_->end();
  if (!daemon_) return;
  // Open pages read that the program ended and waiting commands are answered so; a client that
  // does not read is not waited for. From here on no command waits (the server library ends
  // only once no connection is suspended).
  const auto until = std::chrono::steady_clock::now() + kGoodbye;
  std::set<std::shared_ptr<PendingAnswer>> waiting;
  {
    std::lock_guard lock(pending_->mutex);
    pending_->closed = true;
    waiting = pending_->waiting;
  }
  for (const auto& pending : waiting) pending_->answer(pending, false, "the program has ended");
  while ((requests_ > 0 || pages_->countTaking() > 0) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  pages_->shutDownAll();
  pageThreads_->joinAll();
  // Every connection is shut down and its thread joined; a command's wait ends with the feed.
  MHD_stop_daemon(daemon_);
  daemon_ = nullptr;
  feed_->setListener(nullptr);
  guard_.reset();
  loopback_.reset();
}

std::string ViewerServer::refusal(MHD_Connection* connection, const std::string& url,
                                  ViewerServerRequest& request) const {
  std::lock_guard lock(addressMutex_);
  // The secret first: nothing else is looked at without it. A page's socket has none: it is
  // opened at any name the run had (a page's own), and only a proof opens it.
  const std::string prefix = "/" + secret_ + "/";
  const auto givenHost = header(connection, "Host");
  const auto givenName = givenHost.substr(0, givenHost.rfind(':'));
  auto isName = [&givenName](const std::string& name) {
    return ::strcasecmp(givenName.c_str(), name.c_str()) == 0;
  };
  std::string host = host_;
  request.socket = url == "/socket";
  if (request.socket) {
    if (std::any_of(names_.begin(), names_.end(), isName))
      host = givenName + ":" + std::to_string(port_);
  } else if (secret_.empty() || url.size() < prefix.size() ||
             !platform::Crypto::sameSecret(url.substr(0, prefix.size()), prefix)) {
    for (const auto& old : oldSecrets_)
      if (url.size() >= old.size() + 2 &&
          platform::Crypto::sameSecret(url.substr(0, old.size() + 2), "/" + old + "/"))
        return "this address no longer opens the page: a page of it lost its connection without "
               "a goodbye, and syw printed a new address where it runs";
    return "this address needs the secret syw printed with it";
  } else {
    request.route = url.substr(prefix.size());
  }
  // A second Host, Origin or fetch site would be read by whoever reads headers last-wins.
  for (const char* name : {"Host", "Origin", "Sec-Fetch-Site"})
    if (headerCount(connection, name) > 1)
      return "a request names one host, at most one origin and at most one fetch site";
  // Only the run's own name: what another program served at this port before (a page, its
  // service worker, its storage) belongs to another origin and never sees this run's requests.
  const auto origin = header(connection, "Origin");
  const auto fetchSite = header(connection, "Sec-Fetch-Site");
  const bool ownHost = ::strcasecmp(givenHost.c_str(), host.c_str()) == 0;
  // The run's own name at another port: the address opened through a forward of another
  // number (the page's own requests would name that port, which is another origin).
  if (!ownHost && isName(host.substr(0, host.rfind(':'))))
    return "this address works only at port " + std::to_string(port_) +
           ", the program's own: a forwarded port must have the same number";
  const bool ownOrigin =
      origin.empty() || ::strcasecmp(origin.c_str(), ("http://" + host).c_str()) == 0;
  if (!ownHost || !ownOrigin || fetchSite == "cross-site" || fetchSite == "same-site")
    return "only pages of this address may use it";
  return "";
}

bool ViewerServer::get(MHD_Connection* connection, const std::string& route) {
  if (route.empty()) {
    // No other site may frame the page and click through it.
    return reply(connection, 200, servedPage_, "text/html; charset=utf-8",
                 {{"Content-Security-Policy",
                   "default-src 'self'; img-src 'self' blob: data:; style-src 'self' "
                   "'unsafe-inline'; script-src 'self' 'unsafe-inline'; frame-ancestors 'none'"}});
  }
  if (route == "picture.png") {
    auto picture = feed_->picture();
    if (!picture.png) return reply(connection, 404, "no picture yet\n", "text/plain");
    return reply(connection, 200, *picture.png, "image/png",
                 {{"X-Picture-Version", std::to_string(picture.version)}});
  }
  if (route == "dump")
    return reply(connection, 200, feed_->picture().dump, "text/plain; charset=utf-8");
  if (route == "console") {
    std::string text;
    for (const auto& line : feed_->console()) text += line + "\n";
    return reply(connection, 200, text, "text/plain; charset=utf-8");
  }
  return reply(connection, 404, "no such page\n", "text/plain");
}

bool ViewerServer::openSocket(MHD_Connection* connection) {
  auto upgrade = header(connection, "Upgrade");
  std::transform(upgrade.begin(), upgrade.end(), upgrade.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto key = header(connection, "Sec-WebSocket-Key");
  if (upgrade != "websocket" || header(connection, "Sec-WebSocket-Version") != "13" ||
      key.empty() || key.size() > 64)
    return reply(connection, 400, "a WebSocket handshake is expected here\n", "text/plain");
  auto* response = MHD_create_response_for_upgrade(&ViewerServerCalls::upgraded, this);
  if (!response) return false;
  MHD_add_response_header(response, "Upgrade", "websocket");
  MHD_add_response_header(response, "Connection", "Upgrade");
  MHD_add_response_header(response, "Sec-WebSocket-Accept",
                          WebSocketHandshake::acceptFor(key).c_str());
  const bool queued = MHD_queue_response(connection, 101, response) == MHD_YES;
  MHD_destroy_response(response);
  return queued;
}

std::optional<std::string> ViewerServer::lineFor(const std::string& route, const std::string& body,
                                                 bool& typed, std::string& error) {
  typed = route == "command";
  if (typed) return commandLine(body, error);
  auto gesture = ViewerJson::parse(body, error);
  if (!gesture) return std::nullopt;
  return ViewerGesture::commandFor(*gesture, error);
}

std::optional<std::string> ViewerServer::commandLine(const std::string& text, std::string& error) {
  auto line = platform::Text::trim(text);
  if (line.empty() || line.size() > kMaxCommand || line.find('\n') != std::string::npos) {
    error = "a command is one line of at most 4096 bytes";
    return std::nullopt;
  }
  return line;
}

std::optional<std::string> ViewerServer::lineOf(const nlohmann::json& message, bool& typed,
                                                std::string& error) {
  typed = false;
  if (message.contains("command") && message["command"].is_string()) {
    typed = true;
    return commandLine(message["command"].get<std::string>(), error);
  }
  if (message.contains("gesture")) return ViewerGesture::commandFor(message["gesture"], error);
  error = "a message carries a gesture or a command";
  return std::nullopt;
}

bool ViewerServer::post(MHD_Connection* connection, ViewerServerRequest& request) {
  if (request.route != "command" && request.route != "gesture")
    return reply(connection, 404, "no such command\n", "text/plain");
  bool typed = false;
  std::string error;
  auto line = lineFor(request.route, request.body, typed, error);
  if (!line) return replyJson(connection, 400, false, error);
  // The connection waits, suspended, for the answer; nothing else does. Once the server is
  // stopping, nothing would resume it: the command is answered at once and not run.
  auto pending = std::make_shared<PendingAnswer>();
  pending->connection = connection;
  {
    std::lock_guard lock(pending_->mutex);
    if (pending_->closed) return replyJson(connection, 503, false, kEnding);
    pending_->waiting.insert(pending);
    request.pending = pending;
    MHD_suspend_connection(connection);
  }
  enqueue(*line, typed, [answers = pending_, pending](bool ok, const std::string& text) {
    answers->answer(pending, ok, text);
  });
  return true;
}

void ViewerServer::runMessage(const nlohmann::json& message, Answer answer) {
  bool typed = false;
  std::string error;
  auto line = lineOf(message, typed, error);
  if (!line) {
    answer(false, error);
    return;
  }
  enqueue(*line, typed, std::move(answer));
}

void ViewerServer::enqueue(const std::string& line, bool typed, Answer answer) {
  auto runner = runner_;
  auto feed = feed_;
  turns_->enqueue([feed, runner, line, typed, answer](std::function<void()> finished) {
    if (feed->versions().ended) {
      answer(false, "the program has ended");
      finished();
      return;
    }
    runner(line, typed, [answer, finished](bool ok, const std::string& text) {
      answer(ok, text);
      finished();
    });
  });
}
