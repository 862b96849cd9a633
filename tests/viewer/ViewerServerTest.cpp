#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "ClientFrame.h"
#include "app/viewer/CommandTurns.h"
#include "app/viewer/ConnectionGuard.h"
#include "app/viewer/OpenPages.h"
#include "app/viewer/PageSession.h"
#include "app/viewer/ViewerClient.h"
#include "app/viewer/ViewerFeed.h"
#include "app/viewer/ViewerServer.h"
#include "app/viewer/WebSocketHandshake.h"
#include "platform/base/Crypto.h"

namespace {

// Raw bytes to the server (what no client would send), and the head of its answer.
std::string sendRaw(int port, const std::string& bytes) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  timeval wait{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return "";
  }
  ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  // The connection stays open for more requests: the head is enough.
  std::string answer;
  char buffer[4096];
  while (answer.find("\r\n\r\n") == std::string::npos) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return answer;
}

using namespace std::chrono_literals;

// A page's message as JSON (null when there was none).
nlohmann::json json(const std::optional<std::string>& text) {
  return text ? nlohmann::json::parse(*text) : nlohmann::json();
}

class ViewerServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<ViewerServer>(
        feed, "<html>the page</html>",
        [this](const std::string& line, bool typed, const ViewerServer::Answer& answer) {
          {
            std::lock_guard lock(mutex);
            lines.push_back((typed ? "typed: " : "") + line);
            // A command that runs until the test answers it.
            if (line.rfind("hold", 0) == 0) {
              held.push_back(answer);
              return;
            }
          }
          // The program's answer to a line it does not know quotes the line back.
          if (line.rfind("quote", 0) == 0) return answer(false, "no command " + line);
          answer(line != "fail", line == "fail" ? "it failed" : "done");
        },
        [this](const std::string& address) {
          std::lock_guard lock(mutex);
          newAddresses.push_back(address);
        });
    std::string error;
    ASSERT_TRUE(server->start(0, error)) << error;
    port = server->port();
    own = server->host();
  }

  // The server goes first: its threads may still hand it lines or addresses until it stopped.
  void TearDown() override { server.reset(); }

  // A path of the page's, behind the run's secret.
  std::string at(const std::string& path) const { return "/" + server->secret() + path; }
  // Requests as the page makes them, to the run's own name (unless `headers` name another).
  httplib::Result get(const std::string& path) {
    httplib::Client client("127.0.0.1", port);
    return client.Get(at(path).c_str(), {{"Host", own}});
  }
  httplib::Result post(const std::string& path, const std::string& body,
                       httplib::Headers headers = {}) {
    httplib::Client client("127.0.0.1", port);
    if (!headers.count("Host")) headers.emplace("Host", own);
    return client.Post(at(path).c_str(), headers, body, "application/json");
  }
  std::vector<std::string> ran() {
    std::lock_guard lock(mutex);
    return lines;
  }
  // The addresses the server made since it started.
  std::vector<std::string> madeAddresses() {
    std::lock_guard lock(mutex);
    return newAddresses;
  }
  // Waits (up to 10 s) until the runner has been handed `count` lines.
  bool waitForRan(std::size_t count) {
    for (int i = 0; i < 1000 && ran().size() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ran().size() >= count;
  }
  // Waits (up to 10 s, as long as a loaded machine may take) until no page is open.
  bool pagesLetGo() {
    for (int i = 0; i < 1000 && server->openPages() > 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return server->openPages() == 0;
  }
  // Answers the oldest held command.
  void answerHeld() {
    ViewerServer::Answer answer;
    {
      std::lock_guard lock(mutex);
      answer = held.front();
      held.erase(held.begin());
    }
    answer(true, "done");
  }

  std::shared_ptr<ViewerFeed> feed = std::make_shared<ViewerFeed>();
  std::unique_ptr<ViewerServer> server;
  int port = 0;
  std::string own;
  std::mutex mutex;
  std::vector<std::string> lines;
  std::vector<ViewerServer::Answer> held;
  std::vector<std::string> newAddresses;
};

// A connection the test holds: it sends what it is told, when it is told.
class RawConnection {
 public:
  explicit RawConnection(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    timeval wait{10, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawConnection() { close(); }
  bool connected() const { return connected_; }
  void send(const std::string& bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  // Reads until `what` arrives, the server closes the connection, or 10 s pass.
  std::string readUntil(const std::string& what) {
    char buffer[4096];
    while (text_.find(what) == std::string::npos) {
      ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) {
        closedByServer_ = n == 0 || errno == ECONNRESET;
        break;
      }
      text_.append(buffer, static_cast<std::size_t>(n));
    }
    return text_;
  }
  // Whether the server closed the connection within 10 s.
  bool closedByServer() {
    readUntil(std::string(1, '\0') + "never sent");
    return closedByServer_;
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool closedByServer_ = false;
  std::string text_;
};

}  // namespace

TEST_F(ViewerServerTest, ServesThePageAndRunsGesturesAndCommands) {
  auto page = get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->body, "<html>the page</html>");
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("frame-ancestors 'none'"),
            std::string::npos);
  EXPECT_EQ(get("/picture.png")->status, 404);

  auto tap = post("/gesture", R"({"kind":"click","x":10,"y":20})");
  ASSERT_TRUE(tap);
  EXPECT_EQ(tap->status, 200);
  EXPECT_EQ(nlohmann::json::parse(tap->body), (nlohmann::json{{"ok", true}, {"answer", "done"}}));
  auto failed = post("/command", "fail\n");
  ASSERT_TRUE(failed);
  EXPECT_EQ(nlohmann::json::parse(failed->body)["ok"], false);
  EXPECT_EQ(nlohmann::json::parse(failed->body)["answer"], "it failed");
  EXPECT_EQ(ran(), (std::vector<std::string>{"tap-at 10.0 20.0", "typed: fail"}));

  feed->publishPicture("PNG bytes", 750, 1334, "Window …");
  auto picture = get("/picture.png");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->body, "PNG bytes");
  EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
  EXPECT_EQ(get("/dump")->body, "Window …");
}

TEST_F(ViewerServerTest, RefusesOtherHostsOriginsAndCrossSiteRequests) {
  struct Case {
    httplib::Headers headers;
    int status;
    std::string said = "";  // in the answer, when not empty
  };
  const std::string onlyThisAddress = "only pages of this address may use it";
  const std::string samePort = "this address works only at port " + std::to_string(port) +
                               ", the program's own: a forwarded port must have the same number";
  const std::string name = own.substr(0, own.rfind(':'));
  const std::vector<Case> cases = {
      {{{"Host", "evil.example:" + std::to_string(port)}}, 403, onlyThisAddress},  // rebinding
      {{{"Host", "127.0.0.1"}}, 403},                                              // another port
      {{{"Host", "127.0.0.1:1"}}, 403},
      {{{"Origin", "http://evil.example"}}, 403},
      {{{"Origin", "http://127.0.0.1:1"}}, 403},
      {{{"Origin", "null"}}, 403},
      {{{"Sec-Fetch-Site", "cross-site"}}, 403},
      // The loopback's own names are origins other programs may have served at this port.
      {{{"Host", "127.0.0.1:" + std::to_string(port)}}, 403},
      {{{"Host", "localhost:" + std::to_string(port)},
        {"Origin", "http://localhost:" + std::to_string(port)}},
       403},
      {{{"Host", "[::1]:" + std::to_string(port)}}, 403},
      {{{"Origin", "http://127.0.0.1:" + std::to_string(port)}}, 403},
      {{{"Host", "0" + own}}, 403, onlyThisAddress},
      // The address opened through a forward of another port number.
      {{{"Host", name + ":" + std::to_string(port == 1 ? 2 : 1)}}, 403, samePort},
      {{{"Host", name}}, 403, samePort},
      {{{"Origin", "http://" + own}}, 200},
      {{{"Host", own}, {"Origin", "http://" + own}}, 200},
      {{{"Sec-Fetch-Site", "same-origin"}}, 200},
  };
  for (const auto& c : cases) {
    auto result = post("/gesture", R"({"kind":"back"})", c.headers);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status)
        << c.headers.begin()->first << ": " << c.headers.begin()->second;
    if (!c.said.empty()) EXPECT_EQ(result->body, c.said + "\n") << c.headers.begin()->second;
  }
  // Only the allowed ones ran.
  EXPECT_EQ(ran().size(), 3u);
  // The name is the run's own: random, under localhost, another each run.
  ViewerServer next(feed, "", [](const std::string&, bool, const ViewerServer::Answer&) {});
  std::string error;
  ASSERT_TRUE(next.start(0, error)) << error;
  for (const auto* run : {server.get(), &next}) {
    EXPECT_TRUE(std::regex_match(run->host(), std::regex("[0-9a-f]{32}\\.localhost:[0-9]+")))
        << run->host();
    EXPECT_EQ(run->address(), "http://" + run->host() + "/" + run->secret() + "/");
  }
  EXPECT_NE(next.host().substr(0, 32), server->host().substr(0, 32));
}

