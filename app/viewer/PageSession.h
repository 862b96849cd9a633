#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "app/viewer/OpenPages.h"
#include "app/viewer/WebSocketConnection.h"

class ViewerFeed;

// One open page's WebSocket, served on its connection's own thread until the page goes, a newer
// page displaces it, or the program ends. One connection carries everything the page needs, so
// any number of tabs fit in the few connections a browser gives a host:
// - to the page, as JSON text: {"kind":"picture","version":N,"dump":…} followed by the picture
//   (PNG, one binary message), {"kind":"console","text":…}, {"kind":"answer","id":…,"ok":…,
//   "answer":…}, {"kind":"ended"} and {"kind":"displaced"};
// - from the page: first {"challenge":"HEX"} (a fresh random one each time the page opens its
//   socket), answered by {"kind":"proof","proof":HEX} before anything else is sent, then
//   {"id":N,"gesture":{…}} and {"id":N,"command":"LINE"}, each answered by id; anything else ends
//   the socket.
// The proof is HMAC-SHA-256 of "syw viewer " and the challenge with the run's page key, which the
// page was served with and never sends: only the program that served the page can give it, so
// a page whose program ended talks to nothing that took its port (resources/viewer/index.html).
// Nothing the page does holds its thread or swells the program: a page is sent the newest picture
// (and the console) once it has taken everything before it, so a slow page skips pictures rather
// than piling them up; beside them at most `kMaxWaiting` bytes wait for it (answers, pongs, the
// console), and a page that lets more wait (pings it never reads the pongs of) is cut at once; a
// page with `kMaxUnanswered` messages unanswered is let go; a page that takes nothing for
// `kSendLimit` is let go.
class PageSession {
 public:
  using Answer = std::function<void(bool ok, const std::string& answer)>;
  // Runs a message's gesture or command (its "gesture" or "command" member) in its turn.
  using Run = std::function<void(const nlohmann::json& message, Answer answer)>;

  static constexpr std::size_t kMaxMessage = 16 * 1024;
  static constexpr int kSendLimit = 10;  // seconds
  static constexpr std::size_t kMaxWaiting = 256 * 1024;
  static constexpr std::size_t kMaxUnanswered = 32;

  PageSession(int fd, std::shared_ptr<ViewerFeed> feed, std::shared_ptr<OpenPages::Place> place,
              std::string pageKey, Run run);
  // The proof of `challenge` with `pageKey` (hex).
  static std::string proofFor(const std::string& pageKey, const std::string& challenge);
  // Serves the page until its socket ends; `alreadyRead`: bytes the server read past the
  // handshake.
  void serve(std::string alreadyRead);

 private:
  // Answers the page's challenge, its first message; false, with the socket's close queued, when
  // it is not one.
  bool answerChallenge(WebSocketConnection& socket, const nlohmann::json& message);
  // Runs a message the page sent; false, with the socket's close queued, when it is not one.
  bool handleMessage(WebSocketConnection& socket, WebSocketConnection::Opcode opcode,
                     const std::string& text);
  // Queues what the page has not seen yet (or the socket's close); false when nothing more may
  // be sent.
  bool queueNews(WebSocketConnection& socket);
  static bool queueJson(WebSocketConnection& socket, const nlohmann::json& message);

  int fd_;
  std::shared_ptr<ViewerFeed> feed_;
  std::shared_ptr<OpenPages::Place> place_;
  std::string pageKey_;
  Run run_;
  // Whether the page's challenge was answered: nothing else is sent before it.
  bool challengeAnswered_ = false;
  std::uint64_t sentPicture_ = 0;
  std::uint64_t sentConsole_ = 0;
  // A newer picture or console waits until the page took what was sent before it.
  bool newsHeld_ = false;
  // Messages handed on to run and not yet answered on the socket.
  std::size_t unanswered_ = 0;
  // Answers handed over by other threads, to be sent on this one.
  struct Answers {
    std::mutex mutex;
    std::deque<nlohmann::json> ready;
  };
  std::shared_ptr<Answers> answers_ = std::make_shared<Answers>();
};
