#include "app/viewer/ViewerServer.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>

#include "app/viewer/ViewerFeed.h"
#include "app/viewer/ViewerGesture.h"
#include "platform/base/Text.h"

namespace {

// A command's answer, handed from the main queue to the server thread that waits for it.
struct PendingAnswer {
  std::mutex mutex;
  std::condition_variable arrived;
  bool done = false;
  bool ok = false;
  std::string answer;
};

// How long a page's command may run (a `wait 60` is the longest a person asks for).
constexpr auto kCommandLimit = std::chrono::seconds(90);
// An event stream says something this often, so a page sees a lost program.
constexpr auto kKeepAlive = std::chrono::seconds(15);

std::string eventFor(const ViewerFeed::Versions& versions) {
  if (versions.ended) return "event: ended\ndata: {}\n\n";
  nlohmann::json data = {{"picture", versions.picture}, {"console", versions.console}};
  return "event: state\ndata: " + data.dump() + "\n\n";
}

void answerJson(httplib::Response& res, int status, bool ok, const std::string& answer) {
  res.status = status;
  res.set_content(nlohmann::json{{"ok", ok}, {"answer", answer}}.dump(), "application/json");
}

}  // namespace

ViewerServer::ViewerServer(std::shared_ptr<ViewerFeed> feed, std::string page, Runner runner)
    : feed_(std::move(feed)), page_(std::move(page)), runner_(std::move(runner)) {}

ViewerServer::~ViewerServer() { stop(); }

bool ViewerServer::start(int port, std::string& error) {
  if (port < 0 || port > 65535) {
    error = "the port must be from 0 to 65535";
    return false;
  }
  server_ = std::make_unique<httplib::Server>();
  server_->set_payload_max_length(kMaxBody);
  // A page sends its small bodies at once; a request that lingers (or claims a body past the cap,
  // which is read and dropped) is answered after this.
  server_->set_read_timeout(2, 0);
  // One request a connection: a kept-alive connection would hold a server thread, and so the
  // program's end, until the browser lets it go. On loopback a new connection costs nothing.
  server_->set_keep_alive_max_count(1);
  route();
  if (port == 0) {
    port_ = server_->bind_to_any_port("127.0.0.1");
  } else {
    port_ = server_->bind_to_port("127.0.0.1", port) ? port : -1;
  }
  if (port_ <= 0) {
    error = "127.0.0.1:" + std::to_string(port) + " cannot be listened on (is it in use?)";
    server_.reset();
    port_ = 0;
    return false;
  }
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // httplib ignores stop() until its loop runs.
  while (!server_->is_running()) std::this_thread::yield();
  return true;
}

void ViewerServer::stop() {
  feed_->end();
  if (!thread_.joinable()) return;
  server_->stop();
  thread_.join();
}

bool ViewerServer::allowed(const std::string& host, const std::string& origin,
                           const std::string& fetchSite) const {
  const std::string port = ":" + std::to_string(port_);
  const bool ownHost = host == "127.0.0.1" + port || host == "localhost" + port;
  const bool ownOrigin =
      origin.empty() || origin == "http://127.0.0.1" + port || origin == "http://localhost" + port;
  return ownHost && ownOrigin && fetchSite != "cross-site" && fetchSite != "same-site";
}

std::pair<bool, std::string> ViewerServer::run(const std::string& line, bool typed) {
  auto pending = std::make_shared<PendingAnswer>();
  runner_(line, typed, [pending](bool ok, const std::string& answer) {
    {
      std::lock_guard lock(pending->mutex);
      pending->done = true;
      pending->ok = ok;
      pending->answer = answer;
    }
    pending->arrived.notify_all();
  });
  const auto giveUp = std::chrono::steady_clock::now() + kCommandLimit;
  std::unique_lock lock(pending->mutex);
  while (!pending->done) {
    if (feed_->versions().ended) return {false, "the program has ended"};
    if (std::chrono::steady_clock::now() >= giveUp) return {false, "the command is still running"};
    pending->arrived.wait_for(lock, std::chrono::milliseconds(100));
  }
  return {pending->ok, pending->answer};
}

void ViewerServer::route() {
  auto& s = *server_;
  s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (allowed(req.get_header_value("Host"), req.get_header_value("Origin"),
                req.get_header_value("Sec-Fetch-Site")))
      return httplib::Server::HandlerResponse::Unhandled;
    res.status = 403;
    res.set_content("only pages of this address may use it\n", "text/plain");
    return httplib::Server::HandlerResponse::Handled;
  });
  // A body past the cap, a request httplib cannot read: one answer, and the program goes on.
  s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.status == 413 || res.status == 414 || res.status == 431) res.status = 400;
    if (res.body.empty()) res.set_content("bad request\n", "text/plain");
  });

  s.Get("/", [this](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    // No other site may frame the page and click through it.
    res.set_header("Content-Security-Policy",
                   "default-src 'self'; img-src 'self' blob: data:; style-src 'self' "
                   "'unsafe-inline'; script-src 'self' 'unsafe-inline'; frame-ancestors 'none'");
    res.set_content(page_, "text/html; charset=utf-8");
  });
  s.Get("/picture.png", [this](const httplib::Request&, httplib::Response& res) {
    auto picture = feed_->picture();
    res.set_header("Cache-Control", "no-store");
    if (!picture.png) {
      res.status = 404;
      res.set_content("no picture yet\n", "text/plain");
      return;
    }
    res.set_header("X-Picture-Version", std::to_string(picture.version));
    res.set_content(*picture.png, "image/png");
  });
  s.Get("/dump", [this](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_content(feed_->picture().dump, "text/plain; charset=utf-8");
  });
  s.Get("/console", [this](const httplib::Request&, httplib::Response& res) {
    std::string text;
    for (const auto& line : feed_->console()) text += line + "\n";
    res.set_header("Cache-Control", "no-store");
    res.set_content(text, "text/plain; charset=utf-8");
  });
  s.Get("/events", [this](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    auto seen = std::make_shared<std::optional<ViewerFeed::Versions>>();
    res.set_chunked_content_provider(
        "text/event-stream", [this, seen](std::size_t, httplib::DataSink& sink) {
          // The first message says where things stand; later ones only what changed.
          auto now = *seen ? feed_->waitForChange(**seen, kKeepAlive) : feed_->versions();
          std::string message = (*seen && **seen == now) ? ": still here\n\n" : eventFor(now);
          *seen = now;
          if (!sink.write(message.data(), message.size())) return false;
          if (now.ended) sink.done();
          return true;
        });
  });

  auto command = [this](const std::string& line, bool typed, httplib::Response& res) {
    auto [ok, answer] = run(line, typed);
    answerJson(res, 200, ok, answer);
  };
  s.Post("/command", [command](const httplib::Request& req, httplib::Response& res) {
    auto line = platform::Text::trim(req.body);
    if (line.empty() || line.size() > kMaxCommand || line.find('\n') != std::string::npos) {
      answerJson(res, 400, false, "a command is one line of at most 4096 bytes");
      return;
    }
    command(line, true, res);
  });
  s.Post("/gesture", [command](const httplib::Request& req, httplib::Response& res) {
    auto gesture = nlohmann::json::parse(req.body, nullptr, false);
    std::string error;
    auto line = gesture.is_discarded() ? std::nullopt : ViewerGesture::commandFor(gesture, error);
    if (!line) {
      answerJson(res, 400, false, gesture.is_discarded() ? "a gesture is JSON" : error);
      return;
    }
    command(*line, false, res);
  });
}
