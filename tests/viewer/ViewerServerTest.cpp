#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/viewer/ViewerFeed.h"
#include "app/viewer/ViewerServer.h"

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

// One page's event stream, read on a thread of its own.
class EventStream {
 public:
  EventStream(int port) {
    thread_ = std::thread([this, port] {
      httplib::Client client("127.0.0.1", port);
      client.set_read_timeout(30, 0);
      client.Get("/events", [this](const char* data, size_t size) {
        std::lock_guard lock(mutex_);
        text_.append(data, size);
        return true;
      });
    });
  }
  ~EventStream() { thread_.join(); }
  // Waits (up to 10 s) until the stream holds `what`.
  bool waitFor(const std::string& what) {
    for (int i = 0; i < 1000; ++i) {
      {
        std::lock_guard lock(mutex_);
        if (text_.find(what) != std::string::npos) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  std::string text() {
    std::lock_guard lock(mutex_);
    return text_;
  }

 private:
  std::mutex mutex_;
  std::string text_;
  std::thread thread_;
};

class ViewerServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<ViewerServer>(
        feed, "<html>the page</html>",
        [this](const std::string& line, bool typed, const ViewerServer::Answer& answer) {
          {
            std::lock_guard lock(mutex);
            lines.push_back((typed ? "typed: " : "") + line);
          }
          answer(line != "fail", line == "fail" ? "it failed" : "done");
        });
    std::string error;
    ASSERT_TRUE(server->start(0, error)) << error;
    port = server->port();
    own = "127.0.0.1:" + std::to_string(port);
  }

  httplib::Result post(const std::string& path, const std::string& body,
                       const httplib::Headers& headers = {}) {
    httplib::Client client("127.0.0.1", port);
    return client.Post(path.c_str(), headers, body, "application/json");
  }
  std::vector<std::string> ran() {
    std::lock_guard lock(mutex);
    return lines;
  }

  std::shared_ptr<ViewerFeed> feed = std::make_shared<ViewerFeed>();
  std::unique_ptr<ViewerServer> server;
  int port = 0;
  std::string own;
  std::mutex mutex;
  std::vector<std::string> lines;
};

}  // namespace

TEST_F(ViewerServerTest, ServesThePageAndRunsGesturesAndCommands) {
  httplib::Client client("127.0.0.1", port);
  auto page = client.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->body, "<html>the page</html>");
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("frame-ancestors 'none'"),
            std::string::npos);
  EXPECT_EQ(client.Get("/picture.png")->status, 404);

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
  auto picture = client.Get("/picture.png");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->body, "PNG bytes");
  EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
  EXPECT_EQ(client.Get("/dump")->body, "Window …");
}

TEST_F(ViewerServerTest, RefusesOtherHostsOriginsAndCrossSiteRequests) {
  struct Case {
    httplib::Headers headers;
    int status;
  };
  const std::vector<Case> cases = {
      {{{"Host", "evil.example:" + std::to_string(port)}}, 403},  // DNS rebinding
      {{{"Host", "127.0.0.1"}}, 403},                             // another port
      {{{"Host", "127.0.0.1:1"}}, 403},
      {{{"Origin", "http://evil.example"}}, 403},
      {{{"Origin", "http://127.0.0.1:1"}}, 403},
      {{{"Origin", "null"}}, 403},
      {{{"Sec-Fetch-Site", "cross-site"}}, 403},
      {{{"Origin", "http://" + own}}, 200},
      {{{"Host", "localhost:" + std::to_string(port)},
        {"Origin", "http://localhost:" + std::to_string(port)}},
       200},
      {{{"Sec-Fetch-Site", "same-origin"}}, 200},
  };
  for (const auto& c : cases) {
    auto result = post("/gesture", R"({"kind":"back"})", c.headers);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status)
        << c.headers.begin()->first << ": " << c.headers.begin()->second;
  }
  // Only the allowed ones ran.
  EXPECT_EQ(ran().size(), 3u);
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
  for (const std::string& raw :
       {std::string("GARBAGE\r\n\r\n"),
        "POST /gesture HTTP/1.1\r\nHost: " + own + "\r\nContent-Length: 100000\r\n\r\n{}",
        "POST /gesture HTTP/1.1\r\nHost: " + own +
            "\r\nContent-Length: 99999999999999999999\r\n\r\n{}"}) {
    EXPECT_EQ(sendRaw(port, raw).rfind("HTTP/1.1 400 ", 0), 0u) << raw;
  }
  EXPECT_TRUE(ran().empty());
  // Still serving.
  EXPECT_EQ(post("/gesture", R"({"kind":"back"})")->status, 200);
}

TEST_F(ViewerServerTest, EveryOpenPageIsToldOfEachNewPictureAndOfTheEnd) {
  EventStream first(port), second(port);
  ASSERT_TRUE(first.waitFor(R"("picture":0)"));
  ASSERT_TRUE(second.waitFor(R"("picture":0)"));
  feed->publishPicture("one", 1, 1, "");
  EXPECT_TRUE(first.waitFor(R"("picture":1)"));
  EXPECT_TRUE(second.waitFor(R"("picture":1)"));
  feed->appendConsole("[syw warning] something");
  EXPECT_TRUE(first.waitFor(R"("console":1)"));
  server->stop();
  EXPECT_TRUE(first.waitFor("event: ended"));
  EXPECT_TRUE(second.waitFor("event: ended"));
  // Each change was told once.
  auto text = first.text();
  EXPECT_EQ(text.find(R"("picture":1,"console":0)"), text.rfind(R"("picture":1,"console":0)"));
}
