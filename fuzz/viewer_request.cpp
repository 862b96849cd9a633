// What clients send the browser viewer, read as its server reads it, and what it answers:
// - a first byte of 1: a posted command's body, answered as the program answers a line it does
//   not know (quoting the line back), written as the server writes answers;
// - 2 or 3: what a page sends on its socket after the handshake, served by a page's session
//   over a socket pair: its challenge, its proof once the server's proof checked, then the rest
//   cut at each newline into messages, sent as text (2) or binary (3) frames, then a last
//   command. The first message back must be the server's proof, and every text message back
//   JSON;
// - anything else: a posted gesture's body, which becomes at most one command line of the
//   driver's pointed commands, typing or keys.
// Every command line read from a post is then run by the screen driver, as the program runs it,
// on a screen with a list far taller than it, a slider and a field: numbers past what a finger
// reaches must be refused, never cast.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "FuzzHome.h"
#include "app/viewer/OpenPages.h"
#include "app/viewer/PageSession.h"
#include "app/viewer/ViewerFeed.h"
#include "app/viewer/ViewerGesture.h"
#include "app/viewer/ViewerJson.h"
#include "app/viewer/ViewerServer.h"
#include "app/viewer/WebSocketConnection.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Text.h"
#include "platform/driver/DriverCommands.h"
#include "platform/driver/ScreenDriver.h"
#include "platform/ui/Display.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

// What the commands act on: a list taller than any drag, with a slider and a field in it.
class CommandScreen : public platform::ViewController {
 public:
  void viewDidLoad() override {
    list->setFrame(view()->bounds());
    list->setContentSize({2000, 20000});
    view()->addSubview(list);
    slider->setFrame({10, 100, 231, 30});
    list->addSubview(slider);
    field->setFrame({10, 200, 200, 30});
    list->addSubview(field);
  }
  std::shared_ptr<platform::ScrollView> list = std::make_shared<platform::ScrollView>();
  std::shared_ptr<platform::Slider> slider = std::make_shared<platform::Slider>();
  std::shared_ptr<platform::TextField> field = std::make_shared<platform::TextField>();
};

platform::ScreenDriver& screenDriver() {
  static platform::ScreenDriver* driver = [] {
    fuzz::home();
    platform::MainQueue::shared().resetForTesting();
    auto* made = new platform::ScreenDriver();
    static auto window = std::make_shared<platform::Window>(platform::Display::main().bounds());
    window->setRootViewController(std::make_shared<CommandScreen>());
    window->makeKeyAndVisible();
    made->layout();
    return made;
  }();
  return *driver;
}

// Runs a command line as the program does, when it is one of the driver's (files aside: a
// screenshot or a picked picture is no screen's business here).
void run(const std::string& line) {
  const auto space = line.find(' ');
  const auto name = line.substr(0, space);
  if (name == "screenshot" || name == "pick") return;
  const auto argument =
      space == std::string::npos ? std::string() : platform::Text::trim(line.substr(space + 1));
  std::string error;
  auto done = platform::DriverCommands::run(screenDriver(), name, argument, error);
  if (done && !*done && error.empty()) __builtin_trap();
  screenDriver().settle();
}

// The answer the server writes must be JSON whatever bytes it quotes.
void checkAnswer(bool ok, const std::string& text) {
  auto answer = nlohmann::json::parse(ViewerJson::answer(ok, text));
  if (answer["ok"] != ok || !answer["answer"].is_string()) __builtin_trap();
}

void gesture(const std::string& body) {
  bool typed = true;
  std::string error;
  auto line = ViewerServer::lineFor("gesture", body, typed, error);
  if (typed) __builtin_trap();
  if (!line) {
    if (error.empty()) __builtin_trap();
    checkAnswer(false, error);
    return;
  }
  if (line->find_first_of(std::string("\n\r\0", 3)) != std::string::npos) __builtin_trap();
  if (line->size() > ViewerGesture::kMaxText + 16) __builtin_trap();
  static const char* kCommands[] = {"tap-at ",     "press-at ",   "drag-at ",  "scroll-at ",
                                    "type ",       "return",      "backspace", "back",
                                    "touch-down ", "touch-move ", "touch-up "};
  for (const char* command : kCommands) {
    if (line->rfind(command, 0) != 0) continue;
    run(*line);
    return;
  }
  __builtin_trap();
}

