#include "app/viewer/PageSession.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <utility>
#include <vector>

#include "app/viewer/ViewerFeed.h"
#include "app/viewer/ViewerJson.h"
#include "platform/base/Crypto.h"

namespace {
// Close codes of the protocol.
constexpr std::uint16_t kGoingAway = 1001;
constexpr std::uint16_t kProtocolError = 1002;
constexpr std::uint16_t kPolicyViolation = 1008;
constexpr std::uint16_t kInternalError = 1011;
// A page's challenge is fresh random bytes, as hex: at least 128 bits of them. The server's is
// 256 bits.
constexpr std::size_t kShortestChallenge = 32;
constexpr std::size_t kLongestChallenge = 256;
constexpr std::size_t kServerChallengeBytes = 32;
// A page that went away without a word is let go at the latest this late.
constexpr int kLookEveryMs = 1000;
}  // namespace

PageSession::PageSession(int fd, std::shared_ptr<ViewerFeed> feed,
                         std::shared_ptr<OpenPages::Place> place, std::string pageKey, Run run,
                         std::function<void()> proven)
    : fd_(fd),
      feed_(std::move(feed)),
      place_(std::move(place)),
      pageKey_(std::move(pageKey)),
      run_(std::move(run)),
      proven_(std::move(proven)) {}

// Each side proves with a text of its own, so that no proof the server gives is ever a page's.
std::string PageSession::serverProof(const std::string& pageKey, const std::string& pageChallenge,
                                     const std::string& serverChallenge) {
  return platform::Crypto::hex(platform::Crypto::hmacSha256(
      pageKey, "syw viewer server " + pageChallenge + " " + serverChallenge));
}

std::string PageSession::pageProof(const std::string& pageKey, const std::string& pageChallenge,
                                   const std::string& serverChallenge) {
  return platform::Crypto::hex(platform::Crypto::hmacSha256(
      pageKey, "syw viewer page " + pageChallenge + " " + serverChallenge));
}

bool PageSession::serve(std::string alreadyRead) {
  // Nothing waits on the page: what it does not take waits in the socket's queue, up to its cap.
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  WebSocketConnection socket(fd_, WebSocketConnection::End::kServer, kMaxMessage,
                             std::move(alreadyRead),
                             [this](WebSocketConnection::Opcode opcode, std::string data) {
                               arrived_.emplace_back(opcode, std::move(data));
                             });
  socket.setWaitingCap(kMaxWaiting);
  const bool went = serveSocket(socket);
  // A close either end sent (the page's goodbye, or the server's for what the page did), a newer
  // page and the program's end are no loss.
  return stage_ == Stage::kProven && went && !place_->displaced && !feed_->versions().ended;
}