TEST_F(ViewerServerTest, OversizedAndMalformedRequestsAre400AndTheServerGoesOn) {
  for (const char* body :
       {"not json", R"({"kind":"click"})", R"({"kind":"text","text":"a\nb"})", "[]"}) {
    auto result = post("/gesture", body);
    ASSERT_TRUE(result) << body;
    EXPECT_EQ(result->status, 400) << body;
  }
  auto huge = post("/gesture", std::string(ViewerServer::kMaxBody + 1, ' '));
  ASSERT_TRUE(huge);
  EXPECT_EQ(huge->status, 400);
  auto longCommand = post("/command", std::string(ViewerServer::kMaxCommand + 1, 'a'));
  ASSERT_TRUE(longCommand);
  EXPECT_EQ(longCommand->status, 400);
  EXPECT_EQ(post("/command", "tap\nback")->status, 400);
  EXPECT_EQ(post("/command", "   ")->status, 400);
  // What no HTTP client sends: a body announced past the cap is refused before it is read; a
  // length no one can read and a line that is no request, the server library refuses itself
  // (413, or the connection closed without an answer).
  struct Raw {
    std::string bytes;
    std::vector<std::string> answers;  // the answer starts with one of these ("": none)
  };
  const std::vector<Raw> raws = {
      {"GARBAGE\r\n\r\n", {"", "HTTP/1.1 400 "}},
      {"POST " + at("/gesture") + " HTTP/1.1\r\nHost: " + own +
           "\r\nContent-Length: 100000\r\n\r\n{}",
       {"HTTP/1.1 400 "}},
      {"POST " + at("/gesture") + " HTTP/1.1\r\nHost: " + own +
           "\r\nContent-Length: 99999999999999999999\r\n\r\n{}",
       {"HTTP/1.1 400 ", "HTTP/1.1 413 "}},
  };
  for (const auto& raw : raws) {
    const auto answer = sendRaw(port, raw.bytes);
    bool expected = false;
    for (const auto& start : raw.answers)
      expected = expected || (start.empty() ? answer.empty() : answer.rfind(start, 0) == 0);
    EXPECT_TRUE(expected) << raw.bytes << "\n" << answer;
  }
  EXPECT_TRUE(ran().empty());
  // Still serving.
  EXPECT_EQ(post("/gesture", R"({"kind":"back"})")->status, 200);
}

TEST_F(ViewerServerTest, EveryOpenPageIsSentEachNewPictureAndToldOfTheEnd) {
  ViewerClient first(own, port, server->pageKey()), second(own, port, server->pageKey());
  ASSERT_TRUE(first.open()) << first.head();
  ASSERT_TRUE(second.open()) << second.head();
  feed->publishPicture("one", 1, 1, "the dump");
  for (auto* page : {&first, &second}) {
    auto about = json(page->nextHolding(R"("kind":"picture")", 10s));
    EXPECT_EQ(about["version"], 1);
    EXPECT_EQ(about["dump"], "the dump");
    auto picture = page->next(10s);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->binary);
    EXPECT_EQ(picture->data, "one");
  }
  feed->appendConsole("[syw warning] something");
  EXPECT_EQ(json(first.nextHolding(R"("kind":"console")", 10s))["text"],
            "[syw warning] something\n");
  // A page that comes later is sent where things stand at once.
  ViewerClient third(own, port, server->pageKey());
  EXPECT_EQ(json(third.nextHolding(R"("kind":"picture")", 10s))["version"], 1);
  server->stop();
  for (auto* page : {&first, &second, &third}) {
    EXPECT_TRUE(page->nextHolding(R"("kind":"ended")", 10s));
    EXPECT_TRUE(page->endedByServer(10s));
  }
}

TEST_F(ViewerServerTest, APageRunsGesturesAndCommandsOnItsSocketEachAnsweredByItsId) {
  ViewerClient page(own, port, server->pageKey(), "Origin: http://" + own + "\r\n");
  ASSERT_TRUE(page.open()) << page.head();
  page.sendText(R"({"id":1,"gesture":{"kind":"click","x":10,"y":20}})");
  page.sendText(R"({"id":2,"command":"fail"})");
  page.sendText(R"({"id":"three","gesture":{"kind":"no such"}})");
  page.sendText(R"({"id":4,"command":"tap\nback"})");
  const std::vector<nlohmann::json> expected = {
      {{"kind", "answer"}, {"id", 1}, {"ok", true}, {"answer", "done"}},
      {{"kind", "answer"}, {"id", 2}, {"ok", false}, {"answer", "it failed"}},
      {{"kind", "answer"},
       {"id", "three"},
       {"ok", false},
       {"answer", "unknown gesture \"no such\""}},
      {{"kind", "answer"},
       {"id", 4},
       {"ok", false},
       {"answer", "a command is one line of at most 4096 bytes"}},
  };
  std::vector<nlohmann::json> answers;
  for (std::size_t i = 0; i < expected.size(); ++i)
    answers.push_back(json(page.nextHolding(R"("kind":"answer")", 10s)));
  // The refused ones are answered at once; the others in their turn.
  for (const auto& answer : expected)
    EXPECT_NE(std::find(answers.begin(), answers.end(), answer), answers.end()) << answer;
  EXPECT_EQ(ran(), (std::vector<std::string>{"tap-at 10.0 20.0", "typed: fail"}));

  // What a browser never sends ends the socket with a close that says why, and runs nothing.
  struct Wrong {
    std::string what;
    std::string bytes;
    std::uint16_t code;
  };
  const std::string tooLong(PageSession::kMaxMessage + 1, ' ');
  // The library writes no control frame past 125 bytes: a text frame's head made a ping's.
  std::string longPing = ClientFrame(std::string(126, 'x')).bytes();
  longPing[0] = static_cast<char>(0x89);
  const std::vector<Wrong> wrongs = {
      {"not JSON", ClientFrame("not json").bytes(), 1002},
      {"no id", ClientFrame(R"({"command":"back"})").bytes(), 1002},
      {"unmasked", ClientFrame(R"({"id":1,"command":"back"})").unmasked().bytes(), 1002},
      {"a reserved bit", ClientFrame(R"({"id":1,"command":"back"})").reserved(4).bytes(), 1002},
      {"an unknown opcode", ClientFrame("{}", 0x3).bytes(), 1002},
      {"a continuation first", ClientFrame(R"({"id":1})", 0x0).bytes(), 1002},
      {"text that is not UTF-8", ClientFrame("\xC3\x28").bytes(), 1007},
      {"past the cap", ClientFrame(tooLong).bytes(), 1009},
      {"past the cap in fragments",
       ClientFrame(tooLong.substr(0, 9000)).notFinal().bytes() +
           ClientFrame(tooLong.substr(9000), 0x0).bytes(),
       1009},
      // Only the head of a frame that claims 2^63 - 1 bytes: refused before anything is kept.
      {"a claim of 2^63 bytes", ClientFrame("", 0x2).claiming((1ull << 63) - 1).bytes() + "x",
       1009},
      // Control frames are whole and short; the library closes without a code.
      {"a fragmented ping", ClientFrame("", 0x9).notFinal().bytes(), 1005},
      {"a long ping", longPing, 1005},
  };
  for (const auto& wrong : wrongs) {
    ViewerClient other(own, port, server->pageKey());
    ASSERT_TRUE(other.open());
    other.sendRaw(wrong.bytes);
    EXPECT_TRUE(other.endedByServer(10s)) << wrong.what;
    EXPECT_EQ(other.closeCode(), wrong.code) << wrong.what;
  }
  EXPECT_EQ(ran().size(), 2u);
  EXPECT_TRUE(page.sendText(R"({"id":5,"gesture":{"kind":"back"}})"));
  EXPECT_EQ(json(page.nextHolding(R"("kind":"answer")", 10s))["ok"], true);
}

