// The syw program itself, started as a child process, stopped by a signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/viewer/ViewerClient.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/Crypto.h"
#include "platform/base/Folders.h"
#include "platform/base/UserDefaults.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/ImageLoader.h"
#include "shell/YQHotFix.h"

extern char** environ;

namespace {

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The sample service's test key signs the script's MD5 text, as the service does.
std::string signWithSampleKey(const std::string& script) {
  const auto keyFile = platform::Folders::resources() / "sample" / "patch-test-private-key.pem";
  std::FILE* in = std::fopen(keyFile.c_str(), "r");
  EXPECT_NE(in, nullptr) << keyFile;
  if (!in) return "";
  EVP_PKEY* key = PEM_read_PrivateKey(in, nullptr, nullptr, nullptr);
  std::fclose(in);
  const std::string digest = platform::Crypto::md5Hex(script);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, key);
  std::size_t length = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(digest.data());
  EVP_DigestSign(ctx, nullptr, &length, bytes, digest.size());
  std::string signature(length, '\0');
  EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &length, bytes,
                 digest.size());
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(key);
  signature.resize(length);
  return platform::Crypto::base64Encode(signature);
}

// syw in a test's home, pointed at the test's service, with its standard streams on pipes.
class Program {
 public:
  Program(const std::filesystem::path& home, const std::filesystem::path& config,
          const std::vector<std::string>& options = {"--interactive"}) {
    int in[2], out[2], err[2];
    EXPECT_EQ(pipe(in), 0);
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(err), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
      posix_spawn_file_actions_addclose(&actions, fd);
    std::vector<std::string> environment = {"SYW_CONFIG=" + config.string()};
    for (char** variable = environ; *variable; ++variable) {
      if (std::string(*variable).rfind("SYW_CONFIG=", 0) != 0) environment.push_back(*variable);
    }
    std::vector<char*> envp;
    for (auto& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {SYW_PROGRAM, "--home", home.string()};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, SYW_PROGRAM, &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    input_ = in[1];  // kept open: the program waits for commands
    output_ = out[0];
    errors_ = err[0];
  }
  ~Program() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    for (int fd : {input_, output_, errors_}) {
      if (fd >= 0) close(fd);
    }
  }

  // Reads what the program writes until `text` shows on standard error (or it ends).
  bool waitForError(const std::string& text) { return readUntil(text, errorText_); }
  // Until its first screen dump shows on standard output.
  bool waitForOutput(const std::string& text) { return readUntil(text, outputText_); }
  // Until `text` shows on standard output after the last `after`.
  bool waitForOutputAfter(const std::string& after, const std::string& text) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (;;) {
      const auto at = outputText_.rfind(after);
      if (at != std::string::npos && outputText_.find(text, at) != std::string::npos) return true;
      if (std::chrono::steady_clock::now() > giveUp || !drain(1000)) return false;
    }
  }

  void signal(int number) { kill(pid_, number); }
  // Types a command line, as a person at the terminal does.
  void send(const std::string& line) {
    const std::string text = line + "\n";
    EXPECT_EQ(write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // Ends the commands: the program quits in order.
  void closeInput() {
    close(input_);
    input_ = -1;
  }
  const std::string& errors() const { return errorText_; }
  const std::string& output() const { return outputText_; }
  // Its wait status once it has ended; nothing when it is still running after a minute (a
  // bound for a program that hangs, not a measure of speed).
  std::optional<int> waitForEnd() {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < giveUp) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        return status;
      }
      drain(100);
    }
    return std::nullopt;
  }

 private:
  bool readUntil(const std::string& text, const std::string& buffer) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (buffer.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > giveUp || !drain(1000)) return false;
    }
    return true;
  }

 public:
  // Reads what is there on either stream, waiting up to `milliseconds`; false once both end.
  bool drain(int milliseconds) {
    pollfd fds[2] = {{output_, POLLIN, 0}, {errors_, POLLIN, 0}};
    if (poll(fds, 2, milliseconds) <= 0) return true;
    bool open = false;
    std::string* buffers[2] = {&outputText_, &errorText_};
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP))) {
        open = true;
        continue;
      }
      char chunk[4096];
      ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        buffers[i]->append(chunk, n);
        open = true;
      }
    }
    return open;
  }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  int input_ = -1, output_ = -1, errors_ = -1;
  std::string outputText_, errorText_;
};

class ProgramStopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config = home.path() / "config.json";
    nlohmann::json settings = {
        {"service", {{"production", service.url("")}, {"test", service.url("")}}},
        {"about", {{"production", service.url("")}, {"test", service.url("")}}},
        {"patch",
         {{"publicKey",
           readFile(platform::Folders::resources() / "sample" / "patch-test-public-key.pem")}}}};
    std::ofstream(config) << settings.dump();
  }
  platform::testing::TestHome home;
  platform::testing::FakeService service;
  std::filesystem::path config;
};

TEST_F(ProgramStopTest, ASignalEndsTheProgramInOrder) {
  for (int number : {SIGTERM, SIGINT, SIGHUP}) {
    Program program(home.path(), config);
    ASSERT_TRUE(program.waitForOutput("\n")) << "no first screen";
    program.signal(number);
    auto status = program.waitForEnd();
    ASSERT_TRUE(status) << "still running after signal " << number;
    ASSERT_TRUE(WIFEXITED(*status)) << number;
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    // An orderly end is no crash: the next launch keeps its patch.
    home.restart();
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(YQHotFix::kCrashCountKey), 0);
  }
}

// A patch script that never ends holds the main thread; the signal still ends the program.
TEST_F(ProgramStopTest, ASignalEndsTheProgramWhileAPatchScriptRuns) {
  const std::string script = "syw.log('endless patch'); while (true) {}";
  std::filesystem::create_directories(YQHotFix::jsLocalPath().parent_path());
  std::ofstream(YQHotFix::jsLocalPath()) << script;
  auto& defaults = platform::UserDefaults::standard();
  defaults.setString(YQHotFix::kVersionKey, "1");
  defaults.setString(YQHotFix::kSignKey, signWithSampleKey(script));
  ASSERT_TRUE(defaults.synchronize());

  Program program(home.path(), config);
  ASSERT_TRUE(program.waitForError("patch script: endless patch")) << "the script did not run";
  program.signal(SIGTERM);
  auto status = program.waitForEnd();
  ASSERT_TRUE(status) << "still running after the signal";
  // In order, or from the watchdog with the signal's status.
  EXPECT_TRUE((WIFEXITED(*status) && WEXITSTATUS(*status) == 0) ||
              (WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM))
      << *status;
}

// Quitting with the code scanner shown: its capture queue still handed frames to the code
// reader while the program's end destroyed what the reader uses (a read of freed memory that
// the sanitizers end with status 1). The orderly end stops every capture session first.
TEST_F(ProgramStopTest, QuittingWithTheScannerShownEndsInOrder) {
  YQGlobalConfig::isNewBuildVersion();  // a build that ran before: no guide
  YQGlobalConfig::saveUserId("42");
  platform::UserDefaults::standard().synchronize();
  for (int round = 0; round < 2; ++round) {
    Program program(home.path(), config);
    ASSERT_TRUE(program.waitForOutput("\n")) << "no first screen";
    program.send("tap 书架");
    program.send("tap navigation-qrcode");
    program.send("wait 1");
    program.send("dump");
    ASSERT_TRUE(program.waitForOutput("running camera=back:black"))
        << "no scanner shown:\n"
        << program.output().substr(program.output().size() -
                                   std::min<std::size_t>(program.output().size(), 3000))
        << program.errors();
    program.closeInput();
    auto status = program.waitForEnd();
    ASSERT_TRUE(status) << "still running after its input ended";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << "\n"
                                                                 << program.errors();
    EXPECT_EQ(program.errors().find("Sanitizer"), std::string::npos) << program.errors();
  }
}

