#include "app/viewer/ViewerServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <vector>

#include "app/viewer/CommandTurns.h"
#include "app/viewer/EventStreams.h"
#include "app/viewer/RequestDeadlines.h"
#include "app/viewer/ViewerFeed.h"
#include "app/viewer/ViewerGesture.h"
#include "platform/base/Crypto.h"
#include "platform/base/Text.h"

namespace {

// A command's answer, handed from the main queue to the server thread that waits for it.
struct PendingAnswer {
  std::mutex mutex;
  std::condition_variable arrived;
  bool done = false;
  bool abandoned = false;  // its page stopped waiting before its turn came
  bool ok = false;
  std::string answer;
};

// How long a page's command may run (a `wait 60` is the longest a person asks for).
constexpr auto kCommandLimit = std::chrono::seconds(90);
// An event stream says something this often, so a page sees a lost program.
constexpr auto kKeepAlive = std::chrono::seconds(1);
// How often a waiting event stream looks whether its page is still there.
constexpr auto kHangUpLook = std::chrono::milliseconds(200);
// How long stop() lets open pages read that the program ended.
constexpr auto kGoodbye = std::chrono::milliseconds(500);
// The request head (line and headers) fits in this; a longer one is refused.
constexpr std::size_t kConnectionMemory = 32 * 1024;
constexpr std::size_t kSecretBytes = 16;

std::string eventFor(const ViewerFeed::Versions& versions) {
  if (versions.ended) return "event: ended\ndata: {}\n\n";
  nlohmann::json data = {{"picture", versions.picture}, {"console", versions.console}};
  return "event: state\ndata: " + data.dump() + "\n\n";
}

// `count` bytes from the system's random source, as hex; empty when it fails.
std::string randomHex(std::size_t count) {
  std::string bytes(count, '\0');
  std::size_t got = 0;
  while (got < count) {
    ssize_t n = ::getrandom(bytes.data() + got, count - got, 0);
    if (n <= 0) return "";
    got += static_cast<std::size_t>(n);
  }
  return platform::Crypto::hex(bytes);
}

// Compares in time that does not tell how much of `given` was right.
bool sameSecret(const std::string& given, const std::string& secret) {
  if (given.size() != secret.size()) return false;
  unsigned char differ = 0;
  for (std::size_t i = 0; i < secret.size(); ++i)
    differ |= static_cast<unsigned char>(given[i] ^ secret[i]);
  return differ == 0;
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
  return reply(connection, status, nlohmann::json{{"ok", ok}, {"answer", answer}}.dump(),
               "application/json");
}

int socketOf(MHD_Connection* connection) {
  const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
  return info ? info->connect_fd : -1;
}

// Whether the peer of `fd` has closed its side (a page that went away).
bool hungUp(int fd) {
  pollfd look{fd, POLLRDHUP, 0};
  return fd < 0 || (::poll(&look, 1, 0) > 0 && (look.revents & (POLLRDHUP | POLLHUP | POLLERR)));
}

// One open page's event stream, as the server hands it out piece by piece.
struct EventStream {
  std::shared_ptr<ViewerFeed> feed;
  EventStreams* streams = nullptr;
  std::shared_ptr<EventStreams::Place> place;
  int fd = -1;
  std::optional<ViewerFeed::Versions> seen;
  std::string pending;  // said but not yet handed out
  bool last = false;    // `pending` is the stream's last message

  // The next message: where things stand at first, later only what changed (or, each second,
  // that the program is still here); empty when the stream is to end now.
  std::optional<std::string> next() {
    const auto until = std::chrono::steady_clock::now() + kKeepAlive;
    while (true) {
      if (place->displaced) {
        last = true;
        return std::string("event: displaced\ndata: {}\n\n");
      }
      if (seen && hungUp(fd)) return std::nullopt;
      auto now = seen ? feed->waitForChange(*seen, kHangUpLook) : feed->versions();
      if (!seen || !(now == *seen)) {
        seen = now;
        last = now.ended;
        return eventFor(now);
      }
      if (std::chrono::steady_clock::now() >= until) return std::string(": still here\n\n");
    }
  }

  static ssize_t read(void* self, uint64_t, char* buffer, std::size_t size) {
    auto& stream = *static_cast<EventStream*>(self);
    if (stream.pending.empty()) {
      if (stream.last) return MHD_CONTENT_READER_END_OF_STREAM;
      auto message = stream.next();
      if (!message) return MHD_CONTENT_READER_END_WITH_ERROR;
      stream.pending = std::move(*message);
    }
    const std::size_t n = std::min(size, stream.pending.size());
    std::memcpy(buffer, stream.pending.data(), n);
    stream.pending.erase(0, n);
    return static_cast<ssize_t>(n);
  }
  static void free(void* self) {
    auto* stream = static_cast<EventStream*>(self);
    stream->streams->close(stream->place);
    delete stream;
  }
};

}  // namespace