// The head of a page's socket as a browser sends it, at `path`.
std::string socketHead(const std::string& path, const std::string& host) {
  return "GET " + path + " HTTP/1.1\r\nHost: " + host +
         "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

TEST_F(ViewerServerTest, MessagesThatCameWithTheHandshakeOrTheProofAreTakenAtOnce) {
  // The handshake and the challenge in one write: both arrive in the server's first read, and
  // nothing more comes to wake it.
  RawConnection page(port);
  ASSERT_TRUE(page.connected());
  const std::string challenge(64, 'c');
  page.send(socketHead("/socket", own) +
            ClientFrame(R"({"challenge":")" + challenge + R"("})").bytes());
  const auto read = page.readUntil(R"("kind":"proof")");
  EXPECT_EQ(read.rfind("HTTP/1.1 101 ", 0), 0u) << read;
  std::smatch theirs;
  ASSERT_TRUE(std::regex_search(read, theirs, std::regex(R"re("challenge":"([0-9a-f]{64})")re")))
      << read;
  // The page's proof and a command in one write: the command runs at once.
  page.send(ClientFrame(R"({"proof":")" +
                        PageSession::pageProof(server->pageKey(), challenge, theirs[1]) + R"("})")
                .bytes() +
            ClientFrame(R"({"id":1,"command":"first"})").bytes());
  EXPECT_NE(page.readUntil(R"("kind":"answer")").find(R"("id":1)"), std::string::npos);
  EXPECT_EQ(ran(), std::vector<std::string>{"typed: first"});
}

TEST_F(ViewerServerTest, ThePageIsServedWithAKeyOfTheRunAndBothProveTheyHoldItTheServerFirst) {
  auto quiet = [](const std::string&, bool, const ViewerServer::Answer&) {};
  const std::string page =
      std::string("<script>const KEY = \"") + ViewerServer::kPageKeyMark + "\";</script>";
  ViewerServer keyed(feed, page, quiet), other(feed, page, quiet);
  std::string error;
  ASSERT_TRUE(keyed.start(0, error)) << error;
  ASSERT_TRUE(other.start(0, error)) << error;
  feed->publishPicture("PNG", 1, 1, "");
  // The page holds the run's key: 256 random bits, another each run, not the address's secret.
  httplib::Client client("127.0.0.1", keyed.port());
  auto served = client.Get(("/" + keyed.secret() + "/").c_str(), {{"Host", keyed.host()}});
  ASSERT_TRUE(served);
  EXPECT_EQ(served->body, "<script>const KEY = \"" + keyed.pageKey() + "\";</script>");
  EXPECT_EQ(keyed.pageKey().size(), 64u);
  EXPECT_NE(keyed.pageKey(), other.pageKey());
  EXPECT_EQ(keyed.pageKey().find(keyed.secret()), std::string::npos);
  // A page's socket is first answered the server's proof of the page's challenge and of a fresh
  // one of its own: HMAC-SHA-256 with the key, never the page's proof of the same two. Nothing
  // more comes until the page proved itself in turn.
  for (auto* run : {&keyed, &other}) {
    const auto& otherKey = (run == &keyed ? other : keyed).pageKey();
    ViewerClient socket(run->host(), run->port(), "");
    ASSERT_TRUE(socket.open());
    auto proof = json(socket.next(10s).value().data);
    EXPECT_EQ(proof["kind"], "proof");
    const std::string theirs = proof["challenge"];
    EXPECT_TRUE(std::regex_match(theirs, std::regex("[0-9a-f]{64}"))) << theirs;
    EXPECT_NE(theirs, socket.challenge());
    EXPECT_EQ(proof["proof"], PageSession::serverProof(run->pageKey(), socket.challenge(), theirs));
    EXPECT_EQ(PageSession::serverProof(run->pageKey(), socket.challenge(), theirs),
              platform::Crypto::hex(platform::Crypto::hmacSha256(
                  run->pageKey(), "syw viewer server " + socket.challenge() + " " + theirs)));
    EXPECT_NE(proof["proof"], PageSession::serverProof(otherKey, socket.challenge(), theirs));
    EXPECT_NE(proof["proof"], PageSession::pageProof(run->pageKey(), socket.challenge(), theirs));
    EXPECT_FALSE(socket.next(300ms));
    socket.sendText(R"({"proof":")" +
                    PageSession::pageProof(run->pageKey(), socket.challenge(), theirs) + R"("})");
    EXPECT_TRUE(socket.nextHolding(R"("kind":"picture")", 10s));
  }
  // A page that does not give its proof, or gives a wrong one, is told nothing and runs nothing.
  using Second = std::function<std::string(const std::string& mine, const std::string& theirs)>;
  const std::vector<std::pair<std::string, Second>> seconds = {
      {"another run's key",
       [&](const std::string& mine, const std::string& theirs) {
         return R"({"proof":")" + PageSession::pageProof(other.pageKey(), mine, theirs) + R"("})";
       }},
      {"the server's own proof",
       [&](const std::string& mine, const std::string& theirs) {
         return R"({"proof":")" + PageSession::serverProof(server->pageKey(), mine, theirs) +
                R"("})";
       }},
      {"a proof of another challenge",
       [&](const std::string& mine, const std::string&) {
         return R"({"proof":")" + PageSession::pageProof(server->pageKey(), mine, mine) + R"("})";
       }},
      {"no proof", [](const std::string&, const std::string&) { return R"({"proof":7})"; }},
      {"a command",
       [](const std::string&, const std::string&) { return R"({"id":1,"command":"dump"})"; }},
  };
  for (const auto& [what, second] : seconds) {
    ViewerClient socket(own, port, "");
    const auto proof = json(socket.next(10s).value().data);
    socket.sendText(second(socket.challenge(), proof["challenge"]));
    socket.sendText(R"({"id":2,"command":"dump"})");
    EXPECT_FALSE(socket.nextHolding(R"("kind")", 10s)) << what;
    EXPECT_TRUE(socket.endedByServer(10s)) << what;
    EXPECT_EQ(socket.closeCode(), 1008) << what;
    EXPECT_EQ(socket.closeReason(), "a page's second message is its proof") << what;
  }
  // A socket whose first message is not a challenge is told nothing and runs nothing.
  for (const std::string& first :
       {std::string(R"({"id":1,"gesture":{"kind":"back"}})"), std::string(R"({"challenge":"ab"})"),
        std::string(R"({"challenge":7})"), std::string(R"(["challenge"])")}) {
    RawConnection raw(port);
    raw.send(socketHead("/socket", own) + ClientFrame(first).bytes());
    EXPECT_TRUE(raw.closedByServer()) << first;
    const auto read = raw.readUntil("never");
    EXPECT_NE(read.find("a page's first message is its challenge"), std::string::npos) << read;
    EXPECT_EQ(read.find("picture"), std::string::npos) << read;
  }
  EXPECT_TRUE(ran().empty());
}