void command(const std::string& body) {
  bool typed = false;
  std::string error;
  auto line = ViewerServer::lineFor("command", body, typed, error);
  if (!typed) __builtin_trap();
  if (!line) {
    checkAnswer(false, error);
    return;
  }
  if (line->empty() || line->size() > ViewerServer::kMaxCommand) __builtin_trap();
  checkAnswer(false, "no command " + *line);
  run(*line);
}

void socketMessages(const std::string& input, WebSocketConnection::Opcode opcode) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
  std::vector<std::string> messages;
  for (std::size_t start = 0; start <= input.size();) {
    auto end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    messages.push_back(input.substr(start, end - start));
    start = end + 1;
  }
  // What the program shows may hold any bytes too.
  auto feed = std::make_shared<ViewerFeed>();
  feed->publishPicture("PNG", 1, 1, messages.front());
  feed->appendConsole(messages.back());
  auto place = std::make_shared<OpenPages::Place>();
  place->socket = ends[0];
  std::thread server([&] {
    PageSession session(ends[0], feed, place, "the page key",
                        [](const nlohmann::json& message, PageSession::Answer answer) {
                          bool typed = false;
                          std::string error;
                          auto line = ViewerServer::lineOf(message, typed, error);
                          answer(false, line ? "no command " + *line : error);
                        });
    session.serve("");
    // As the server does once a page's session ends.
    ::shutdown(ends[0], SHUT_RDWR);
  });

  struct Message {
    WebSocketConnection::Opcode opcode;
    std::string data;
  };
  std::vector<Message> received;
  WebSocketConnection page(
      ends[1], WebSocketConnection::End::kClient, 1 << 20, "",
      [&received](WebSocketConnection::Opcode kind, std::string data) {
        if (kind == WebSocketConnection::kText || kind == WebSocketConnection::kBinary)
          received.push_back({kind, std::move(data)});
      });
  const std::string challenge(64, 'c');
  page.queue(WebSocketConnection::kText, R"({"challenge":")" + challenge + R"("})");
  page.send();
  bool proven = false;
  bool last = false;
  while (!last && page.wantsRead()) {
    pollfd look{ends[1], POLLIN, 0};
    if (::poll(&look, 1, 5000) <= 0 || !page.receive()) break;
    for (const auto& message : received) {
      if (message.opcode != WebSocketConnection::kText) continue;
      auto json = nlohmann::json::parse(message.data);
      if (!json.is_object() || !json["kind"].is_string()) __builtin_trap();
      last = last || (json["kind"] == "answer" && json["id"] == "last");
    }
    // The server proves itself first; then the page proves itself and sends the rest.
    if (!proven && !received.empty()) {
      auto proof = nlohmann::json::parse(received.front().data);
      const std::string theirs = proof["challenge"];
      if (proof["proof"] != PageSession::serverProof("the page key", challenge, theirs))
        __builtin_trap();
      page.queue(
          WebSocketConnection::kText,
          R"({"proof":")" + PageSession::pageProof("the page key", challenge, theirs) + R"("})");
      for (const auto& message : messages) page.queue(opcode, message);
      page.queue(WebSocketConnection::kText, R"({"id":"last","command":"last"})");
      proven = true;
    }
    page.send();
  }
  page.close(1000);
  page.send();
  ::shutdown(ends[1], SHUT_RDWR);
  server.join();
  ::close(ends[0]);
  ::close(ends[1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (input.empty()) return 0;
  switch (input[0]) {
    case 1:
      command(input.substr(1));
      break;
    case 2:
      socketMessages(input.substr(1), WebSocketConnection::kText);
      break;
    case 3:
      socketMessages(input.substr(1), WebSocketConnection::kBinary);
      break;
    default:
      gesture(input);
  }
  return 0;
}