// The viewer's end while a page has 20 commands waiting their turn and posted commands keep
// coming: after the signal none of them runs, each post is answered, the page is told, and the
// program ends in order (the server library ends the program when a post is left waiting, and a
// stop that runs the queued commands first outlasts the watchdog). The page's command that the
// end cut short is not answered as done.
TEST_F(ProgramStopTest, TheViewerEndsInOrderWithCommandsQueuedAndPostsComing) {
  using namespace std::chrono_literals;
  for (int round = 0; round < 2; ++round) {
    Program program(home.path(), config, {"--view", "0"});
    ASSERT_TRUE(program.waitForOutput(".localhost:")) << program.errors();
    ASSERT_TRUE(program.waitForOutput("/\n")) << program.output();
    std::smatch address;
    const std::string output = program.output();
    ASSERT_TRUE(std::regex_search(
        output, address, std::regex(R"(http://([0-9a-f]+\.localhost:([0-9]+))(/[0-9a-f]+/))")))
        << output;
    const std::string host = address[1], secret = address[3];
    const int port = std::stoi(address[2]);
    ViewerClient page(host, port, ViewerClient::pageKeyAt(address[0]));
    ASSERT_TRUE(page.proven()) << page.head();
    // Once the first is answered the second runs, until the end cuts it; 19 wait behind it.
    page.sendText(R"({"id":0,"command":"wait 0.5"})");
    for (int id = 1; id <= 20; ++id)
      page.sendText(R"({"id":)" + std::to_string(id) + R"(,"command":"wait 60"})");
    ASSERT_TRUE(page.nextHolding(R"("id":0)", 60s));
    // Posts, each sent again as soon as it is answered, until the program takes no more.
    std::mutex mutex;
    std::vector<std::string> answers;
    std::atomic<int> posting{0};
    std::vector<std::thread> posters;
    for (int i = 0; i < 4; ++i) {
      posters.emplace_back([&] {
        httplib::Client client("127.0.0.1", port);
        client.set_default_headers({{"Host", host}});
        client.set_read_timeout(60, 0);
        for (;;) {
          ++posting;
          auto result = client.Post(secret + "command", "dump", "text/plain");
          if (!result) return;
          std::lock_guard lock(mutex);
          answers.push_back(std::to_string(result->status) + " " +
                            nlohmann::json::parse(result->body)["answer"].get<std::string>());
        }
      });
    }
    while (posting < 4) std::this_thread::yield();
    program.signal(SIGTERM);
    // Whatever the page is answered before it is told of the end, no wait was done.
    bool told = false;
    while (auto message = page.next(60s)) {
      if (message->binary) continue;
      const auto said = nlohmann::json::parse(message->data);
      if (said["kind"] == "ended") {
        told = true;
        break;
      }
      if (said["kind"] != "answer") continue;
      EXPECT_EQ(said["ok"], false) << message->data;
      EXPECT_TRUE(said["answer"] == "the program is ending" ||
                  said["answer"] == "the program has ended")
          << message->data;
    }
    EXPECT_TRUE(told) << "the page was not told";
    auto status = program.waitForEnd();
    for (auto& poster : posters) poster.join();
    ASSERT_TRUE(status) << "still running after the signal";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status << "\n"
                                                                 << program.errors();
    EXPECT_EQ(program.errors().find("Sanitizer"), std::string::npos) << program.errors();
    for (const auto& answer : answers) {
      EXPECT_TRUE(answer == "200 the program has ended" || answer == "503 the program is ending" ||
                  answer == "200 the program is ending")
          << answer;
    }
  }
}

// The end while a bookshelf's covers, ordinary photos of 24 megapixels (progressive JPEGs,
// which hold all their coefficients while read), are downloaded over HTTP, kept to the disk
// cache and read, and a command is in flight, typed or sent by the page: the stop waited for the
// command, which read the pictures one after another (or was slowed by eight readers on two
// cores), and the watchdog ended the program (status 143) before the pages were told. Half the
// covers are whole and kept before the end; the others are still downloading when it comes,
// half their bytes in. What the disk cache holds after the end is whole.
class ProgramStopWithPicturesTest : public ProgramStopTest {
 protected:
  enum class From { Console, Page };

  void SetUp() override {
    ProgramStopTest::SetUp();
    YQGlobalConfig::isNewBuildVersion();  // a build that ran before: no guide
    YQGlobalConfig::saveUserId("42");
    platform::UserDefaults::standard().synchronize();
    cover = platform::testing::MediaFixtures::progressiveJpeg(6144, 4096);
    nlohmann::json books = nlohmann::json::array();
    for (int id = 1; id <= kCovers; ++id) {
      const std::string path = "/covers/" + std::to_string(id) + ".jpg";
      service.on("GET", path,
                 id <= kWholeCovers
                     ? platform::testing::FakeAnswer::text(cover, 200, "image/jpeg")
                     : platform::testing::FakeAnswer::stalledMidBody(cover, cover.size() / 2)
                           .withHeader("Content-Type", "image/jpeg"));
      books.push_back({{"shelf_id", "s" + std::to_string(id)},
                       {"goods_id", std::to_string(id)},
                       {"isbn_id", "978" + std::to_string(id)},
                       {"bookname", "Book " + std::to_string(id)},
                       {"bookshelf_img", service.url(path)},
                       {"is_group", 0}});
    }
    // The service's address ends with a slash: the program asks for "//syw/...".
    service.on("GET", "/+syw/v2/user/bookshelf",
               platform::testing::FakeAnswer::json(
                   {{"items", books}, {"next_page", "-1"}, {"total_pages", "1"}}));
  }