TEST_F(ViewerServerTest, APageMessageInFragmentsRunsWholeAPingIsAnsweredAndACloseEndsIt) {
  ViewerClient page(own, port, server->pageKey());
  ASSERT_TRUE(page.open()) << page.head();
  // A ping between a message's fragments is answered; the message runs once it is whole.
  const std::string message = R"({"id":7,"gesture":{"kind":"click","x":1,"y":2}})";
  page.sendRaw(ClientFrame(message.substr(0, 5)).notFinal().bytes() +
               ClientFrame("are you there", 0x9).bytes() +
               ClientFrame(message.substr(5, 10), 0x0).notFinal().bytes() +
               ClientFrame(message.substr(15), 0x0).bytes());
  auto answer = json(page.nextHolding(R"("kind":"answer")", 10s));
  EXPECT_EQ(answer["id"], 7);
  EXPECT_EQ(answer["ok"], true);
  EXPECT_EQ(page.pongs(), std::vector<std::string>{"are you there"});
  EXPECT_EQ(ran(), std::vector<std::string>{"tap-at 1.0 2.0"});
  // A picture past 64 KiB arrives whole (the longest frame head).
  std::string png(200000, '\0');
  for (std::size_t i = 0; i < png.size(); ++i) png[i] = static_cast<char>(i * 7);
  feed->publishPicture(png, 1, 1, "dump");
  ASSERT_TRUE(page.nextHolding(R"("kind":"picture")", 10s));
  auto picture = page.next(10s);
  ASSERT_TRUE(picture);
  EXPECT_TRUE(picture->binary);
  EXPECT_EQ(picture->data, png);
  // The page's close is answered with the same code, and the socket ends.
  page.sendRaw(ClientFrame(std::string("\x03\xE8", 2), 0x8).bytes());
  EXPECT_TRUE(page.endedByServer(10s));
  EXPECT_EQ(page.closeCode(), 1000);
  EXPECT_TRUE(pagesLetGo());
}

// A request as the server sees it on the wire, and its whole answer (read until the server closes).
std::string wholeAnswer(int port, const std::string& request) {
  RawConnection connection(port);
  connection.send(request);
  return connection.readUntil(std::string(1, '\0') + "never sent");
}

