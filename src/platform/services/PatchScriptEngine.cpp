/*
 * Runs patch scripts in a worker process and carries out the screen opens they ask for. A run
 * starts a worker when none is alive, sends the script and reads messages until the script ends,
 * the deadline passes, the program stops or the worker fails. An open is checked during the run
 * but carried out only after the run has ended well. A worker whose script ended is kept with its
 * context for the next run; otherwise it is killed. The flag stopped_ and the wake pipe together
 * end a wait early.
 */
#include "platform/services/PatchScriptEngine.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/scripts/PatchScriptChannel.h"

extern char** environ;

namespace platform {

namespace {
using SteadyClock = std::chrono::steady_clock;

// The worker beside the program, else the one this build made.
std::string defaultWorkerPath() {
  const auto beside = Folders::programFolder() / "syw-script-worker";
  std::error_code error;
  if (std::filesystem::exists(beside, error)) return beside.string();
#ifdef SYW_SCRIPT_WORKER_PATH
  return SYW_SCRIPT_WORKER_PATH;
#else
  return "syw-script-worker";
#endif
}

std::size_t countOf(const nlohmann::json& message, const char* key) {
  auto it = message.find(key);
  return it != message.end() && it->is_number_unsigned() ? it->get<std::size_t>() : 0;
}

std::string textOf(const nlohmann::json& message, const char* key) {
  auto it = message.find(key);
  return it != message.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A log line the worker wrote.
bool forwardLog(const nlohmann::json& message) {
  auto line = message.find("log");
  if (line == message.end() || !line->is_string()) return false;
  const auto level = countOf(message, "level");
  Log::write(level <= static_cast<std::size_t>(LogLevel::Error) ? static_cast<LogLevel>(level)
                                                                : LogLevel::Error,
             line->get<std::string>());
  return true;
}
}  // namespace

PatchScriptEngine& PatchScriptEngine::shared() {
  static auto* engine = [] {
    // Never deleted, so the exit handler still finds a live engine. The handler calls only
    // stopWorker; the destructor does not run for this one.
    auto* made = new PatchScriptEngine();
    // The worker and any process it started go with the program, however it ends in order.
    if (std::atexit([] { shared().stopWorker(); }) != 0)
      Log::error("patch script engine: its worker cannot be ended at exit");
    return made;
  }();
  return *engine;
}

PatchScriptEngine::PatchScriptEngine() {
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
  } else {
    Log::error("patch script engine: no pipe to stop scripts with");
  }
}

PatchScriptEngine::~PatchScriptEngine() {
  discardAllPatches();
  if (wakeRead_ >= 0) ::close(wakeRead_);
  if (wakeWrite_ >= 0) ::close(wakeWrite_);
}

void PatchScriptEngine::start() { start(SteadyClock::now() + startLimit_); }

bool PatchScriptEngine::start(Deadline deadline) {
  if (worker_ > 0 && workerEnded()) {
    Log::warning("patch script engine: the idle script worker had ended; a new one starts");
    // workerEnded has already reaped it and set worker_ to 0, so this sends no signal: it drops
    // the old channel and adds the old worker's damage count to the total.
    stopWorker();
  }
  if (worker_ > 0) return true;
  // A failed start sets unavailable_, so later runs are refused here at once instead of waiting
  // out the start limit each time.
  if (stopped_ || unavailable_) return false;
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    Log::error("patch script engine: no channel for a script worker");
    unavailable_ = true;
    return false;
  }
  // Above the descriptor the worker gets it at, so that the move there clears close-on-exec.
  const int child = ::fcntl(ends[1], F_DUPFD_CLOEXEC, 10);
  ::close(ends[1]);
  channel_ = std::make_unique<PatchScriptChannel>(ends[0], kMaximumMessage);
  const bool spawned = child >= 0 && spawnWorker(child);
  // This copy must go: while the program held the worker's end open, the worker's exit would not
  // show as a closed channel.
  if (child >= 0) ::close(child);
  if (spawned) {
    for (;;) {
      nlohmann::json message;
      if (channel_->receive(message, deadline, wakeRead_) != PatchScriptChannel::Status::Message)
        break;
      if (forwardLog(message)) continue;
      if (message.value("ready", false)) {
        takeCounts(message);
        return true;
      }
    }
  }
  stopWorker();
  // A start cut short by stopScripts says nothing about the worker, so it does not set
  // unavailable_.
  if (stopped_) return false;
  // A spawn that failed has said why.
  if (spawned) {
    Log::error("patch script engine: the script worker did not start");
  } else if (child < 0) {
    Log::error("patch script engine: no channel for a script worker");
  }
  unavailable_ = true;
  return false;
}

