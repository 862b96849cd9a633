#include "app/viewer/PageSession.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <utility>

#include "app/viewer/ViewerFeed.h"
#include "app/viewer/WebSocketFrames.h"

namespace {
// Close codes of the protocol.
constexpr std::uint16_t kGoingAway = 1001;
constexpr std::uint16_t kProtocolError = 1002;
constexpr std::uint16_t kTooBig = 1009;
constexpr std::uint16_t kNormal = 1000;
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
  input_ = std::move(alreadyRead);
  while (readFrames() && sendNews()) {
    pollfd looks[2] = {{fd_, POLLIN | POLLRDHUP, 0}, {place_->wakeFd(), POLLIN, 0}};
    if (::poll(looks, 2, kLookEveryMs) < 0 && errno != EINTR) return;
    place_->quiet();
    if (looks[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return;
    if (looks[0].revents & (POLLIN | POLLRDHUP)) {
      char buffer[16 * 1024];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return;
      if (n > 0) input_.append(buffer, static_cast<std::size_t>(n));
    }
  }
}

bool PageSession::readFrames() {
  WebSocketFrames::Frame frame;
  while (true) {
    switch (WebSocketFrames::take(input_, true, kMaxMessage, frame)) {
      case WebSocketFrames::Read::kNeedMore:
        return true;
      case WebSocketFrames::Read::kMalformed:
        sendClose(kProtocolError);
        return false;
      case WebSocketFrames::Read::kTooLarge:
        sendClose(kTooBig);
        return false;
      case WebSocketFrames::Read::kFrame:
        break;
    }
    if (frame.opcode == WebSocketFrames::kClose) {
      sendClose(kNormal);
      return false;
    }
    if (frame.opcode == WebSocketFrames::kPing) {
      if (!send(WebSocketFrames::kPong, frame.payload)) return false;
      continue;
    }
    if (frame.opcode == WebSocketFrames::kPong) continue;
    // A message's first frame names its kind; the rest continue it.
    if ((frame.opcode == WebSocketFrames::kContinuation) != inMessage_) {
      sendClose(kProtocolError);
      return false;
    }
    if (message_.size() + frame.payload.size() > kMaxMessage) {
      sendClose(kTooBig);
      return false;
    }
    message_ += frame.payload;
    inMessage_ = !frame.fin;
    if (inMessage_) continue;
    std::string text;
    std::swap(text, message_);
    if (!handleMessage(text)) return false;
  }
}

bool PageSession::handleMessage(const std::string& text) {
  auto message = nlohmann::json::parse(text, nullptr, false);
  if (!message.is_object() || !message.contains("id")) {
    sendClose(kProtocolError);
    return false;
  }
  auto id = message["id"];
  auto answers = answers_;
  auto place = place_;
  run_(message, [answers, place, id](bool ok, const std::string& answer) {
    {
      std::lock_guard lock(answers->mutex);
      answers->ready.push_back({{"kind", "answer"}, {"id", id}, {"ok", ok}, {"answer", answer}});
    }
    place->ring();
  });
  return true;
}

bool PageSession::sendNews() {
  std::deque<nlohmann::json> ready;
  {
    std::lock_guard lock(answers_->mutex);
    std::swap(ready, answers_->ready);
  }
  for (const auto& answer : ready)
    if (!sendJson(answer)) return false;
  if (place_->displaced) {
    sendJson({{"kind", "displaced"}});
    sendClose(kGoingAway);
    return false;
  }
  const auto versions = feed_->versions();
  if (versions.ended) {
    sendJson({{"kind", "ended"}});
    sendClose(kGoingAway);
    return false;
  }
  if (versions.picture != sentPicture_) {
    auto picture = feed_->picture();
    sentPicture_ = picture.version;
    if (picture.png) {
      if (!sendJson({{"kind", "picture"}, {"version", picture.version}, {"dump", picture.dump}}) ||
          !send(WebSocketFrames::kBinary, *picture.png))
        return false;
    }
  }
  if (versions.console != sentConsole_) {
    sentConsole_ = versions.console;
    std::string text;
    for (const auto& line : feed_->console()) text += line + "\n";
    if (!sendJson({{"kind", "console"}, {"text", text}})) return false;
  }
  return true;
}

bool PageSession::send(std::uint8_t opcode, const std::string& payload) {
  const auto bytes = WebSocketFrames::frame(opcode, payload);
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

bool PageSession::sendJson(const nlohmann::json& message) {
  return send(WebSocketFrames::kText,
              message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void PageSession::sendClose(std::uint16_t code) {
  const std::string payload{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  send(WebSocketFrames::kClose, payload);
}
