#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/viewer/OpenPages.h"
#include "app/viewer/WebSocketConnection.h"

class ViewerFeed;

// One open page's WebSocket, served on its connection's own thread until the page goes, a newer
// page displaces it, or the program ends. One connection carries everything the page needs, so
// any number of tabs fit in the few connections a browser gives a host:
// - to the page, as JSON text: {"kind":"picture","version":N,"dump":…} followed by the picture
//   (PNG, one binary message), {"kind":"console","text":…}, {"kind":"answer","id":…,"ok":…,
//   "answer":…}, {"kind":"ended"} and {"kind":"displaced"};
// - from the page: {"id":N,"gesture":{…}} and {"id":N,"command":"LINE"}, each answered by id;
//   anything else ends the socket.
// The socket's opening carries no secret (whoever takes the port while a page is cut off from
// its program sees it), so before any of that the two prove to each other that they hold the
// run's page key, the server first: the page sends {"challenge":"HEX"} (fresh random each time it
// opens its socket), the server answers {"kind":"proof","proof":HEX,"challenge":HEX} (its proof
// of both challenges, and a fresh one of its own), and only a page that checked that proof sends
// {"proof":HEX}, its own of both. Proofs are HMAC-SHA-256 with the page key, which the page was
// served with and never sends, each of another text (serverProof, pageProof): what another
// program learns by asking the server for proofs is no page's proof, and a page whose program is
// gone tells nothing to what took its port (resources/viewer/index.html). A socket whose page
// has not proved itself within `kProofWait` is let go; until it has, it is sent nothing else and
// nothing it sends runs.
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
  static constexpr int kProofWait = 10;  // seconds

  // `proven`: called once the page proved itself.
  PageSession(int fd, std::shared_ptr<ViewerFeed> feed, std::shared_ptr<OpenPages::Place> place,
              std::string pageKey, Run run, std::function<void()> proven = {});
  // The server's proof and the page's of the page's challenge and the server's (hex).
  static std::string serverProof(const std::string& pageKey, const std::string& pageChallenge,
                                 const std::string& serverChallenge);
  static std::string pageProof(const std::string& pageKey, const std::string& pageChallenge,
                               const std::string& serverChallenge);
  // Serves the page until its socket ends; `alreadyRead`: bytes the server read past the
  // handshake. True when the page had proved itself and its connection was lost: the page's end
  // went without a close (a forward that ended), and neither the program's end nor a newer page
  // ended it.
  bool serve(std::string alreadyRead);

 private:
  enum class Stage { kChallenge, kProof, kProven };
  // Serves the socket until it ends; whether the page's end went without a close (the server's
  // own cuts, for what the page did or took too long to take, are no loss).
  bool serveSocket(WebSocketConnection& socket);
  // Answers the page's challenge, its first message; false, with the socket's close queued, when
  // it is not one.
  bool answerChallenge(WebSocketConnection& socket, const nlohmann::json& message);
  // Checks the page's proof, its second message; false, with the socket's close queued, when it
  // is not the proof.
  bool checkProof(WebSocketConnection& socket, const nlohmann::json& message);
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
  std::function<void()> proven_;
  // Nothing but the server's proof is sent, and nothing the page sends runs, before kProven.
  Stage stage_ = Stage::kChallenge;
  std::string pageChallenge_;
  std::string serverChallenge_;
  // Messages read, run once the library has handed over all that was read.
  std::vector<std::pair<WebSocketConnection::Opcode, std::string>> arrived_;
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
