#include "app/viewer/BrowserViewer.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "app/viewer/ScreenWatcher.h"
#include "app/viewer/ViewerFeed.h"
#include "app/viewer/ViewerServer.h"
#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"

BrowserViewer::BrowserViewer(Execute execute)
    : execute_(std::move(execute)), feed_(std::make_shared<ViewerFeed>()) {}

BrowserViewer::~BrowserViewer() { stop(); }

bool BrowserViewer::start(int port, std::string& error) {
  const auto file = platform::Folders::resource("viewer/index.html");
  std::ifstream in(file, std::ios::binary);
  std::stringstream page;
  page << in.rdbuf();
  if (!in || page.str().empty()) {
    error = "the viewer's page " + file.string() + " cannot be read";
    return false;
  }
  // Commands from the page wait their turn on the main queue, as typed ones do.
  auto feed = feed_;
  auto execute = execute_;
  auto runner = [feed, execute](const std::string& line, bool typed, ViewerServer::Answer answer) {
    platform::MainQueue::shared().async([feed, execute, line, typed, answer] {
      std::string message;
      bool ok = execute(line, typed, message);
      // The console shows the commands a person typed and what failed; typed text (a password
      // among it) is never shown.
      const bool typing = line.rfind("type ", 0) == 0;
      if (typed) feed->appendConsole("> " + (typing ? std::string("type …") : line));
      if (!ok) feed->appendConsole("syw: " + (typing || typed ? "" : line + ": ") + message);
      answer(ok, ok ? "done" : message);
    });
  };
  // A page lost without a goodbye may have let its address out: the new one is printed where the
  // first was, for the person who started the program alone.
  auto newAddress = [](const std::string& address) {
    std::cout << "syw: a page lost its connection to this program without a goodbye (a forward "
                 "that ended?): its address opens nothing now, and that page goes on once it "
                 "reaches the program again. End this program with Ctrl-C if you will not come "
                 "back to it.\n"
              << "syw: the screen is now at " << address << "\n"
              << std::flush;
  };
  server_ = std::make_unique<ViewerServer>(feed_, page.str(), runner, newAddress);
  if (!server_->start(port, error)) {
    server_.reset();
    return false;
  }
  platform::Log::setSink([feed](platform::LogLevel level, const std::string& line) {
    auto shown = platform::Log::lineFor(level, line);
    std::cerr << shown << '\n';
    feed->appendConsole(shown);
  });
  return true;
}

void BrowserViewer::watch() {
  if (!server_ || watcher_) return;
  watcher_ = std::make_unique<ScreenWatcher>(feed_, kScale);
  watcher_->start();
  watcher_->look();
}

std::string BrowserViewer::address() const { return server_ ? server_->address() : ""; }

std::string BrowserViewer::forward() const { return server_ ? server_->forward() : ""; }

void BrowserViewer::say(const std::string& line) { feed_->appendConsole(line); }

void BrowserViewer::stop() {
  if (watcher_) watcher_->stop();
  if (server_) {
    platform::Log::setSink(nullptr);
    server_->stop();
  }
  watcher_.reset();
  server_.reset();
}