bool PageSession::serveSocket(WebSocketConnection& socket) {
  auto sent = socket.sent();
  const auto opened = std::chrono::steady_clock::now();
  auto lastTaken = opened;
  while (true) {
    for (const auto& [opcode, data] : arrived_)
      if (!handleMessage(socket, opcode, data)) break;
    arrived_.clear();
    // A page that does not prove itself in time is let go.
    if (stage_ != Stage::kProven &&
        std::chrono::steady_clock::now() - opened >= std::chrono::seconds(kProofWait)) {
      socket.close(kPolicyViolation, "a page proves itself within 10 s");
      socket.send();
      return false;
    }
    queueNews(socket);
    place_->noteWaiting(socket.waiting());
    if (!socket.send()) return true;
    if (socket.closeSent() || socket.overCap()) return false;
    place_->full = socket.wantsWrite();
    // A page that takes nothing of what waits for it is let go.
    const auto now = std::chrono::steady_clock::now();
    if (!socket.wantsWrite() || socket.sent() != sent) {
      sent = socket.sent();
      lastTaken = now;
    } else if (now - lastTaken >= std::chrono::seconds(kSendLimit)) {
      return false;
    }
    // News held back until what was sent before it went goes at once.
    if (newsHeld_ && socket.waiting() == 0) continue;
    if (!socket.holdsUnread()) {
      const short events =
          (socket.wantsRead() ? POLLIN | POLLRDHUP : 0) | (socket.wantsWrite() ? POLLOUT : 0);
      pollfd looks[2] = {{fd_, events, 0}, {place_->wakeFd(), POLLIN, 0}};
      if (::poll(looks, 2, kLookEveryMs) < 0 && errno != EINTR) return false;
      place_->quiet();
      if (looks[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return true;
      if (!(looks[0].revents & (POLLIN | POLLRDHUP))) continue;
    }
    const bool read = socket.receive();
    place_->noteWaiting(socket.waiting());
    if (!read) {
      // The page went, or let too much wait: its close goes if it can. (What the library cannot
      // read it answers with a close, and reads no more.)
      socket.send();
      return !socket.overCap() && !socket.closeReceived();
    }
  }
}

bool PageSession::handleMessage(WebSocketConnection& socket, WebSocketConnection::Opcode opcode,
                                const std::string& text) {
  if (opcode != WebSocketConnection::kText && opcode != WebSocketConnection::kBinary) return true;
  std::string error;
  auto message = ViewerJson::parse(text, error);
  if (message && stage_ == Stage::kChallenge) return answerChallenge(socket, *message);
  if (message && stage_ == Stage::kProof) return checkProof(socket, *message);
  if (!message || !message->is_object() || !message->contains("id")) {
    socket.close(kProtocolError, message ? "a message is an object with an id" : error);
    return false;
  }
  // A page waits for each answer: one that sends without reading them is let go.
  if (++unanswered_ > kMaxUnanswered) {
    socket.close(kPolicyViolation, "too many messages wait for their answers");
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

bool PageSession::answerChallenge(WebSocketConnection& socket, const nlohmann::json& message) {
  const auto challenge = message.is_object() ? message.find("challenge") : message.end();
  if (challenge == message.end() || !challenge->is_string() ||
      challenge->get_ref<const std::string&>().size() < kShortestChallenge ||
      challenge->get_ref<const std::string&>().size() > kLongestChallenge) {
    socket.close(kProtocolError, "a page's first message is its challenge");
    return false;
  }
  pageChallenge_ = challenge->get<std::string>();
  serverChallenge_ = platform::Crypto::randomHex(kServerChallengeBytes);
  if (serverChallenge_.empty()) {
    socket.close(kInternalError, "no random challenge");
    return false;
  }
  stage_ = Stage::kProof;
  return queueJson(socket, {{"kind", "proof"},
                            {"proof", serverProof(pageKey_, pageChallenge_, serverChallenge_)},
                            {"challenge", serverChallenge_}});
}

bool PageSession::checkProof(WebSocketConnection& socket, const nlohmann::json& message) {
  const auto proof = message.is_object() ? message.find("proof") : message.end();
  if (proof == message.end() || !proof->is_string() ||
      !platform::Crypto::sameSecret(proof->get_ref<const std::string&>(),
                                    pageProof(pageKey_, pageChallenge_, serverChallenge_))) {
    socket.close(kPolicyViolation, "a page's second message is its proof");
    return false;
  }
  stage_ = Stage::kProven;
  if (proven_) proven_();
  return true;
}

bool PageSession::queueNews(WebSocketConnection& socket) {
  // Before the page proved itself, it is told nothing.
  if (stage_ != Stage::kProven) {
    if (place_->displaced || feed_->versions().ended) socket.close(kGoingAway);
    return !place_->displaced && !feed_->versions().ended;
  }
  std::deque<nlohmann::json> ready;
  {
    std::lock_guard lock(answers_->mutex);
    std::swap(ready, answers_->ready);
  }
  for (const auto& answer : ready) {
    --unanswered_;
    if (!queueJson(socket, answer)) return false;
  }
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
  // The newest picture and console, once the page took everything before them: a slow page
  // skips pictures. The cap leaves room for them beside what else may wait.
  const bool news = versions.picture != sentPicture_ || versions.console != sentConsole_;
  newsHeld_ = news && socket.waiting() > 0;
  if (socket.waiting() == 0) socket.setWaitingCap(kMaxWaiting);
  if (!news || newsHeld_) return true;
  std::vector<std::pair<WebSocketConnection::Opcode, std::string>> messages;
  if (versions.picture != sentPicture_) {
    auto picture = feed_->picture();
    sentPicture_ = picture.version;
    if (picture.png) {
      messages.emplace_back(
          WebSocketConnection::kText,
          ViewerJson::dump(
              {{"kind", "picture"}, {"version", picture.version}, {"dump", picture.dump}}));
      messages.emplace_back(WebSocketConnection::kBinary, *picture.png);
    }
  }
  if (versions.console != sentConsole_) {
    sentConsole_ = versions.console;
    std::string text;
    for (const auto& line : feed_->console()) text += line + "\n";
    messages.emplace_back(WebSocketConnection::kText,
                          ViewerJson::dump({{"kind", "console"}, {"text", text}}));
  }
  std::size_t size = 0;
  for (const auto& [opcode, data] : messages)
    size += data.size() + WebSocketConnection::kMessageCost;
  socket.setWaitingCap(kMaxWaiting + size);
  for (const auto& [opcode, data] : messages)
    if (!socket.queue(opcode, data)) return false;
  return true;
}

bool PageSession::queueJson(WebSocketConnection& socket, const nlohmann::json& message) {
  return socket.queue(WebSocketConnection::kText, ViewerJson::dump(message));
}