// A request as it arrives: its route once the head is read, then its body.
struct ViewerServerRequest {
  std::string route;
  std::string body;
  bool tooLarge = false;
};

struct ViewerServerCalls {
  static MHD_Result request(void* self, MHD_Connection* connection, const char* url,
                            const char* method, const char*, const char* upload,
                            std::size_t* uploadSize, void** state) {
    auto& server = *static_cast<ViewerServer*>(self);
    auto* request = static_cast<ViewerServerRequest*>(*state);
    const bool isPost = std::strcmp(method, "POST") == 0;
    if (!request) {
      // The head has arrived.
      request = new ViewerServerRequest;
      *state = request;
      ++server.requests_;
      auto refused = server.refusal(connection, url, request->route);
      if (!refused.empty()) {
        server.deadlines_->read(connection);
        return reply(connection, 403, refused + "\n", "text/plain") ? MHD_YES : MHD_NO;
      }
      if (!isPost) {
        server.deadlines_->read(connection);
        if (std::strcmp(method, "GET") != 0)
          return reply(connection, 405, "only GET and POST\n", "text/plain") ? MHD_YES : MHD_NO;
        return server.get(connection, request->route) ? MHD_YES : MHD_NO;
      }
      // A body announced past the cap is not read at all.
      auto length = header(connection, "Content-Length");
      if (!length.empty() &&
          (length.size() > 9 || length.find_first_not_of("0123456789") != std::string::npos ||
           std::stoul(length) > ViewerServer::kMaxBody)) {
        server.deadlines_->read(connection);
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
    server.deadlines_->read(connection);
    if (request->tooLarge)
      return replyJson(connection, 400, false, "the body is too large") ? MHD_YES : MHD_NO;
    return server.post(connection, request->route, request->body) ? MHD_YES : MHD_NO;
  }

  static void completed(void* self, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
    if (*state) --static_cast<ViewerServer*>(self)->requests_;
    delete static_cast<ViewerServerRequest*>(*state);
    *state = nullptr;
  }

  static void connection(void* self, MHD_Connection* connection, void**,
                         MHD_ConnectionNotificationCode what) {
    auto& deadlines = *static_cast<ViewerServer*>(self)->deadlines_;
    if (what == MHD_CONNECTION_NOTIFY_STARTED)
      deadlines.opened(connection, socketOf(connection));
    else
      deadlines.closed(connection);
  }
};

ViewerServer::ViewerServer(std::shared_ptr<ViewerFeed> feed, std::string page, Runner runner)
    : feed_(std::move(feed)),
      page_(std::move(page)),
      runner_(std::move(runner)),
      turns_(std::make_shared<CommandTurns>()),
      streams_(std::make_unique<EventStreams>()) {}

ViewerServer::~ViewerServer() { stop(); }

bool ViewerServer::start(int port, std::string& error) {
  if (port < 0 || port > 65535) {
    error = "the port must be from 0 to 65535";
    return false;
  }
  secret_ = randomHex(kSecretBytes);
  if (secret_.empty()) {
    error = "no random secret for the address (the system's random source failed)";
    return false;
  }
  deadlines_ = std::make_unique<RequestDeadlines>();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A thread a connection: a command that waits, or a page's event stream, holds only its own.
  // No MHD_OPTION_LISTENING_ADDRESS_REUSE: a port another program listens on is refused.
  daemon_ = MHD_start_daemon(
      MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION | MHD_USE_POLL,
      static_cast<uint16_t>(port), nullptr, nullptr, &ViewerServerCalls::request, this,
      MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&address), MHD_OPTION_CONNECTION_LIMIT,
      kMaxConnections, MHD_OPTION_CONNECTION_TIMEOUT,
      static_cast<unsigned>(std::chrono::seconds(RequestDeadlines::kLimit).count()),
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory, MHD_OPTION_NOTIFY_COMPLETED,
      &ViewerServerCalls::completed, this, MHD_OPTION_NOTIFY_CONNECTION,
      &ViewerServerCalls::connection, this, MHD_OPTION_END);
  if (!daemon_) {
    error = "127.0.0.1:" + std::to_string(port) + " cannot be listened on (is it in use?)";
    deadlines_.reset();
    return false;
  }
  const auto* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
  port_ = info ? info->port : port;
  return true;
}

std::string ViewerServer::address() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/" + secret_ + "/";
}

