// The browser viewer of `syw --view` (the program beside this benchmark in the build folder),
// against the sample service with `sample` signed in: from a click arriving at the viewer's server
// to the last byte of the new picture sent, as a page gets it (on its socket, the message naming
// the new picture, then the picture itself). The click switches between two tabs whose screens have
// loaded their data. Counters: the median and the 95th percentile in milliseconds and the picture's
// size on the wire. Goals: a median within 50 ms, the 95th percentile within 120 ms, a picture
// within 200 KB. Also the end under every flood of other clients at once: within 2 s of SIGTERM
// (run pinned to two cores, `taskset -c 0,1`, as a two-core machine has them).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SampleWorld.h"
#include "app/viewer/ViewerClient.h"

namespace {

using namespace samplebench;

// `syw --view 0` running on a home, with the address it printed.
class ViewingProgram {
 public:
  ViewingProgram(const fs::path& home, const fs::path& config) {
    int out[2];
    if (pipe(out) != 0) return;
    const std::string program = programPath().string(), homeText = home.string();
    const std::string configEntry = "SYW_CONFIG=" + config.string();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      int quiet = open("/dev/null", O_RDWR);
      dup2(quiet, STDIN_FILENO);
      dup2(quiet, STDERR_FILENO);
      putenv(const_cast<char*>(configEntry.c_str()));
      execl(program.c_str(), program.c_str(), "--home", homeText.c_str(), "--view", "0",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    FILE* printed = fdopen(out[0], "r");
    char line[4096];
    static const std::regex address(
        R"(the screen is at http://([0-9a-f]+\.localhost:(\d+))(/[0-9a-f]+/))");
    while (printed && fgets(line, sizeof line, printed)) {
      std::cmatch match;
      if (std::regex_search(line, match, address)) {
        host_ = match[1];
        port_ = std::stoi(match[2]);
        base_ = match[3];
        break;
      }
    }
    // The page holds the run's key, with which its socket proves itself.
    if (port_) pageKey_ = ViewerClient::pageKeyAt("http://" + host_ + base_);
    // The rest of what it prints is drained so that it never blocks on a full pipe.
    drain_ = std::thread([printed] {
      char rest[4096];
      while (printed && fgets(rest, sizeof rest, printed)) {
      }
      if (printed) fclose(printed);
    });
  }
  ~ViewingProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (drain_.joinable()) drain_.join();
  }
  // Stops the program with SIGTERM: the seconds until it ended, and its wait status.
  double end(int& status) {
    const auto start = std::chrono::steady_clock::now();
    kill(pid_, SIGTERM);
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  int port() const { return port_; }
  // The address's own name and port, which every request names as its Host.
  const std::string& host() const { return host_; }
  // A client of the program's server.
  std::unique_ptr<httplib::Client> client() const {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port_);
    client->set_default_headers({{"Host", host_}});
    return client;
  }
  // The key the program served its page with.
  const std::string& pageKey() const { return pageKey_; }
  // A path of the page's, behind the run's secret ("/SECRET/dump").
  std::string at(const std::string& path) const { return base_ + path; }
  // The processor time the program has used so far, from /proc.
  double cpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command's closing parenthesis: the 12th and 13th are user and system.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i)
      if (i >= 12) ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string host_;
  std::string base_;
  std::string pageKey_;
  std::thread drain_;
};

// The page's socket: the newest picture it was sent whole, and its size.
class PictureEvents {
 public:
  PictureEvents(const std::string& host, int port, const std::string& pageKey) {
    thread_ = std::thread([this, host, port, pageKey] {
      ViewerClient page(host, port, pageKey);
      static const std::regex picture(R"("kind":"picture","version":(\d+))");
      std::uint64_t named = 0;
      while (!stopping_) {
        auto message = page.next(std::chrono::milliseconds(200));
        if (!message) continue;
        std::smatch match;
        if (!message->binary && std::regex_search(message->data, match, picture))
          named = std::stoull(match[1]);
        if (!message->binary) continue;
        std::lock_guard lock(mutex_);
        latest_ = named;
        bytes_ = message->data.size();
        changed_.notify_all();
      }
    });
  }
  ~PictureEvents() {
    stopping_ = true;
    thread_.join();
  }
  std::uint64_t latest() {
    std::lock_guard lock(mutex_);
    return latest_;
  }
  std::size_t bytes() {
    std::lock_guard lock(mutex_);
    return bytes_;
  }
  bool waitAbove(std::uint64_t version) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return latest_ > version; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t latest_ = 0;
  std::size_t bytes_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// The middle of the tab showing `title`, from the screen's dump.
std::optional<std::pair<double, double>> tabPoint(const std::string& dump,
                                                  const std::string& title) {
  std::istringstream lines(dump);
  static const std::regex at(R"( at=\(([-\d.]+),([-\d.]+)\))");
  static const std::regex frame(R"( \(([-\d.]+),([-\d.]+),([-\d.]+),([-\d.]+)\))");
  for (std::string line; std::getline(lines, line);) {
    if (line.find(" #tab.") == std::string::npos ||
        line.find('"' + title + '"') == std::string::npos)
      continue;
    std::smatch size, origin;
    if (!std::regex_search(line, size, frame)) continue;
    // The frame's origin is its window's unless "at=" says where it lies.
    const auto& place = std::regex_search(line, origin, at) ? origin : size;
    return std::make_pair(std::stod(place[1]) + std::stod(size[3]) / 2,
                          std::stod(place[2]) + std::stod(size[4]) / 2);
  }
  return std::nullopt;
}

// A home with `sample` signed in, past the course map's guide, on the 课堂 tab (the course map)
// with the 书架 tab's data loaded too.
fs::path courseMapHome(StartWorld& world) {
  const fs::path home = world.folder / "home";
  signInSample(world, home);
  const fs::path guide = world.folder / "guide.txt";
  {
    std::ofstream commands(guide);
    for (int i = 1; i <= 7; ++i) commands << "tap classroom-course-map-guide" << i << "\n";
    commands << "tap 书架\nwait 2\ntap 课堂\nwait 2\n";
  }
  runProgram(programPath(), home, world.config, {"--interactive"}, guide);
  return home;
}

// One gesture as the page sends it, answered before the next goes.
bool sendGesture(const ViewingProgram& program, const std::string& body) {
  auto client = program.client();
  auto result = client->Post(program.at("gesture").c_str(), body, "application/json");
  return result && result->status == 200;
}

std::string touchAt(const char* phase, double x, double y) {
  return std::string(R"({"kind":")") + phase + R"(","x":)" + std::to_string(x) + R"(,"y":)" +
         std::to_string(y) + "}";
}

void BM_ViewerClickToPicture(benchmark::State& state) {
  if (!fs::exists(programPath())) {
    state.SkipWithError("build the syw program first");
    return;
  }
  StartWorld world;
  const fs::path home = courseMapHome(world);
  ViewingProgram program(home, world.config);
  if (!program.port()) {
    state.SkipWithError("syw --view printed no address");
    return;
  }
  PictureEvents events(program.host(), program.port(), program.pageKey());
  auto client = program.client();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  auto dump = client->Get(program.at("dump").c_str());
  auto shelf = dump ? tabPoint(dump->body, "书架") : std::nullopt;
  auto classroom = dump ? tabPoint(dump->body, "课堂") : std::nullopt;
  if (!shelf || !classroom) {
    state.SkipWithError("no tab bar on the screen");
    return;
  }
  std::vector<double> milliseconds;
  std::size_t pictureBytes = 0;
  int run = 0;
  for (auto _ : state) {
    const auto& point = (run++ % 2 == 0) ? *shelf : *classroom;
    const std::string body = R"({"kind":"click","x":)" + std::to_string(point.first) + R"(,"y":)" +
                             std::to_string(point.second) + "}";
    const auto before = events.latest();
    const auto start = std::chrono::steady_clock::now();
    // The click's own answer comes once the command has settled; the picture comes before it.
    std::thread click(
        [&] { program.client()->Post(program.at("gesture").c_str(), body, "application/json"); });
    const bool arrived = events.waitAbove(before);
    const auto end = std::chrono::steady_clock::now();
    click.join();
    if (!arrived) {
      state.SkipWithError("no new picture after a click");
      break;
    }
    // A person's next click comes later than the moment the last one was answered: without
    // the pause each click would meet the thirty-a-second limit of the picture before.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const double seconds = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(seconds);
    milliseconds.push_back(seconds * 1000);
    pictureBytes = std::max(pictureBytes, events.bytes());
  }
  if (milliseconds.empty()) return;
  // With nothing changing on the screen the viewer costs nothing: the whole program's processor
  // time over ten quiet seconds, after two to settle.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const double before = program.cpuSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(10));
  state.counters["idle_cpu_ms_10s"] = (program.cpuSeconds() - before) * 1000;
  std::sort(milliseconds.begin(), milliseconds.end());
  state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
  state.counters["p95_ms"] =
      milliseconds[std::min(milliseconds.size() - 1, milliseconds.size() * 95 / 100)];
  state.counters["picture_KiB"] = static_cast<double>(pictureBytes) / 1024;
}
BENCHMARK(BM_ViewerClickToPicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_ViewerDragPictures(benchmark::State& state) {
  if (!fs::exists(programPath())) {
    state.SkipWithError("build the syw program first");
    return;
  }
  StartWorld world;
  const fs::path home = courseMapHome(world);
  ViewingProgram program(home, world.config);
  if (!program.port()) {
    state.SkipWithError("syw --view printed no address");
    return;
  }
  PictureEvents events(program.host(), program.port(), program.pageKey());
  std::this_thread::sleep_for(std::chrono::seconds(2));
  std::vector<double> perSecond;
  for (auto _ : state) {
    // Down the course map by 240 points (it opens at its bottom) and back, a move every 16 ms,
    // over about 2 s.
    const double x = 187, top = 150;
    const auto start = std::chrono::steady_clock::now();
    if (!sendGesture(program, touchAt("down", x, top))) {
      state.SkipWithError("the touch was refused");
      return;
    }
    const auto before = events.latest();
    constexpr int kMoves = 120;
    for (int i = 1; i <= kMoves; ++i) {
      const double f = i <= kMoves / 2 ? i / (kMoves / 2.0) : (kMoves - i) / (kMoves / 2.0);
      std::this_thread::sleep_until(start + std::chrono::milliseconds(16 * i));
      sendGesture(program, touchAt("move", x, top + 240 * f));
    }
    const auto moved = std::chrono::steady_clock::now();
    const auto during = events.latest() - before;
    sendGesture(program, touchAt("up", x, top));
    const double seconds = std::chrono::duration<double>(moved - start).count();
    state.SetIterationTime(seconds);
    perSecond.push_back(static_cast<double>(during) / seconds);
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  std::sort(perSecond.begin(), perSecond.end());
  if (!perSecond.empty()) state.counters["pictures_per_s"] = perSecond[perSecond.size() / 2];
}
BENCHMARK(BM_ViewerDragPictures)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ViewerTypingToField(benchmark::State& state) {
  if (!fs::exists(programPath())) {
    state.SkipWithError("build the syw program first");
    return;
  }
  // A fresh home: the launch guide, then the sign-in form, whose name field takes the keys.
  StartWorld world;
  const fs::path home = world.folder / "home";
  const fs::path walk = world.folder / "walk.txt";
  {
    std::ofstream commands(walk);
    commands << "swipe left\nswipe left\nswipe left\ntap other-launch-guide-button\nwait 1\n";
  }
  runProgram(programPath(), home, world.config, {"--interactive"}, walk);
  ViewingProgram program(home, world.config);
  if (!program.port()) {
    state.SkipWithError("syw --view printed no address");
    return;
  }
  auto client = program.client();
  client->set_read_timeout(30, 0);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  client->Post(program.at("command").c_str(), "tap 登录", "text/plain");
  std::vector<double> milliseconds;
  for (auto _ : state) {
    const std::string word = "abcdefghijklmnopqrst";
    client->Post(program.at("command").c_str(), "tap 星果用户名/手机号/邮箱", "text/plain");
    client->Post(program.at("command").c_str(), "clear", "text/plain");
    const auto start = std::chrono::steady_clock::now();
    // The page sends each key as typed, one gesture after another.
    std::thread typing([&] {
      for (std::size_t i = 0; i < word.size(); ++i) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(100 * i));
        sendGesture(program, std::string(R"({"kind":"text","text":")") + word[i] + "\"}");
      }
    });
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
      auto dump = client->Get(program.at("dump").c_str());
      shown = dump && dump->body.find('"' + word + '"') != std::string::npos;
      if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const auto end = std::chrono::steady_clock::now();
    typing.join();
    if (!shown) {
      state.SkipWithError("the field never showed the twenty keys");
      return;
    }
    const double seconds = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(seconds);
    milliseconds.push_back(seconds * 1000);
  }
  std::sort(milliseconds.begin(), milliseconds.end());
  if (!milliseconds.empty())
    state.counters["all_20_shown_ms"] = milliseconds[milliseconds.size() / 2];
}
BENCHMARK(BM_ViewerTypingToField)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

namespace {

// A screen whose timers run while nothing on it moves: course 101's follow-read practice
// (its microphone's timer, the network monitor's poll) once its first messages are gone. The
// program's processor time over ten quiet seconds (goal: under 0.2 s) and the pictures sent
// meanwhile.
void BM_ViewerIdleTimerScreen(benchmark::State& state) {
  if (!fs::exists(programPath())) {
    state.SkipWithError("build the syw program first");
    return;
  }
  StartWorld world;
  const fs::path home = courseMapHome(world);
  ViewingProgram program(home, world.config);
  if (!program.port()) {
    state.SkipWithError("syw --view printed no address");
    return;
  }
  auto client = program.client();
  client->set_read_timeout(30, 0);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  auto run = [&](const char* line) {
    auto done = client->Post(program.at("command").c_str(), line, "text/plain");
    return done && done->body.find(R"("ok":true)") != std::string::npos;
  };
  if (!run("wait 2") || !run("tap course-101")) {
    state.SkipWithError("course 101 did not open");
    return;
  }
  // The course page's first-time guide, then the practice; once the course's video has played,
  // the next-section countdown covers the page: it is turned down first.
  for (int i = 1; i <= 4; ++i)
    run(("tap classroom-course-section-guide" + std::to_string(i)).c_str());
  if (!run("tap classroom-course-section-source-test") &&
      !(run("tap 不，再学一次") && run("tap classroom-course-section-source-test"))) {
    state.SkipWithError("the follow-read practice did not open");
    return;
  }
  // The course's next-section countdown and the practice's first message go by.
  std::this_thread::sleep_for(std::chrono::seconds(15));
  PictureEvents events(program.host(), program.port(), program.pageKey());
  std::this_thread::sleep_for(std::chrono::seconds(1));
  for (auto _ : state) {
    const auto pictures = events.latest();
    const double before = program.cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.counters["cpu_ms_10s"] = (program.cpuSeconds() - before) * 1000;
    state.counters["pictures_10s"] = static_cast<double>(events.latest() - pictures);
  }
}
BENCHMARK(BM_ViewerIdleTimerScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// A connection to the program's port on 127.0.0.1 (-1 when refused).
int connectTo(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Every other client of the port at once, until the program ends: connections without the
// secret past the server's room, each back as soon as it is cut; pages that never read what they
// are sent, and pages that ping without reading; requests whose body never comes; a page with
// twenty commands waiting their turn behind one that runs; a page dragging the screen; posted
// commands one after another; requests without the secret as fast as they are answered.
class Floods {
 public:
  static constexpr int kCrowd = 1200;

  explicit Floods(const ViewingProgram& program) : program_(program) {
    const int port = program.port();
    const std::string key = program.pageKey();
    threads_.emplace_back([this, port] { crowd(port); });
    for (int i = 0; i < 8; ++i) {
      unread_.push_back(std::make_unique<ViewerClient>(program.host(), port, key));
      threads_.emplace_back([this, port, key] {
        ViewerClient page(program_.host(), port, key);
        while (!stopping_ && page.sendPing(std::string(100, 'p'))) {
        }
      });
    }
    queued_ = std::make_unique<ViewerClient>(program.host(), port, key);
    queued_->sendText(R"({"id":0,"command":"wait 0.2"})");
    for (int id = 1; id <= 20; ++id)
      queued_->sendText(R"({"id":)" + std::to_string(id) + R"(,"command":"wait 60"})");
    threads_.emplace_back([this, port, key] {
      ViewerClient page(program_.host(), port, key);
      for (int i = 0; !stopping_; ++i) {
        const int phase = i % 40;
        const char* kind = phase == 0 ? "down" : phase == 39 ? "up" : "move";
        const std::string gesture = std::string(R"({"id":)") + std::to_string(i) +
                                    R"(,"gesture":{"kind":")" + kind + R"(","x":187,"y":)" +
                                    std::to_string(150 + phase * 6) + "}}";
        if (!page.sendText(gesture) ||
            !page.nextHolding(R"("kind":"answer")", std::chrono::seconds(2)))
          break;
      }
    });
    for (int i = 0; i < 4; ++i) {
      threads_.emplace_back([this] {
        auto client = program_.client();
        client->set_read_timeout(30, 0);
        while (!stopping_ && client->Post(program_.at("command").c_str(), "dump", "text/plain")) {
        }
      });
      threads_.emplace_back([this, port] {
        httplib::Client stranger("127.0.0.1", port);
        while (!stopping_ && stranger.Get("/")) {
        }
      });
    }
  }
  ~Floods() {
    stopping_ = true;
    for (auto& thread : threads_) thread.join();
    for (int fd : slow_) ::close(fd);
  }
  // Requests with the secret whose body never comes, opened just before the end (the server cuts
  // such a request two seconds after it began).
  void slowBodies() {
    for (int i = 0; i < 4; ++i) {
      int fd = connectTo(program_.port());
      if (fd < 0) continue;
      const std::string head = "POST " + program_.at("gesture") +
                               " HTTP/1.1\r\nHost: " + program_.host() +
                               "\r\nContent-Length: 1000\r\n\r\n{";
      ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
      slow_.push_back(fd);
    }
  }

 private:
  void crowd(int port) {
    std::vector<pollfd> held;
    for (int i = 0; i < kCrowd; ++i) held.push_back({connectTo(port), POLLIN, 0});
    while (!stopping_) {
      if (::poll(held.data(), held.size(), 50) < 0) break;
      for (auto& connection : held) {
        if (connection.fd >= 0 && !(connection.revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buffer[512];
        if (connection.fd >= 0 && ::recv(connection.fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0)
          continue;
        if (connection.fd >= 0) ::close(connection.fd);
        connection.fd = stopping_ ? -1 : connectTo(port);
      }
    }
    for (auto& connection : held)
      if (connection.fd >= 0) ::close(connection.fd);
  }

  const ViewingProgram& program_;
  std::atomic<bool> stopping_{false};
  std::vector<std::thread> threads_;
  std::vector<std::unique_ptr<ViewerClient>> unread_;
  std::unique_ptr<ViewerClient> queued_;
  std::vector<int> slow_;
};

// The end under every flood at once: from SIGTERM to the program's exit, in order (status 0), on
// the course map with `sample` signed in. Goal: within 2 s on two cores.
void BM_ViewerEndUnderFloods(benchmark::State& state) {
  if (!fs::exists(programPath())) {
    state.SkipWithError("build the syw program first");
    return;
  }
  // The crowd's connections, the pages and the requests are this process's files too.
  rlimit files{};
  ::getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &files);
  StartWorld world;
  const fs::path home = courseMapHome(world);
  std::vector<double> seconds;
  int unclean = 0;
  for (auto _ : state) {
    ViewingProgram program(home, world.config);
    if (!program.port()) {
      state.SkipWithError("syw --view printed no address");
      return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Floods floods(program);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    floods.slowBodies();
    int status = 0;
    const double took = program.end(status);
    unclean += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    state.SetIterationTime(took);
    seconds.push_back(took);
  }
  std::sort(seconds.begin(), seconds.end());
  if (seconds.empty()) return;
  state.counters["median_end_s"] = seconds[seconds.size() / 2];
  state.counters["slowest_end_s"] = seconds.back();
  state.counters["unclean_ends"] = unclean;
}
BENCHMARK(BM_ViewerEndUnderFloods)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