TEST_F(ViewerServerTest, BytesThatAreNotUtf8AreAnsweredOnEveryPathAndTheServerGoesOn) {
  // What the program shows or quotes back may hold them too.
  feed->publishPicture("PNG", 1, 1, "a name \xFF\xFE");
  feed->appendConsole("a line \xC3\x28");
  const std::string bad = "\xFF\xC3\x28\xED\xA0\x80";
  struct Case {
    std::string method;
    std::string path;
    std::string status;
  };
  const std::vector<Case> cases = {
      {"GET", at("/"), "200"},         {"GET", at("/picture.png"), "200"},
      {"GET", at("/dump"), "200"},     {"GET", at("/console"), "200"},
      {"GET", at("/" + bad), "404"},   {"GET", "/" + bad, "403"},
      {"POST", at("/command"), "200"}, {"POST", at("/gesture"), "400"},
      {"POST", at("/" + bad), "404"},  {"GET", "/socket", "400"},
      {"GET", at("/socket"), "404"},
  };
  for (const auto& c : cases) {
    // A header, the body, and a body that is a command the program quotes back.
    for (const std::string& text : {bad, "quote " + bad}) {
      const auto body = c.method == "POST" ? text : "";
      const auto answer = wholeAnswer(
          port, c.method + " " + c.path + " HTTP/1.1\r\nHost: " + own + "\r\nX-Note: " + bad +
                    "\r\nUser-Agent: " + bad +
                    "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
      const auto what = c.method + " " + c.path + " with " + text;
      EXPECT_EQ(answer.rfind("HTTP/1.1 " + c.status + " ", 0), 0u) << what << ":\n" << answer;
      // A JSON answer is JSON (the strict reader refuses bytes that are not UTF-8).
      const auto start = answer.find("\r\n\r\n");
      if (answer.find("application/json") != std::string::npos && start != std::string::npos)
        EXPECT_NO_THROW((void)nlohmann::json::parse(answer.substr(start + 4))) << what;
    }
  }
  auto quoted = post("/command", "quote " + bad);
  ASSERT_TRUE(quoted);
  const auto said = nlohmann::json::parse(quoted->body)["answer"].get<std::string>();
  EXPECT_EQ(said.rfind("no command quote \xEF\xBF\xBD", 0), 0u) << said;
  EXPECT_NE(said.find("\xEF\xBF\xBD("), std::string::npos) << said;
  // The socket opens with such a header, and what it is sent is JSON.
  ViewerClient page(own, port, server->pageKey(), "X-Note: " + bad + "\r\n");
  ASSERT_TRUE(page.open()) << page.head();
  EXPECT_EQ(json(page.nextHolding(R"("kind":"picture")", 10s))["dump"],
            "a name \xEF\xBF\xBD\xEF\xBF\xBD");
  page.sendText(R"({"id":1,"command":"quote \u00e9"})");
  EXPECT_EQ(json(page.nextHolding(R"("kind":"answer")", 10s))["answer"], "no command quote é");
  // A binary message is read as text: bytes that are not UTF-8 end the socket, and nothing runs.
  ViewerClient binary(own, port, server->pageKey());
  ASSERT_TRUE(binary.open());
  binary.sendRaw(ClientFrame("{\"id\":1,\"command\":\"quote " + bad + "\"}", 0x2).bytes());
  EXPECT_TRUE(binary.endedByServer(10s));
  EXPECT_EQ(binary.closeCode(), 1002);
  EXPECT_EQ(post("/gesture", R"({"kind":"back"})")->status, 200);
}

TEST_F(ViewerServerTest, MessagesNestedDeeperThanAFewLevelsAreRefusedBeforeTheyAreRead) {
  const auto nested = [](int depth, bool closed) {
    return std::string(depth, '[') + (closed ? std::string(depth, ']') : "");
  };
  // The deepest that fit in a message, closed, and 10,000 levels that never close.
  const std::vector<std::string> messages = {
      R"({"id":1,"gesture":)" + nested(8100, true) + "}",
      R"({"id":)" + nested(8100, true) + R"(,"command":"back"})",
      R"({"id":1,"gesture":{"kind":"click","x":)" + nested(8000, true) + R"(,"y":1}})",
      R"({"id":1,"gesture":)" + nested(10000, false),
      R"({"id":1,"gesture":{"kind":"back","more":[[[{}]]]}})",
  };
  for (const auto& message : messages) {
    ASSERT_LE(message.size(), PageSession::kMaxMessage);
    ViewerClient page(own, port, server->pageKey());
    ASSERT_TRUE(page.open());
    page.sendText(message);
    EXPECT_TRUE(page.endedByServer(10s)) << message.substr(0, 40);
    EXPECT_EQ(page.closeCode(), 1002);
    EXPECT_EQ(page.closeReason(), "a message nests at most 4 levels deep");
  }
  for (const auto& body : {nested(8100, true), nested(10000, false),
                           R"({"kind":"click","x":)" + nested(8000, true) + R"(,"y":1})"}) {
    auto refused = post("/gesture", body);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    EXPECT_EQ(nlohmann::json::parse(refused->body)["answer"],
              "a message nests at most 4 levels deep");
  }
  EXPECT_TRUE(ran().empty());
  // As deep as the page's own messages go, and a little more, is read as ever.
  ViewerClient page(own, port, server->pageKey());
  ASSERT_TRUE(page.open());
  page.sendText(R"({"id":[[1]],"gesture":{"kind":"back","more":[[1]]}})");
  EXPECT_EQ(json(page.nextHolding(R"("kind":"answer")", 10s))["ok"], true);
  EXPECT_EQ(ran(), std::vector<std::string>{"back"});
}

TEST_F(ViewerServerTest, ARequestThatNamesTwoHostsOriginsOrFetchSitesIsRefused) {
  const std::string origin = "Origin: http://" + own + "\r\n";
  struct Case {
    std::string headers;
    std::string status;
  };
  const std::vector<Case> cases = {
      {"Host: " + own + "\r\nHost: evil.example\r\n", "403"},
      {"Host: evil.example\r\nHost: " + own + "\r\n", "403"},
      {"Host: " + own + "\r\nhost: " + own + "\r\n", "403"},
      {"Host: " + own + "\r\n" + origin + "Origin: http://evil.example\r\n", "403"},
      {"Host: " + own + "\r\n" + origin + "ORIGIN: http://" + own + "\r\n", "403"},
      {"Host: " + own + "\r\nSec-Fetch-Site: same-origin\r\nSec-Fetch-Site: cross-site\r\n", "403"},
      {"Host: " + own + "\r\nsec-fetch-site: none\r\nSec-Fetch-Site: same-origin\r\n", "403"},
      // A name with a space before its colon is no header HTTP allows, whatever it names.
      {"Host : evil.example\r\nHost: " + own + "\r\n", "400"},
      {"Host: " + own + "\r\nHost : evil.example\r\n", "400"},
      {"Host: " + own + "\r\nOrigin\t: http://evil.example\r\n", "400"},
      {"Host: " + own + "\r\n" + origin, "200"},
  };
  for (const auto& c : cases) {
    const auto answer = wholeAnswer(port, "POST " + at("/gesture") + " HTTP/1.1\r\n" + c.headers +
                                              "Content-Length: 15\r\n\r\n{\"kind\":\"back\"}");
    EXPECT_EQ(answer.rfind("HTTP/1.1 " + c.status + " ", 0), 0u) << c.headers << answer;
  }
  EXPECT_EQ(ran(), std::vector<std::string>{"back"});
}

TEST_F(ViewerServerTest, EveryRequestWithoutTheSecretIsRefusedBeforeAnythingRuns) {
  feed->publishPicture("PNG bytes", 1, 1, "names and messages");
  feed->appendConsole("the log");
  std::string wrong = server->secret();
  wrong.back() = wrong.back() == 'a' ? 'b' : 'a';
  struct Case {
    const char* method;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"GET", "/"},
      {"GET", "/picture.png"},
      {"GET", "/dump"},
      {"GET", "/console"},
      {"POST", "/command"},
      {"POST", "/gesture"},
      {"GET", "/" + wrong + "/dump"},
      {"POST", "/" + wrong + "/command"},
      {"GET", "/" + server->secret()},  // the secret, but not as the path's first part
      {"GET", "/" + server->secret() + "0/dump"},
      {"GET", "/" + server->secret().substr(0, 8) + "/dump"},
      {"GET", "/dump/" + server->secret() + "/"},
  };
  for (const auto& c : cases) {
    httplib::Client client("127.0.0.1", port);
    // Sent as the page itself would send it: the Host, Origin and fetch site all pass.
    httplib::Headers asThePage = {
        {"Host", own}, {"Origin", "http://" + own}, {"Sec-Fetch-Site", "same-origin"}};
    auto result =
        std::string(c.method) == "GET"
            ? client.Get(c.path.c_str(), asThePage)
            : client.Post(c.path.c_str(), asThePage, "screenshot /tmp/x.png", "text/plain");
    ASSERT_TRUE(result) << c.path;
    EXPECT_EQ(result->status, 403) << c.method << " " << c.path;
    EXPECT_EQ(result->body.find("PNG"), std::string::npos);
    EXPECT_EQ(result->body.find("names"), std::string::npos);
    EXPECT_EQ(result->body.find("the log"), std::string::npos);
  }
  // A page's socket opens without it (its path is /socket, the page's way back after a lost
  // connection), but not for another site's page, and it runs nothing before the page proved
  // itself (above). Behind the secret, that path is no page.
  ViewerClient unproven(own, port, "");
  ASSERT_TRUE(unproven.open()) << unproven.head();
  EXPECT_EQ(json(unproven.next(10s).value().data)["kind"], "proof");
  unproven.sendText(R"({"id":1,"command":"screenshot /tmp/x.png"})");
  EXPECT_TRUE(unproven.endedByServer(10s));
  ViewerClient elsewhere(own, port, server->pageKey(), "Origin: http://evil.example\r\n");
  EXPECT_EQ(elsewhere.head().rfind("HTTP/1.1 403 ", 0), 0u) << elsewhere.head();
  ViewerClient behind(own, port, server->pageKey(), "", at("/socket"));
  EXPECT_EQ(behind.head().rfind("HTTP/1.1 404 ", 0), 0u) << behind.head();
  EXPECT_TRUE(ran().empty());
  // The secret is 128 random bits, another each run; the address carries it.
  EXPECT_EQ(server->secret().size(), 32u);
  EXPECT_NE(server->address().find("/" + server->secret() + "/"), std::string::npos);
  ViewerServer other(feed, "", [](const std::string&, bool, const ViewerServer::Answer&) {});
  std::string error;
  ASSERT_TRUE(other.start(0, error)) << error;
  EXPECT_NE(other.secret(), server->secret());
  EXPECT_EQ(get("/dump")->status, 200);
}

TEST_F(ViewerServerTest, APortInUseIsRefusedAndTheFirstServerKeepsIt) {
  ViewerServer second(feed, "", [](const std::string&, bool, const ViewerServer::Answer&) {});
  std::string error;
  EXPECT_FALSE(second.start(port, error));
  EXPECT_NE(error.find("in use"), std::string::npos) << error;
  // Every request still reaches the first.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(post("/gesture", R"({"kind":"back"})")->status, 200);
  EXPECT_EQ(ran().size(), 10u);
}