// The worker gets the program's process id and the memory limit in bytes as arguments, and its
// channel as descriptor 3. The posix_spawn calls return their error number, so `failed` carries
// the first one past the remaining steps to the log.
bool PatchScriptEngine::spawnWorker(int child) {
  const std::string path = workerPath_.empty() ? defaultWorkerPath() : workerPath_;
  const std::string parent = std::to_string(::getpid());
  const std::string memory = std::to_string(memoryLimit_);
  char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(parent.c_str()),
                  const_cast<char*>(memory.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  int failed = posix_spawnattr_init(&attributes);
  if (failed == 0) {
    // A group of its own, so that whatever it starts is stopped with it.
    failed = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // 0 makes the group's id the worker's own pid, which is what lets kill(-worker_) reach the
    // whole group.
    if (failed == 0) failed = posix_spawnattr_setpgroup(&attributes, 0);
    if (failed == 0) failed = posix_spawn_file_actions_adddup2(&actions, child, 3);
    pid_t pid = 0;
    if (failed == 0)
      failed = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
    if (failed == 0) worker_ = pid;
    posix_spawnattr_destroy(&attributes);
  }
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0)
    Log::error("patch script engine: cannot start " + path + ": " +
               std::system_category().message(failed));
  return failed == 0;
}

// The worker's counts run from the making of its context, so they replace the last ones: reports
// of 2 and then 3 damaged blocks mean 3. stopWorker adds that 3 to damagedBlocks_ once.
void PatchScriptEngine::takeCounts(const nlohmann::json& message) {
  memoryInUse_ = countOf(message, "memoryInUse");
  workerDamagedBlocks_ = countOf(message, "damagedBlocks");
}

bool PatchScriptEngine::workerEnded() {
  pid_t ended;
  while ((ended = ::waitpid(worker_, nullptr, WNOHANG)) < 0 && errno == EINTR) {
  }
  if (ended != worker_) return false;
  // Reaped: its group may still hold processes it started.
  ::kill(-worker_, SIGKILL);
  worker_ = 0;
  return true;
}