  void endWhileAScreenshotRuns(From from) {
    using namespace std::chrono_literals;
    // Typed at the console of a program without the viewer, the screenshot reads the covers
    // itself; sent by the page, the viewer reads them too.
    Program program(home.path(), config,
                    from == From::Page ? std::vector<std::string>{"--view", "0", "--interactive"}
                                       : std::vector<std::string>{"--interactive"});
    std::unique_ptr<ViewerClient> page;
    if (from == From::Page) {
      ASSERT_TRUE(program.waitForOutput(".localhost:")) << program.errors();
      ASSERT_TRUE(program.waitForOutput("/\n")) << program.output();
      std::smatch address;
      const std::string output = program.output();
      ASSERT_TRUE(std::regex_search(
          output, address, std::regex(R"(http://([0-9a-f]+\.localhost:([0-9]+))(/[0-9a-f]+/))")))
          << output;
      page = std::make_unique<ViewerClient>(address[1], std::stoi(address[2]),
                                            ViewerClient::pageKeyAt(address[0]));
      ASSERT_TRUE(page->proven()) << page->head();
    } else {
      ASSERT_TRUE(program.waitForOutput("\n")) << "no first screen";
    }
    program.send("tap 书架");
    // Until the whole covers are shown (and so kept), the others still downloading: each
    // marker's answer is followed by the screen.
    for (int turn = 0;; ++turn) {
      ASSERT_LT(turn, 60) << "the covers never came:\n" << program.output();
      const std::string marker = "unknown command \"shown-" + std::to_string(turn) + "\"";
      program.send("shown-" + std::to_string(turn));
      ASSERT_TRUE(program.waitForOutput(marker));
      ASSERT_TRUE(program.waitForOutputAfter(marker, "#tab.3"));
      const std::string shown = program.output().substr(program.output().rfind(marker));
      if (shown.find("#Book 1") != std::string::npos &&
          placeholdersIn(shown) == kCovers - kWholeCovers) {
        break;
      }
      program.send("wait 0.5");
    }
    ASSERT_EQ(service.requests("GET", "/covers/" + std::to_string(kCovers) + ".jpg").size(), 1u)
        << "the last cover is not downloading";
    const auto shot = (home.path() / "shelf.png").string();
    if (from == From::Console) {
      // The command after a marker's answer runs as soon as that answer is printed.
      program.send("mark-the-turn");
      program.send("screenshot " + shot);
      ASSERT_TRUE(program.waitForOutput("unknown command \"mark-the-turn\""));
    } else {
      // The second runs as soon as the first is answered.
      page->sendText(R"({"id":0,"command":"dump"})");
      page->sendText(R"({"id":1,"command":"screenshot )" + shot + R"("})");
      ASSERT_TRUE(page->nextHolding(R"("id":0)", 60s));
    }
    program.signal(SIGTERM);
    if (page) EXPECT_TRUE(page->nextHolding(R"("kind":"ended")", 60s)) << "the page was not told";
    auto status = program.waitForEnd();
    ASSERT_TRUE(status) << "still running after the signal";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status << "\n"
                                                                 << program.errors();
    EXPECT_EQ(program.errors().find("Sanitizer"), std::string::npos) << program.errors();
    // The whole covers, and nothing of the others.
    std::vector<std::string> cached;
    std::error_code ec;
    const auto folder = platform::Folders::caches() / platform::ImageLoader::kDiskFolder;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      cached.push_back(entry.path().filename().string());
      EXPECT_TRUE(readFile(entry.path()) == cover) << entry.path() << " is not a whole cover";
    }
    EXPECT_EQ(cached.size(), static_cast<std::size_t>(kWholeCovers));
  }

  // How many covers are still their placeholder on the screen shown.
  static int placeholdersIn(const std::string& shown) {
    int count = 0;
    for (auto at = shown.find(kPlaceholder); at != std::string::npos;
         at = shown.find(kPlaceholder, at + 1)) {
      ++count;
    }
    return count;
  }

  static constexpr int kCovers = 8;
  static constexpr int kWholeCovers = 4;
  static constexpr const char* kPlaceholder = "user-bookshelf-default-book";
  std::string cover;
};

TEST_F(ProgramStopWithPicturesTest, ACommandTypedAtTheConsoleDoesNotHoldTheEnd) {
  endWhileAScreenshotRuns(From::Console);
}

TEST_F(ProgramStopWithPicturesTest, ACommandSentByThePageDoesNotHoldTheEnd) {
  endWhileAScreenshotRuns(From::Page);
}

}  // namespace