TEST_F(ViewerServerTest, AClientThatTricklesItsRequestIsCutOffAndOthersAreServedMeanwhile) {
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 12; ++i) {
    slow.push_back(std::make_unique<RawConnection>(port));
    ASSERT_TRUE(slow.back()->connected());
    // Half a head; a body shorter than it says; nothing at all.
    if (i % 3 == 0) slow.back()->send("GET " + at("/dump") + " HTTP/1.1\r\nHo");
    if (i % 3 == 1)
      slow.back()->send("POST " + at("/gesture") + " HTTP/1.1\r\nHost: " + own +
                        "\r\nContent-Length: 20\r\n\r\n{\"ki");
  }
  // The held connections take nothing from the others.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(post("/gesture", R"({"kind":"back"})")->status, 200);
  // One byte at a time keeps a connection no longer than the deadline.
  const std::string head = "GET " + at("/dump") + " HTTP/1.1\r\nHost: " + own + "\r\n\r\n";
  RawConnection trickle(port);
  std::size_t sent = 0;
  for (int i = 0; i < 400 && sent < head.size() - 2; ++i, ++sent) {
    trickle.send(head.substr(sent, 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(trickle.closedByServer());
  for (auto& connection : slow) EXPECT_TRUE(connection->closedByServer());
  EXPECT_EQ(ran().size(), 5u);
}

TEST_F(ViewerServerTest, BodiesPastTheCapAreRefusedHoweverTheyAreSent) {
  const std::string chunk(64 * 1024, 'x');
  std::string chunked = "POST " + at("/gesture") + " HTTP/1.1\r\nHost: " + own +
                        "\r\nTransfer-Encoding: chunked\r\n\r\n";
  RawConnection big(port);
  big.send(chunked);
  char size[16];
  std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
  for (int i = 0; i < 32; ++i) big.send(size + chunk + "\r\n");
  big.send("0\r\n\r\n");
  EXPECT_EQ(big.readUntil("\r\n\r\n").rfind("HTTP/1.1 400 ", 0), 0u);
  // A chunked body within the cap is read as any other.
  RawConnection small(port);
  small.send(chunked + "f\r\n{\"kind\":\"back\"}\r\n0\r\n\r\n");
  EXPECT_EQ(small.readUntil("\r\n\r\n").rfind("HTTP/1.1 200 ", 0), 0u);
  EXPECT_EQ(ran(), (std::vector<std::string>{"back"}));
}

TEST_F(ViewerServerTest, PagesAreCappedTheOldestDisplacedAndAGoneOneLetGo) {
  std::vector<std::unique_ptr<ViewerClient>> pages;
  for (std::size_t i = 0; i <= OpenPages::kMaxPages; ++i) {
    pages.push_back(std::make_unique<ViewerClient>(own, port, server->pageKey()));
    ASSERT_TRUE(pages.back()->open()) << pages.back()->head();
  }
  // The oldest page is told it was displaced and its socket ends; the others stay.
  EXPECT_TRUE(pages.front()->nextHolding(R"("kind":"displaced")", 10s));
  EXPECT_TRUE(pages.front()->endedByServer(10s));
  EXPECT_EQ(post("/gesture", R"({"kind":"back"})")->status, 200);
  feed->publishPicture("one", 1, 1, "");
  EXPECT_TRUE(pages.back()->nextHolding(R"("kind":"picture")", 10s));
  EXPECT_TRUE(pages[1]->nextHolding(R"("kind":"picture")", 10s));
  // Pages that go away are let go without waiting for the next thing to say.
  for (auto& page : pages) page->drop();
  EXPECT_TRUE(pagesLetGo());
}

TEST_F(ViewerServerTest, SocketsThatNeverProveThemselvesDisplaceNoPageAndAreFewAtOnce) {
  ViewerClient page(own, port, server->pageKey());
  ASSERT_TRUE(page.proven());
  // Whoever learnt the address's name opens socket after socket and never proves anything: the
  // oldest are cut, and the page that proved itself stays.
  std::vector<std::unique_ptr<ViewerClient>> others;
  for (std::size_t i = 0; i <= OpenPages::kMaxUnproven + OpenPages::kMaxPages; ++i) {
    others.push_back(std::make_unique<ViewerClient>(own, port, ""));
    ASSERT_TRUE(others.back()->open()) << others.back()->head();
  }
  EXPECT_TRUE(others.front()->endedByServer(10s));
  feed->publishPicture("one", 1, 1, "");
  EXPECT_TRUE(page.nextHolding(R"("kind":"picture")", 10s));
  page.sendText(R"({"id":1,"gesture":{"kind":"back"}})");
  EXPECT_EQ(json(page.nextHolding(R"("kind":"answer")", 10s))["ok"], true);
  EXPECT_EQ(json(others.back()->next(10s).value().data)["kind"], "proof");
}

// Polls `done` for up to 10 s (as long as a loaded machine may take).
bool eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(10ms);
  return done();
}

TEST_F(ViewerServerTest, APageLostWithoutAGoodbyeLetsItsAddressGoAndOnlyItsProofBringsItBack) {
  feed->publishPicture("one", 1, 1, "");
  const auto oldHost = own;
  const auto oldSecret = server->secret();
  // Pages that say goodbye, or never proved themselves, leave the address as it is.
  {
    ViewerClient leaving(own, port, server->pageKey());
    ASSERT_TRUE(leaving.nextHolding(R"("kind":"picture")", 10s));
    leaving.sendRaw(ClientFrame(std::string("\x03\xE9", 2), 0x8).bytes());
    EXPECT_TRUE(leaving.endedByServer(10s));
    ViewerClient stranger(own, port, "");
    ASSERT_TRUE(stranger.open());
    stranger.drop();
  }
  ASSERT_TRUE(pagesLetGo());
  EXPECT_TRUE(madeAddresses().empty());
  EXPECT_EQ(get("/dump")->status, 200);

  // Two pages of the address lose their connections without a word (a forward that ended): the
  // address is let go once, and a new one, of another name, is made.
  ViewerClient first(own, port, server->pageKey()), second(own, port, server->pageKey());
  // Once the server took their proofs, which it answers with the screen.
  ASSERT_TRUE(first.nextHolding(R"("kind":"picture")", 10s));
  ASSERT_TRUE(second.nextHolding(R"("kind":"picture")", 10s));
  first.drop();
  second.drop();
  ASSERT_TRUE(pagesLetGo());
  ASSERT_EQ(madeAddresses().size(), 1u);
  EXPECT_EQ(madeAddresses().front(), server->address());
  EXPECT_NE(server->secret(), oldSecret);
  EXPECT_NE(server->host().substr(0, 32), oldHost.substr(0, 32));
  EXPECT_EQ(server->host().substr(server->host().rfind(':')), oldHost.substr(oldHost.rfind(':')));
  EXPECT_TRUE(std::regex_match(server->host(), std::regex("[0-9a-f]{32}\\.localhost:[0-9]+")));

  // Whoever learnt the old address (a reload sent to another program while the forward was
  // down) gets nothing of it, and is told why.
  httplib::Client client("127.0.0.1", port);
  auto page = client.Get(("/" + oldSecret + "/").c_str(), {{"Host", oldHost}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 403);
  EXPECT_NE(page->body.find("no longer opens the page"), std::string::npos) << page->body;
  auto command = client.Post(("/" + oldSecret + "/command").c_str(), {{"Host", oldHost}}, "dump",
                             "text/plain");
  ASSERT_TRUE(command);
  EXPECT_EQ(command->status, 403);
  EXPECT_EQ(client.Get(("/" + oldSecret + "/dump").c_str(), {{"Host", server->host()}})->status,
            403);
  EXPECT_TRUE(ran().empty());
  // The new address works as the old did; the old name opens no page at it.
  own = server->host();
  EXPECT_EQ(get("/")->status, 200);
  EXPECT_EQ(post("/gesture", R"({"kind":"back"})")->status, 200);
  EXPECT_EQ(client.Get(at("/").c_str(), {{"Host", oldHost}})->status, 403);

  // The lost page comes back at its own name and proves itself: it goes on. A page of the old
  // name lost again lets nothing more go.
  ViewerClient back(oldHost, port, server->pageKey(), "Origin: http://" + oldHost + "\r\n");
  ASSERT_TRUE(back.proven()) << back.head();
  EXPECT_TRUE(back.nextHolding(R"("kind":"picture")", 10s));
  back.sendText(R"({"id":1,"command":"again"})");
  EXPECT_EQ(json(back.nextHolding(R"("kind":"answer")", 10s))["ok"], true);
  back.drop();
  ASSERT_TRUE(pagesLetGo());
  EXPECT_EQ(madeAddresses().size(), 1u);

  // A page of the new address lost lets that one go too; pages that go at the end let nothing go.
  ViewerClient newer(own, port, server->pageKey());
  ASSERT_TRUE(newer.nextHolding(R"("kind":"picture")", 10s));
  newer.drop();
  ASSERT_TRUE(eventually([this] { return madeAddresses().size() == 2; }));
  own = server->host();
  ViewerClient last(own, port, server->pageKey());
  ASSERT_TRUE(last.proven());
  server->stop();
  EXPECT_TRUE(last.nextHolding(R"("kind":"ended")", 10s));
  EXPECT_EQ(madeAddresses().size(), 2u);
  EXPECT_EQ(ran(), (std::vector<std::string>{"back", "typed: again"}));
}

// A page that sends pings as fast as it can and never reads a pong: its socket takes little, so
// that the pongs wait in the server.
class PingingPage {
 public:
  PingingPage(int port, const std::string& path, const std::string& host) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int small = 4096;
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    timeval wait{10, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
    const std::string head = "GET " + path + " HTTP/1.1\r\nHost: " + host +
                             "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                             "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                             "Sec-WebSocket-Version: 13\r\n\r\n";
    ::send(fd_, head.data(), head.size(), MSG_NOSIGNAL);
  }
  ~PingingPage() { ::close(fd_); }
  // Pings until the server cuts the connection (true) or `most` bytes went (false).
  bool pingUntilCut(std::size_t most) {
    std::string pings;
    while (pings.size() < 64 * 1024) pings += ClientFrame(std::string(125, 'p'), 0x9).bytes();
    for (std::size_t sent = 0; sent < most; sent += pings.size())
      if (::send(fd_, pings.data(), pings.size(), MSG_NOSIGNAL) <= 0) return true;
    return false;
  }

 private:
  int fd_ = -1;
};

TEST_F(ViewerServerTest, PagesThatPingAndNeverReadAreCutAtTheirCap) {
  std::vector<std::unique_ptr<PingingPage>> pages;
  std::vector<std::thread> pinging;
  std::atomic<int> cut{0};
  for (int i = 0; i < 8; ++i) {
    pages.push_back(std::make_unique<PingingPage>(port, "/socket", own));
    pinging.emplace_back(
        [&cut, page = pages.back().get()] { cut += page->pingUntilCut(256u << 20); });
  }
  for (auto& thread : pinging) thread.join();
  EXPECT_EQ(cut, 8);
  // What waited for one page never passed its cap by more than the pongs of one read.
  EXPECT_LE(server->mostWaitingForAPage(), PageSession::kMaxWaiting + 16 * 1024);
  EXPECT_GT(server->mostWaitingForAPage(), PageSession::kMaxWaiting / 2);
  pages.clear();
  EXPECT_TRUE(pagesLetGo());
  // A page that reads is served as ever, its pings answered.
  ViewerClient page(own, port, server->pageKey());
  ASSERT_TRUE(page.open());
  page.sendPing("still there");
  page.sendText(R"({"id":1,"gesture":{"kind":"back"}})");
  EXPECT_EQ(json(page.nextHolding(R"("kind":"answer")", 10s))["ok"], true);
  EXPECT_EQ(page.pongs(), std::vector<std::string>{"still there"});
}

TEST_F(ViewerServerTest, APageThatSendsWithoutReadingItsAnswersIsLetGo) {
  ViewerClient page(own, port, server->pageKey());
  ASSERT_TRUE(page.open());
  // Commands held by the program: their answers never come, and the page does not wait for them.
  for (std::size_t i = 0; i <= PageSession::kMaxUnanswered; ++i)
    page.sendText(R"({"id":)" + std::to_string(i) + R"(,"command":"hold"})");
  EXPECT_TRUE(page.endedByServer(10s));
  EXPECT_EQ(page.closeCode(), 1008);
  EXPECT_EQ(page.closeReason(), "too many messages wait for their answers");
  // Those handed on run in their turns, one after another, the page gone or not.
  for (std::size_t i = 1; i <= PageSession::kMaxUnanswered; ++i) {
    ASSERT_TRUE(waitForRan(i));
    answerHeld();
  }
  EXPECT_EQ(ran().size(), PageSession::kMaxUnanswered);
}

TEST_F(ViewerServerTest, StopEndsWhateverTheClientsHold) {
  RawConnection slow(port);
  slow.send("GET " + at("/dump") + " HTTP/1.1\r\n");
  ViewerClient page(own, port, server->pageKey());
  ASSERT_TRUE(page.open());
  std::optional<httplib::Result> answered;
  std::thread command([&] { answered.emplace(post("/command", "hold 60")); });
  ASSERT_TRUE(waitForRan(1));
  server->stop();
  command.join();
  ASSERT_TRUE(answered && *answered);
  EXPECT_EQ(nlohmann::json::parse((*answered)->body)["answer"], "the program has ended");
  EXPECT_TRUE(page.nextHolding(R"("kind":"ended")", 10s));
  EXPECT_TRUE(slow.closedByServer());
  EXPECT_TRUE(page.endedByServer(10s));
}

// Posts that come while the server stops, behind a command that holds the turn: each is
// answered (those waiting that the program ended, those coming that it is ending) and none runs.
// One left waiting, suspended, when the server library ends would end the program.
TEST_F(ViewerServerTest, PostsThatComeWhileItStopsAreAnsweredAndNotRun) {
  std::thread first([&] { post("/command", "hold 60"); });
  ASSERT_TRUE(waitForRan(1));
  std::mutex answersMutex;
  std::vector<std::string> answers;
  std::atomic<int> posting{0};
  std::vector<std::thread> posters;
  for (int i = 0; i < 8; ++i) {
    posters.emplace_back([&, i] {
      // Each posts again as soon as it is answered, until the server takes no more.
      for (;;) {
        ++posting;
        auto result = post("/command", "quote " + std::to_string(i));
        if (!result) return;
        std::lock_guard lock(answersMutex);
        answers.push_back(std::to_string(result->status) + " " +
                          nlohmann::json::parse(result->body)["answer"].get<std::string>());
      }
    });
  }
  while (posting < 8) std::this_thread::yield();
  server->stop();
  for (auto& poster : posters) poster.join();
  answerHeld();
  first.join();
  for (const auto& answer : answers)
    EXPECT_TRUE(answer == "200 the program has ended" || answer == "503 the program is ending")
        << answer;
  EXPECT_EQ(ran(), std::vector<std::string>{"typed: hold 60"});
}

TEST_F(ViewerServerTest, CommandsRunOneAtATimeInTheOrderTheyCame) {
  std::thread first([&] { post("/command", "hold 1"); });
  ASSERT_TRUE(waitForRan(1));
  std::thread second([&] { post("/gesture", R"({"kind":"back"})"); });
  // The second waits for the first's answer, however long the first takes.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(ran(), (std::vector<std::string>{"typed: hold 1"}));
  answerHeld();
  ASSERT_TRUE(waitForRan(2));
  first.join();
  second.join();
  EXPECT_EQ(ran(), (std::vector<std::string>{"typed: hold 1", "back"}));
}

// Other programs on the machine: `count` connections that send nothing, each opened again as
// soon as the server cuts it, on a thread of their own until the end.
class IdleCrowd {
 public:
  IdleCrowd(int port, std::size_t count) : port_(port) {
    for (std::size_t i = 0; i < count; ++i) fds_.push_back(connectTo());
    thread_ = std::thread([this] {
      std::vector<pollfd> looks(fds_.size());
      while (!stopping_) {
        for (std::size_t i = 0; i < fds_.size(); ++i) looks[i] = {fds_[i], POLLIN | POLLRDHUP, 0};
        if (::poll(looks.data(), looks.size(), 20) <= 0) continue;
        for (std::size_t i = 0; i < fds_.size(); ++i) {
          if (!looks[i].revents) continue;
          ::close(fds_[i]);
          fds_[i] = connectTo();
          ++reconnects_;
        }
      }
    });
  }
  ~IdleCrowd() {
    stopping_ = true;
    thread_.join();
    for (int fd : fds_) ::close(fd);
  }
  bool allConnected() const {
    return std::all_of(fds_.begin(), fds_.end(), [](int fd) { return fd >= 0; });
  }
  int reconnects() const { return reconnects_; }

 private:
  int connectTo() const {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  }

  int port_;
  std::vector<int> fds_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> reconnects_{0};
  std::thread thread_;
};

// Both ends of every connection live in this process: it may open that many files.
void allowFiles(rlim_t count) {
  rlimit files{};
  ::getrlimit(RLIMIT_NOFILE, &files);
  if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < count) {
    files.rlim_cur = files.rlim_max == RLIM_INFINITY ? count : std::min(count, files.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
}

TEST_F(ViewerServerTest, EveryConnectionTheServerAllowsHeldByOthersKeepsNoPageOut) {
  const std::size_t room = server->connectionRoom();
  allowFiles(3 * server->connectionLimit() + 1024);
  ASSERT_GE(room, ViewerServer::kMaxConnections / 2);
  // More idle connections than the server's library would even accept; each one cut comes back
  // at once.
  IdleCrowd crowd(port, server->connectionLimit() + 50);
  ASSERT_TRUE(crowd.allConnected());
  // Wait for the two-second cut so that the crowd reconnects meanwhile too.
  const auto until = std::chrono::steady_clock::now() + ConnectionGuard::kLimit + 1s;
  int answered = 0, asked = 0;
  auto slowest = 0ms;
  while (std::chrono::steady_clock::now() < until || asked < 10) {
    ++asked;
    const auto sent = std::chrono::steady_clock::now();
    auto tap = post("/gesture", R"({"kind":"back"})");
    answered += tap && tap->status == 200;
    slowest = std::max(slowest, std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - sent));
  }
  EXPECT_EQ(answered, asked) << "the slowest answer took " << slowest.count() << " ms";
  std::printf("%d requests answered among the crowd, the slowest in %lld ms\n", answered,
              static_cast<long long>(slowest.count()));
  EXPECT_GT(crowd.reconnects(), 0);
  // A page opens, is sent the screen and drives it.
  ViewerClient page(own, port, server->pageKey());
  ASSERT_TRUE(page.open()) << page.head();
  feed->publishPicture("the screen", 1, 1, "");
  EXPECT_TRUE(page.nextHolding(R"("kind":"picture")", 10s));
  page.sendText(R"({"id":1,"gesture":{"kind":"click","x":1,"y":2}})");
  EXPECT_EQ(json(page.nextHolding(R"("kind":"answer")", 10s))["ok"], true);
  EXPECT_EQ(ran().back(), "tap-at 1.0 2.0");
}

// A TCP socket on [::1] (IPv6 only), with SO_REUSEADDR as web servers set it or without.
int ipv6Socket(bool reuse) {
  int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
  int yes = 1;
  ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
  if (reuse) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  return fd;
}

// Binds `fd` to [::1]:`port` (0: a free port); the port, or 0 (errno says why).
int bindIpv6(int fd, int port) {
  sockaddr_in6 v6{};
  v6.sin6_family = AF_INET6;
  v6.sin6_addr = in6addr_loopback;
  v6.sin6_port = htons(static_cast<uint16_t>(port));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&v6), sizeof v6) != 0) return 0;
  socklen_t length = sizeof v6;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&v6), &length);
  return ntohs(v6.sin6_port);
}

