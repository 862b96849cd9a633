/*
 * Runs the syw program as a traced child process and collects its CPU time, peak memory and loaded
 * libraries, and sets up the local service that it talks to. StartWorld starts the service and
 * writes the configuration; runProgram hands that configuration to the child through SYW_CONFIG.
 * The child is held at its exit, while its /proc entries can still be read, and the CPU time comes
 * from the final wait. signInSample uses two such runs to prepare a signed-in home.
 */
#include "SampleWorld.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "platform/base/Folders.h"

extern char** environ;

namespace samplebench {

// Goes up from the running executable: build/bench/syw_bench gives build, then build/app/syw.
fs::path programPath() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "app" / "syw";
}

namespace {

// The process's own peak and its shared libraries, read while it is stopped at its exit.
void readAtExit(pid_t pid, Usage& usage) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) usage.peakKiB = std::stol(line.substr(6));
  }
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::set<std::string> libraries;
  for (std::string line; std::getline(maps, line);) {
    auto slash = line.find('/');
    if (slash == std::string::npos) continue;
    auto file = line.substr(slash);
    auto name = fs::path(file).filename().string();
    if (name.find(".so") == std::string::npos) continue;
    // A library usually has several mappings, each with a line of its own; the set counts its path
    // once.
    libraries.insert(file);
    if (name.rfind("libavcodec", 0) == 0) usage.ffmpeg = true;
    if (name.rfind("libcairo", 0) == 0) usage.cairo = true;
  }
  usage.libraries = libraries.size();
}

}  // namespace

Usage runProgram(const fs::path& program, const fs::path& home, const fs::path& config,
                 const std::vector<std::string>& extra, const fs::path& input) {
  Usage usage;
  std::vector<std::string> args{program.string(), "--home", home.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  // These pointers refer into the strings of args, so args must not change from here until the
  // exec. The same holds for environment and envp.
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // The environment with SYW_CONFIG, made before the fork: the child of a process with threads
  // only opens, duplicates and executes.
  std::vector<std::string> environment{"SYW_CONFIG=" + config.string()};
  for (char** entry = environ; *entry; ++entry) {
    // An inherited SYW_CONFIG is left out, so the child sees just the one added above.
    if (std::string(*entry).rfind("SYW_CONFIG=", 0) != 0) environment.emplace_back(*entry);
  }
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    int in = open(input.c_str(), O_RDONLY);
    int out = open("/dev/null", O_WRONLY);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    // Makes the parent the tracer, so that a successful execve stops the child with SIGTRAP. The
    // first waitpid in the parent waits for that stop.
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (pid < 0) return usage;
  int status = 0;
  waitpid(pid, &status, 0);  // stopped at its start
  // Asks for one more stop when the child begins to exit, before its memory is released. This has
  // to be set while the child is stopped, hence before the first continue.
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT));
  ptrace(PTRACE_CONT, pid, nullptr, nullptr);
  rusage resources{};
  for (;;) {
    wait4(pid, &status, 0, &resources);
    if (!WIFSTOPPED(status)) break;
    long signal = 0;
    // An event stop carries the event number above the signal: SIGTRAP is 5 and PTRACE_EVENT_EXIT
    // is 6, so the shifted status is 0x605.
    if ((status >> 8) == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      readAtExit(pid, usage);
    } else {
      // Any other stop is a signal on its way to the child. It is passed on when the child
      // continues, since continuing with 0 would swallow it.
      signal = WSTOPSIG(status);
    }
    ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(signal));
  }
  usage.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  // User and system time together: 1 s + 600000 µs of user and 0 s + 700000 µs of system time give
  // 1 + 1.3 = 2.3 s.
  usage.cpuSeconds =
      static_cast<double>(resources.ru_utime.tv_sec + resources.ru_stime.tv_sec) +
      static_cast<double>(resources.ru_utime.tv_usec + resources.ru_stime.tv_usec) / 1e6;
  return usage;
}

StartWorld::StartWorld() : folder(platform::Folders::makeTemporaryHome("syw-bench")) {
  sywservice::ServiceOptions options;
  options.dataDir = folder / "service";
  options.resourcesDir = sywservice::ServiceOptions::defaultResourcesDir();
  service = std::make_unique<sywservice::SampleService>(options);
  service->start();
  const std::string url = "http://127.0.0.1:" + std::to_string(service->port());
  config = folder / "config.json";
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // a program is started with it.
  std::ofstream(config) << R"({"service": {"production": ")" << url << R"(", "test": ")" << url
                        << R"("}, "about": {"production": ")" << url << R"(", "test": ")" << url
                        << R"("}, "objectStorage": {"plainHttpHosts": ["127.0.0.1"]}})";
}

StartWorld::~StartWorld() {
  // The service goes first because its data directory lies inside the folder being removed.
  service.reset();
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

void signInSample(StartWorld& world, const fs::path& home) {
  const fs::path program = programPath();
  // This run reads /dev/null and leaves its state in home; the interactive run below continues
  // from that same home with the commands as its standard input.
  runProgram(program, home, world.config);
  const fs::path commands = world.folder / "sign-in.txt";
  std::ofstream(commands) << "tap 登录\ntap 星果用户名/手机号/邮箱\ntype sample\ntap 密码\n"
                             "type syw-sample\ntap 登录\nwait 2\n";
  runProgram(program, home, world.config, {"--interactive"}, commands);
}

}  // namespace samplebench
