#include "app/viewer/PageSession.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "app/viewer/ViewerFeed.h"
#include "app/viewer/ViewerJson.h"

namespace {
// Close codes of the protocol.
constexpr std::uint16_t kGoingAway = 1001;
constexpr std::uint16_t kProtocolError = 1002;
// A page that went away without a word is let go at the latest this late.
constexpr int kLookEveryMs = 1000;
}  // namespace

PageSession::PageSession(int fd, std::shared_ptr<ViewerFeed> feed,
                         std::shared_ptr<OpenPages::Place> place, Run run)
    : fd_(fd), feed_(std::move(feed)), place_(std::move(place)), run_(std::move(run)) {}

void PageSession::serve(std::string alreadyRead) {
  // Sends block (each page has its thread), but not forever; reads never block.
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  timeval limit{kSendLimit, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  // Messages are run once the library has handed over all that was read.
  std::vector<std::pair<WebSocketConnection::Opcode, std::string>> arrived;
  WebSocketConnection socket(fd_, WebSocketConnection::End::kServer, kMaxMessage,
                             std::move(alreadyRead),
                             [&arrived](WebSocketConnection::Opcode opcode, std::string data) {
                               arrived.emplace_back(opcode, std::move(data));
                             });
  while (true) {
    for (const auto& [opcode, data] : arrived)
      if (!handleMessage(socket, opcode, data)) break;
    arrived.clear();
    queueNews(socket);
    if (!socket.send() || socket.closeSent()) return;
    if (!socket.holdsUnread()) {
      pollfd looks[2] = {{fd_, POLLIN | POLLRDHUP, 0}, {place_->wakeFd(), POLLIN, 0}};
      if (::poll(looks, 2, kLookEveryMs) < 0 && errno != EINTR) return;
      place_->quiet();
      if (looks[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return;
      if (!(looks[0].revents & (POLLIN | POLLRDHUP))) continue;
    }
    if (!socket.receive()) {
      // The page went, or sent what the library cannot read: its close goes if it can.
      socket.send();
      return;
    }
  }
}

bool PageSession::handleMessage(WebSocketConnection& socket, WebSocketConnection::Opcode opcode,
                                const std::string& text) {
  if (opcode != WebSocketConnection::kText && opcode != WebSocketConnection::kBinary) return true;
  std::string error;
  auto message = ViewerJson::parse(text, error);
  if (!message || !message->is_object() || !message->contains("id")) {
    socket.close(kProtocolError, message ? "a message is an object with an id" : error);
    return false;
  }
  auto id = (*message)["id"];
  auto answers = answers_;
  auto place = place_;
  run_(*message, [answers, place, id](bool ok, const std::string& answer) {
    {
      std::lock_guard lock(answers->mutex);
      answers->ready.push_back({{"kind", "answer"}, {"id", id}, {"ok", ok}, {"answer", answer}});
    }
    place->ring();
  });
  return true;
}

bool PageSession::queueNews(WebSocketConnection& socket) {
  std::deque<nlohmann::json> ready;
  {
    std::lock_guard lock(answers_->mutex);
    std::swap(ready, answers_->ready);
  }
  for (const auto& answer : ready)
    if (!queueJson(socket, answer)) return false;
  if (place_->displaced) {
    queueJson(socket, {{"kind", "displaced"}});
    socket.close(kGoingAway);
    return false;
  }
  const auto versions = feed_->versions();
  if (versions.ended) {
    queueJson(socket, {{"kind", "ended"}});
    socket.close(kGoingAway);
    return false;
  }
  if (versions.picture != sentPicture_) {
    auto picture = feed_->picture();
    sentPicture_ = picture.version;
    if (picture.png &&
        (!queueJson(socket,
                    {{"kind", "picture"}, {"version", picture.version}, {"dump", picture.dump}}) ||
         !socket.queue(WebSocketConnection::kBinary, *picture.png)))
      return false;
  }
  if (versions.console != sentConsole_) {
    sentConsole_ = versions.console;
    std::string text;
    for (const auto& line : feed_->console()) text += line + "\n";
    if (!queueJson(socket, {{"kind", "console"}, {"text", text}})) return false;
  }
  return true;
}

bool PageSession::queueJson(WebSocketConnection& socket, const nlohmann::json& message) {
  return socket.queue(WebSocketConnection::kText, ViewerJson::dump(message));
}