// Whether another program can take [::1]:`port` (bind and listen), with SO_REUSEADDR or not.
bool anotherCanListenOnIpv6(int port) {
  for (bool reuse : {false, true}) {
    int late = ipv6Socket(reuse);
    const bool listens = bindIpv6(late, port) != 0 && ::listen(late, 4) == 0;
    ::close(late);
    if (listens) return true;
  }
  return false;
}

// A port free on both [::1] and 127.0.0.1; 0 when the machine has no IPv6 loopback.
int portFreeOnBothLoopbacks() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    int v6 = ipv6Socket(false);
    const int port = bindIpv6(v6, 0);
    ::close(v6);
    if (port == 0) return 0;
    int v4 = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool free = ::bind(v4, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(v4);
    if (free) return port;
  }
  return 0;
}

// Another program listening on [::1] at a port would answer `localhost` there: the server does
// not start, whether that program's socket lets its address be reused or not.
TEST(ViewerServerPortTest, ThePortIsHeldOnTheIpv6LoopbackTooOrTheServerDoesNotStart) {
  auto quiet = [](const std::string&, bool, const ViewerServer::Answer&) {};
  for (bool reuse : {false, true}) {
    int other = ipv6Socket(reuse);
    const int taken = bindIpv6(other, 0);
    if (taken == 0) {
      ::close(other);
      GTEST_SKIP() << "no IPv6 loopback here";
    }
    ASSERT_EQ(::listen(other, 4), 0);
    ViewerServer server(std::make_shared<ViewerFeed>(), "", quiet);
    std::string error;
    EXPECT_FALSE(server.start(taken, error)) << "SO_REUSEADDR: " << reuse;
    EXPECT_NE(error.find("[::1]:" + std::to_string(taken) + " is in use"), std::string::npos)
        << error;
    ::close(other);
  }
  // A server that started holds its port on [::1]: no one else can listen there.
  ViewerServer server(std::make_shared<ViewerFeed>(), "", quiet);
  std::string error;
  ASSERT_TRUE(server.start(0, error)) << error;
  EXPECT_FALSE(anotherCanListenOnIpv6(server.port()));
}