// With no worker it only drops the channel and settles the counts; the zeroing at the end keeps a
// second call from adding the same damage twice. With one it blocks until the killed process is
// reaped.
void PatchScriptEngine::stopWorker() {
  channel_.reset();
  if (worker_ > 0) {
    // The group first: the worker (its leader) is not reaped yet, so the group's id is its own.
    ::kill(-worker_, SIGKILL);
    ::kill(worker_, SIGKILL);
    while (::waitpid(worker_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  worker_ = 0;
  memoryInUse_ = 0;
  damagedBlocks_ += workerDamagedBlocks_;
  workerDamagedBlocks_ = 0;
}

PatchScriptEngine::Outcome PatchScriptEngine::run(const std::string& script) {
  if (stopped_) return Outcome::Stopped;
  // An opener's check runs inside the loop below and could call back into here; a second request
  // would mix with the first on the one channel.
  if (running_) {
    Log::error("patch script engine: a script cannot run inside another's run");
    return Outcome::Failed;
  }
  if (!start(SteadyClock::now() + startLimit_)) {
    if (stopped_) return Outcome::Stopped;
    Log::error("patch script not run: it has no script worker");
    return Outcome::NotStarted;
  }
  // One deadline for the whole run: sending the script, each wait and the openers' checks use up
  // the same time, while starting the worker does not.
  const auto deadline = SteadyClock::now() + timeLimit_;
  if (!channel_->send({{"run", script}}, deadline)) {
    stopWorker();
    if (stopped_) return Outcome::Stopped;
    Log::error("patch script not run: its worker did not take it");
    return Outcome::NotStarted;
  }
  running_ = true;
  std::optional<Outcome> outcome;
  std::string error;
  // The worker stays when the script itself ended (well or not); else it goes.
  bool workerEnded = false;
  std::size_t opens = 0;
  while (!outcome) {
    nlohmann::json message;
    const auto status = channel_->receive(message, deadline, wakeRead_);
    // Tested before the status: a wake would otherwise be taken for a worker that ended, and a
    // stop wins over a message that came with it.
    if (stopped_) {
      outcome = Outcome::Stopped;
    } else if (status == PatchScriptChannel::Status::TimedOut) {
      outcome = Outcome::TimedOut;
    } else if (status == PatchScriptChannel::Status::Unreadable) {
      outcome = Outcome::Failed;
      error = "its worker's message was unreadable (past the channel's limits, or no JSON object)";
    } else if (status != PatchScriptChannel::Status::Message) {
      outcome = Outcome::Failed;
      error = "its worker ended";
    } else if (forwardLog(message)) {
    } else if (message.contains("open")) {
      if (++opens > kMaximumOpens) {
        outcome = Outcome::Failed;
        error = "it asked for more than " + std::to_string(kMaximumOpens) + " screens";
        continue;
      }
      // A missing value becomes null. The size is measured on the dumped text, with invalid UTF-8
      // replaced because the default handler would throw.
      const auto value = message.value("value", nlohmann::json());
      // Checked again here: the worker runs what the script does.
      const bool opened =
          message["open"].is_string() &&
          value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).size() <=
              kMaximumValueSize &&
          openScreen(message["open"].get<std::string>(), value);
      // A worker gone, or the deadline passed, shows at the next receive.
      [[maybe_unused]] const bool answered = channel_->send({{"opened", opened}}, deadline);
    } else if (message.contains("ended")) {
      takeCounts(message);
      workerEnded = true;
      const std::string ended = textOf(message, "ended");
      error = textOf(message, "error");
      outcome = ended == "ran"           ? Outcome::Ran
                : ended == "outOfMemory" ? Outcome::OutOfMemory
                                         : Outcome::Failed;
    }
  }
  // It may still be running the script or waiting for an answer. Its context goes with it, so what
  // earlier scripts left there is lost to the next run.
  if (!workerEnded) stopWorker();
  switch (*outcome) {
    case Outcome::Ran:
      break;
    case Outcome::Stopped:
      Log::warning("patch script stopped: the program ends");
      break;
    case Outcome::OutOfMemory:
      Log::error("patch script stopped: it asked for more than its " +
                 std::to_string(memoryLimit_ / 1024) + " KiB");
      break;
    case Outcome::TimedOut:
      Log::error("patch script stopped: it ran past its " + std::to_string(timeLimit_.count()) +
                 " ms");
      break;
    case Outcome::Failed:
      Log::error("patch script failed: " + error);
      break;
    case Outcome::NotStarted:
      break;
  }
  // Cleared before the opens are carried out, so an opener may run another script, and openScreen
  // then acts at once.
  running_ = false;
  settleAskedOpens(*outcome == Outcome::Ran);
  return *outcome;
}

void PatchScriptEngine::settleAskedOpens(bool ranWell) {
  // Taken out first, because an opener may run a script that fills and settles askedOpens_ again.
  // The clear is there because a moved-from container's content is unspecified.
  auto opens = std::move(askedOpens_);
  askedOpens_.clear();
  // A script that asked for two screens and then threw opens neither, though both requests may
  // have been answered with true.
  if (!ranWell) {
    if (!opens.empty())
      Log::warning("patch script: " + std::to_string(opens.size()) +
                   " screen opens it asked for are dropped");
    return;
  }
  for (auto& open : opens) {
    if (stopped_) return;
    open();
  }
}

void PatchScriptEngine::stopScripts() {
  // Set before the write, so that a wait ended by the byte finds it true.
  stopped_ = true;
  if (wakeWrite_ >= 0) {
    const char byte = 1;
    // Nothing here reads the byte back, so the pipe stays readable and later waits on it end too.
    [[maybe_unused]] const auto written = ::write(wakeWrite_, &byte, 1);
  }
}

void PatchScriptEngine::discardAllPatches() {
  if (!worker_) return;
  // Finalizers run as the context goes: under the same limit as a run.
  const auto deadline = SteadyClock::now() + timeLimit_;
  if (!running_ && channel_->send({{"discard", true}}, deadline)) {
    for (;;) {
      nlohmann::json message;
      const auto status = channel_->receive(message, deadline, wakeRead_);
      if (status == PatchScriptChannel::Status::TimedOut)
        Log::warning("patch script engine: the script context took past its " +
                     std::to_string(timeLimit_.count()) + " ms to go");
      if (status != PatchScriptChannel::Status::Message) break;
      if (forwardLog(message)) continue;
      if (message.contains("discarded")) {
        takeCounts(message);
        break;
      }
    }
  }
  stopWorker();
}

void PatchScriptEngine::registerScreen(const std::string& name, ScreenOpener open) {
  if (!open) {
    screens_[name] = nullptr;
    return;
  }
  screens_[name] = [open = std::move(open)](const nlohmann::json& value) {
    // Accepts whatever value comes. The copies let the open happen after the run, when the message
    // that held the value is gone.
    return [open, value] { open(value); };
  };
}

void PatchScriptEngine::registerCheckingScreen(const std::string& name, CheckingOpener open) {
  screens_[name] = std::move(open);
}

void PatchScriptEngine::registerScreen(const std::string& name, std::function<void()> open) {
  if (!open) {
    screens_[name] = nullptr;
    return;
  }
  screens_[name] = [open = std::move(open)](const nlohmann::json&) { return open; };
}

void PatchScriptEngine::unregisterScreen(const std::string& name) { screens_.erase(name); }

// Checks now and may open later: during a run, true means the open was accepted and queued;
// outside a run, that it was carried out.
bool PatchScriptEngine::openScreen(const std::string& name, const nlohmann::json& value) {
  auto it = screens_.find(name);
  if (it == screens_.end() || !it->second) {
    Log::warning("patch script: no screen named " + name);
    return false;
  }
  // A copy: the opener may register or unregister screens.
  auto check = it->second;
  auto open = check(value);
  if (!open) return false;
  if (running_) {
    askedOpens_.push_back(std::move(open));
  } else {
    open();
  }
  return true;
}

}  // namespace platform