std::size_t ViewerServer::openStreams() const { return streams_->count(); }

void ViewerServer::stop() {
  feed_->end();
  if (!daemon_) return;
  // Open pages read that the program ended and waiting commands are answered so; a client that
  // does not read is not waited for.
  const auto until = std::chrono::steady_clock::now() + kGoodbye;
  while (requests_ > 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Every connection is shut down and its thread joined; a command's wait ends with the feed.
  MHD_stop_daemon(daemon_);
  daemon_ = nullptr;
  deadlines_.reset();
}

std::string ViewerServer::refusal(MHD_Connection* connection, const std::string& url,
                                  std::string& route) const {
  // The secret first: nothing else is looked at without it.
  const std::string prefix = "/" + secret_ + "/";
  if (url.size() < prefix.size() || !sameSecret(url.substr(0, prefix.size()), prefix))
    return "this address needs the secret syw printed with it";
  route = url.substr(prefix.size());
  const std::string port = ":" + std::to_string(port_);
  const auto host = header(connection, "Host");
  const auto origin = header(connection, "Origin");
  const auto fetchSite = header(connection, "Sec-Fetch-Site");
  const bool ownHost = host == "127.0.0.1" + port || host == "localhost" + port;
  const bool ownOrigin =
      origin.empty() || origin == "http://127.0.0.1" + port || origin == "http://localhost" + port;
  if (!ownHost || !ownOrigin || fetchSite == "cross-site" || fetchSite == "same-site")
    return "only pages of this address may use it";
  return "";
}

bool ViewerServer::get(MHD_Connection* connection, const std::string& route) {
  if (route.empty()) {
    // No other site may frame the page and click through it.
    return reply(connection, 200, page_, "text/html; charset=utf-8",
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
  if (route == "events") return events(connection);
  return reply(connection, 404, "no such page\n", "text/plain");
}

bool ViewerServer::events(MHD_Connection* connection) {
  auto* stream = new EventStream;
  stream->feed = feed_;
  stream->streams = streams_.get();
  stream->place = streams_->open();
  stream->fd = socketOf(connection);
  auto* response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 4096, &EventStream::read,
                                                     stream, &EventStream::free);
  if (!response) {
    EventStream::free(stream);
    return false;
  }
  MHD_add_response_header(response, "Content-Type", "text/event-stream");
  MHD_add_response_header(response, "Cache-Control", "no-store");
  const bool queued = MHD_queue_response(connection, 200, response) == MHD_YES;
  MHD_destroy_response(response);
  return queued;
}

bool ViewerServer::post(MHD_Connection* connection, const std::string& route,
                        const std::string& body) {
  std::optional<std::string> line;
  bool typed = false;
  if (route == "command") {
    auto text = platform::Text::trim(body);
    if (text.empty() || text.size() > kMaxCommand || text.find('\n') != std::string::npos)
      return replyJson(connection, 400, false, "a command is one line of at most 4096 bytes");
    line = text;
    typed = true;
  } else if (route == "gesture") {
    auto gesture = nlohmann::json::parse(body, nullptr, false);
    std::string error;
    if (!gesture.is_discarded()) line = ViewerGesture::commandFor(gesture, error);
    if (!line)
      return replyJson(connection, 400, false,
                       gesture.is_discarded() ? "a gesture is JSON" : error);
  } else {
    return reply(connection, 404, "no such command\n", "text/plain");
  }
  auto [ok, answer] = run(*line, typed);
  return replyJson(connection, 200, ok, answer);
}

std::pair<bool, std::string> ViewerServer::run(const std::string& line, bool typed) {
  auto pending = std::make_shared<PendingAnswer>();
  auto runner = runner_;
  turns_->enqueue([pending, runner, line, typed](std::function<void()> finished) {
    {
      std::lock_guard lock(pending->mutex);
      if (pending->abandoned) {
        finished();
        return;
      }
    }
    runner(line, typed, [pending, finished](bool ok, const std::string& answer) {
      {
        std::lock_guard lock(pending->mutex);
        pending->done = true;
        pending->ok = ok;
        pending->answer = answer;
      }
      pending->arrived.notify_all();
      finished();
    });
  });
  const auto giveUp = std::chrono::steady_clock::now() + kCommandLimit;
  std::unique_lock lock(pending->mutex);
  while (!pending->done) {
    if (feed_->versions().ended || std::chrono::steady_clock::now() >= giveUp) {
      pending->abandoned = true;
      return {false,
              feed_->versions().ended ? "the program has ended" : "the command is still running"};
    }
    pending->arrived.wait_for(lock, std::chrono::milliseconds(100));
  }
  return {pending->ok, pending->answer};
}