// A web server that served a browser on [::1] at a port and has gone leaves its closed
// connections in TIME_WAIT for a minute: nothing holds the port, and the server starts there at
// once, still keeping every other program from listening on [::1] beside it.
TEST(ViewerServerPortTest, ConnectionsThatLingerOnTheIpv6LoopbackDoNotKeepTheServerOut) {
  const int port = portFreeOnBothLoopbacks();
  if (port == 0) GTEST_SKIP() << "no IPv6 loopback here";
  {
    int listener = ipv6Socket(true);
    ASSERT_EQ(bindIpv6(listener, port), port);
    ASSERT_EQ(::listen(listener, 4), 0);
    int browser = ipv6Socket(false);
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_addr = in6addr_loopback;
    v6.sin6_port = htons(static_cast<uint16_t>(port));
    ASSERT_EQ(::connect(browser, reinterpret_cast<sockaddr*>(&v6), sizeof v6), 0);
    int served = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(served, 0);
    // The server closes first (as one that answers and closes does): its side lingers.
    ::close(served);
    char byte;
    EXPECT_EQ(::recv(browser, &byte, 1, 0), 0);
    ::close(browser);
    ::close(listener);
  }
  int plain = ipv6Socket(false);
  EXPECT_EQ(bindIpv6(plain, port), 0) << "the closed connection lingers on the port";
  ::close(plain);

  ViewerServer server(std::make_shared<ViewerFeed>(), "",
                      [](const std::string&, bool, const ViewerServer::Answer&) {});
  std::string error;
  ASSERT_TRUE(server.start(port, error)) << error;
  EXPECT_EQ(server.port(), port);
  EXPECT_FALSE(anotherCanListenOnIpv6(port));
}

TEST(WebSocketHandshakeTest, TheKeyIsAnsweredAsTheProtocolSays) {
  // The protocol's own example.
  EXPECT_EQ(WebSocketHandshake::acceptFor("dGhlIHNhbXBsZSBub25jZQ=="),
            "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

TEST(CommandTurnsTest, EachStartsOnlyOnceTheOneBeforeItFinished) {
  auto turns = std::make_shared<CommandTurns>();
  std::vector<int> started;
  std::vector<std::function<void()>> finishes;
  for (int i = 0; i < 3; ++i) {
    turns->enqueue([&, i](std::function<void()> finished) {
      started.push_back(i);
      finishes.push_back(std::move(finished));
    });
  }
  EXPECT_EQ(started, (std::vector<int>{0}));
  finishes[0]();
  EXPECT_EQ(started, (std::vector<int>{0, 1}));
  finishes[1]();
  finishes[2]();
  EXPECT_EQ(started, (std::vector<int>{0, 1, 2}));
  // With nothing running, the next starts at once.
  turns->enqueue([&](std::function<void()> finished) {
    started.push_back(3);
    finished();
  });
  EXPECT_EQ(started, (std::vector<int>{0, 1, 2, 3}));
}
