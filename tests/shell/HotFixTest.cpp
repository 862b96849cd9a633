/*
 * Drives the patch-script updater through launches, crashes, downloads and cut-short installs, and
 * checks what is left on disk and in the user defaults. A script counts as genuine when the saved
 * signature matches its MD5 text, so the helpers sign with a fresh key whose public half the key
 * manager imports. Whether a script ran is seen through a screen it opens, counted by a probe. The
 * script file, the defaults, the main queue and the script engine are shared by all updater
 * objects in a test, which lets a second object play the next launch. Limits set on the shared
 * engine are put back before a test ends.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <vector>

#include "platform/base/Crypto.h"
#include "platform/base/Dates.h"
#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/UserDefaults.h"
#include "platform/services/PatchScriptEngine.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/TestHome.h"
#include "shell/YQHotFix.h"
#include "shell/YQRSAManager.h"

namespace {

// A key pair of the test's own; the manager is pointed at its public half.
struct SigningKey {
  // Owned by this struct: made in the constructor, freed in the destructor. A copy would hold the
  // same pointer, so the tests use each instance in place.
  EVP_PKEY* key = nullptr;
  // Writes the public half as PEM into memory, then to a file, because the manager imports from a
  // path. Type 0 is the public key, as in the formatting test below.
  SigningKey() {
    key = EVP_RSA_gen(1024);
    BIO* out = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(out, key);
    char* data = nullptr;
    long size = BIO_get_mem_data(out, &data);
    // The data pointer points into the BIO's own buffer, so the text is copied out before the BIO
    // is freed.
    std::string pem(data, size);
    BIO_free(out);
    auto file = platform::Folders::temporary() / "test-public.pem";
    // The unnamed stream is closed at the end of this statement, so the file is complete when the
    // import reads it.
    std::ofstream(file) << pem;
    EXPECT_TRUE(YQRSAManager::manager().importKeyWithType(0, file));
  }
  ~SigningKey() { EVP_PKEY_free(key); }
  // Returns the base64 of an RSA signature over SHA-1 of the text. A 1024-bit key gives 128 bytes,
  // hence 172 base64 characters.
  std::string sign(const std::string& text) const {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, key);
    std::size_t length = 0;
    // With no output buffer this call only reports the largest size needed. The second call writes
    // the signature and sets the real length, to which the string is then cut.
    EVP_DigestSign(ctx, nullptr, &length, reinterpret_cast<const unsigned char*>(text.data()),
                   text.size());
    std::string signature(length, '\0');
    EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &length,
                   reinterpret_cast<const unsigned char*>(text.data()), text.size());
    EVP_MD_CTX_free(ctx);
    signature.resize(length);
    return platform::Crypto::base64Encode(signature);
  }
  // What is signed is the 32-character hex MD5 of the script, not the script itself, so a change
  // of one byte in the script voids the signature.
  std::string signScript(const std::string& script) const {
    return sign(platform::Crypto::md5Hex(script));
  }
};

// Puts a script in place without a download or any check, so a test can pair a script with a
// version or signature that does not belong to it.
void install(YQHotFix& hotFix, const std::string& script, const std::string& version,
             const std::string& sign) {
  std::filesystem::create_directories(YQHotFix::jsLocalPath().parent_path());
  // Opening the stream truncates the file, so a second install in the same test replaces the first
  // script whole.
  std::ofstream(YQHotFix::jsLocalPath()) << script;
  platform::UserDefaults::standard().setString(YQHotFix::kVersionKey, version);
  hotFix.saveSignString(sign);
}

// A script that marks that it ran by opening a registered screen.
struct RanProbe {
  int runs = 0;
  bool offMainThread = false;
  // The callback holds a pointer to this probe, so the destructor must take the registration back
  // before the probe is gone.
  RanProbe() {
    platform::PatchScriptEngine::shared().registerScreen("probe", [this] {
      ++runs;
      // The flag stays set once any run was off the main thread; a later run on it does not clear
      // it.
      if (!platform::isMainThread()) offMainThread = true;
    });
  }
  ~RanProbe() { platform::PatchScriptEngine::shared().unregisterScreen("probe"); }
};
// Opens the screen exactly once, so each completed run adds one to the probe's count.
const std::string kScript = "syw.openScreen('probe');";

TEST(YQRSAManager, VerifiesOnlyStrictSignaturesOfTheText) {
  platform::testing::TestHome home;
  SigningKey key;
  auto& rsa = YQRSAManager::manager();
  auto signature = key.sign("0123456789abcdef0123456789abcdef");
  EXPECT_TRUE(rsa.verifyString("0123456789abcdef0123456789abcdef", signature));
  // Only the last character differs, f against e.
  EXPECT_FALSE(rsa.verifyString("0123456789abcdef0123456789abcdee", signature));
  // The signature itself is right here, but a line break is put in after 40 of its characters. A
  // decoder that skips white space would accept it; this check must not.
  EXPECT_FALSE(rsa.verifyString("0123456789abcdef0123456789abcdef",
                                signature.substr(0, 40) + "\n" + signature.substr(40)));
  EXPECT_FALSE(rsa.verifyString("x", std::string(" ")));
  EXPECT_FALSE(rsa.verifyString("x", std::nullopt));
}

// For type 0 the 100 letters break into lines of 76 and 24, and the trailing line end of the input
// is dropped. Type 1 breaks after 79 instead. Any other type, such as 5, gets no header and just
// loses its line breaks.
TEST(YQRSAManager, FormatsKeyTextIntoPemLines) {
  std::string key(100, 'A');
  auto pub = YQRSAManager::formatRSAKeyWithKeyString(key + "\r\n", 0);
  EXPECT_EQ(pub, "-----BEGIN PUBLIC KEY-----\n" + std::string(76, 'A') + "\n" +
                     std::string(24, 'A') + "\n-----END PUBLIC KEY-----");
  auto pri = YQRSAManager::formatRSAKeyWithKeyString(key, 1);
  EXPECT_NE(pri.find(std::string(79, 'A') + "\n"), std::string::npos);
  EXPECT_EQ(YQRSAManager::formatRSAKeyWithKeyString("AB\nC", 5), "ABC");
}

TEST(YQHotFix, ValidScriptRunsAndTamperedOnesAreDeleted) {
  platform::testing::TestHome home;
  SigningKey key;
  RanProbe probe;
  YQHotFix hotFix;
  install(hotFix, kScript, "1", key.signScript(kScript));
  hotFix.evaluateScript();
  EXPECT_EQ(probe.runs, 1);

  // The script changed after signing.
  install(hotFix, kScript + " ", "1", key.signScript(kScript));
  // One added space changes the MD5, so the saved signature no longer fits. The script and its
  // version both go, and the count stays at 1.
  hotFix.evaluateScript();
  EXPECT_EQ(probe.runs, 1);
  EXPECT_FALSE(std::filesystem::exists(YQHotFix::jsLocalPath()));
  EXPECT_FALSE(hotFix.installedVersion());

  // The signature is not the service's.
  install(hotFix, kScript, "1", key.sign("something else"));
  // This signature comes from the right key but covers another text, so a good key alone is not
  // enough.
  hotFix.evaluateScript();
  EXPECT_EQ(probe.runs, 1);
  EXPECT_FALSE(std::filesystem::exists(YQHotFix::jsLocalPath()));
}

// The first object goes away without an orderly end, leaving the crash count at 1 for the second
// launch to find.
TEST(YQHotFix, LaunchWithin5sOfTheLastRollsBackAndBlackLists) {
  platform::testing::TestHome home;
  SigningKey key;
  RanProbe probe;
  int queries = 0;
  {
    YQHotFix first;
    first.setUpdateQuery([&](YQHotFix::Answer) { ++queries; });
    install(first, kScript, "3", key.signScript(kScript));
    first.launchStep();
    EXPECT_EQ(probe.runs, 1);
    EXPECT_EQ(queries, 1);
    EXPECT_EQ(first.getCrashCount(), 1);
    platform::MainQueue::shared().advance(3);  // dies 3 s after start
  }
  YQHotFix second;
  second.setUpdateQuery([&](YQHotFix::Answer) { ++queries; });
  // Finding the count still at 1, this launch removes the script instead of running it and
  // black-lists version 3.
  second.launchStep();
  EXPECT_EQ(probe.runs, 1);
  EXPECT_EQ(queries, 1);  // no check at a rolled-back launch
  EXPECT_FALSE(std::filesystem::exists(YQHotFix::jsLocalPath()));
  EXPECT_FALSE(second.installedVersion());
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey(YQHotFix::kBlackListKey), "3");
  // Once a launch has lasted 5 s the count returns to 0, so the following launch is not taken for
  // one after a crash.
  platform::MainQueue::shared().advance(5);
  EXPECT_EQ(second.getCrashCount(), 0);

  // The black-listed version never runs, even when it is on disk and signed.
  install(second, kScript, "3", key.signScript(kScript));
  // Unlike a script with a bad signature, a black-listed one is skipped but left on disk.
  second.evaluateScript();
  EXPECT_EQ(probe.runs, 1);
  EXPECT_TRUE(std::filesystem::exists(YQHotFix::jsLocalPath()));
}

TEST(YQHotFix, OrderlyEndWithin5sIsNoCrashButAHardKillIs) {
  platform::testing::TestHome home;
  SigningKey key;
  RanProbe probe;
  {
    YQHotFix first;
    first.setUpdateQuery([](YQHotFix::Answer) {});
    install(first, kScript, "3", key.signScript(kScript));
    first.launchStep();
    platform::MainQueue::shared().advance(1);
    // The orderly end clears the count after only 1 s, which is why the second launch below runs
    // the script again and brings the runs to 2.
    first.willTerminate();
    EXPECT_EQ(first.getCrashCount(), 0);
  }
  // The boundary between two launches: the updater object is already gone, then the queue is reset
  // and the home restarted, while the script and the defaults carry over.
  platform::MainQueue::shared().resetForTesting();
  home.restart();
  {
    YQHotFix second;  // killed hard after 1 s: no orderly end
    second.setUpdateQuery([](YQHotFix::Answer) {});
    second.launchStep();
    EXPECT_EQ(probe.runs, 2);
    platform::MainQueue::shared().advance(1);
  }
  platform::MainQueue::shared().resetForTesting();
  home.restart();
  YQHotFix third;
  third.setUpdateQuery([](YQHotFix::Answer) {});
  third.launchStep();
  // Still 2: the second launch ended without willTerminate, so the third rolled back before
  // running anything.
  EXPECT_EQ(probe.runs, 2);
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey(YQHotFix::kBlackListKey), "3");
}

// The bounds are far apart so that the test need not know the local version: 999 applies, 0 and a
// missing value do not. The answers in the other tests rely on this, using 999 for an update that
// applies.
TEST(YQHotFix, TargetVersionComparesNumericallyWithoutEdgeLetters) {
  platform::testing::TestHome home;
  YQHotFix hotFix;
  auto local = YQHotFix().isTargetVersion("999");
  EXPECT_TRUE(local);
  EXPECT_FALSE(hotFix.isTargetVersion(nullptr));
  EXPECT_FALSE(hotFix.isTargetVersion("0"));
}

TEST(YQHotFix, AnswerThatDoesNotApplyRecordsNoTimeAndActivationAsksAgain) {
  platform::testing::TestHome home;
  int queries = 0;
  nlohmann::json answer = {{"version", "2"}, {"pre_version", "0"}};
  YQHotFix hotFix;
  // The answer is captured by reference, so the change to it further down alters what later checks
  // receive. It is delivered within the call, so each check has ended before the next begins.
  hotFix.setUpdateQuery([&](YQHotFix::Answer done) {
    ++queries;
    done(answer);
  });
  const double start = 1'800'000'000;
  platform::Dates::setNow(start);
  hotFix.yq_checkUpdate();
  // Asks a second time at the same moment, because an answer that does not apply leaves the
  // last-check time at 0.
  hotFix.yq_checkUpdate();
  EXPECT_EQ(queries, 2);
  EXPECT_EQ(platform::UserDefaults::standard().doubleForKey(YQHotFix::kLastCheckKey), 0);

  answer["pre_version"] = "999";  // applies, same version: no download
  platform::UserDefaults::standard().setString(YQHotFix::kVersionKey, "2");
  hotFix.yq_checkUpdate();
  // Only the first of these two calls asks, taking the count from 2 to 3; it recorded the time,
  // and the second falls within the hour.
  hotFix.yq_checkUpdate();
  EXPECT_EQ(queries, 3);
  EXPECT_EQ(platform::UserDefaults::standard().doubleForKey(YQHotFix::kLastCheckKey), start);
  // The hour is counted on the wall clock, not on the run loop's clock.
  platform::MainQueue::shared().advance(7200);
  hotFix.yq_checkUpdate();
  EXPECT_EQ(queries, 3);
  // The limit is inclusive: 3599 s after the recorded time is still too early, 3600 s is enough.
  platform::Dates::setNow(start + 3599);
  hotFix.yq_checkUpdate();
  EXPECT_EQ(queries, 3);
  platform::Dates::setNow(start + 3600);
  hotFix.yq_checkUpdate();
  EXPECT_EQ(queries, 4);
}

// The service offers version 5 at /patch.js with the given signature.
void offer(YQHotFix& hotFix, platform::testing::FakeService& service, const std::string& sign) {
  nlohmann::json answer = {
      {"version", "5"}, {"pre_version", "999"}, {"url", service.url("/patch.js")}, {"rsa", sign}};
  // The answer is captured by value because the query is called after this function has returned.
  hotFix.setUpdateQuery([answer](YQHotFix::Answer done) { done(answer); });
}

TEST(YQHotFix, VerifiedDownloadReplacesScriptVersionAndSignatureTogether) {
  platform::testing::TestHome home;
  SigningKey key;
  RanProbe probe;
  platform::testing::FakeService service;
  // Contains the probe script, so a run of the new version shows in the count; the installed v4
  // script opens no screen.
  const std::string newScript = kScript + " syw.log('v5');";
  service.on("GET", "/patch.js", platform::testing::FakeAnswer::text(newScript));
  YQHotFix hotFix;
  install(hotFix, "syw.log('v4');", "4", key.signScript("syw.log('v4');"));
  offer(hotFix, service, key.signScript(newScript));
  hotFix.checkUpdate();
  // The 10 s only bound the wait. Its result is not used, since the expectation after it reports a
  // script that did not run.
  platform::MainQueue::shared().runUntil([&] { return probe.runs > 0; }, 10);
  EXPECT_EQ(probe.runs, 1);
  EXPECT_FALSE(probe.offMainThread) << "the downloaded script ran off the main thread";
  EXPECT_EQ(hotFix.installedVersion(), "5");
  EXPECT_EQ(hotFix.signString(), key.signScript(newScript));
  // The pending record must be gone once script, version and signature are all replaced, or the
  // next start would take the install for an unfinished one.
  EXPECT_FALSE(platform::UserDefaults::standard().objectForKey(YQHotFix::kPendingKey));
}

// An install cut short: the new script's record was written, the rename did or did not
// happen, the version and signature were not yet replaced.
TEST(YQHotFix, InterruptedInstallIsFinishedOrDroppedAtTheNextStart) {
  const std::string old = "syw.log('v4');";
  const std::string fresh = kScript + " syw.log('v5');";
  for (bool renamed : {true, false}) {
    platform::testing::TestHome home;
    SigningKey key;
    RanProbe probe;
    YQHotFix hotFix;
    hotFix.setUpdateQuery([](YQHotFix::Answer) {});
    // In both cases the version and signature are still the old ones; only the file on disk
    // differs.
    install(hotFix, renamed ? fresh : old, "4", key.signScript(old));
    // The recorded MD5 is that of the fresh script, so it matches the file only when the rename
    // happened. Then the launch completes version 5 and runs it; otherwise it drops the record and
    // stays at version 4.
    platform::UserDefaults::standard().setObject(YQHotFix::kPendingKey,
                                                 {{"version", "5"},
                                                  {"sign", key.signScript(fresh)},
                                                  {"md5", platform::Crypto::md5Hex(fresh)}});
    hotFix.launchStep();
    EXPECT_FALSE(platform::UserDefaults::standard().objectForKey(YQHotFix::kPendingKey));
    EXPECT_EQ(hotFix.installedVersion(), renamed ? "5" : "4") << renamed;
    EXPECT_EQ(hotFix.sourceString(), renamed ? fresh : old) << renamed;
    // The old script opens no screen, so 0 runs is right for the case that stays at version 4.
    EXPECT_EQ(probe.runs, renamed ? 1 : 0) << renamed;
  }
}

TEST(YQHotFix, FailedOrUnverifiableDownloadKeepsTheInstalledScript) {
  // With 200 the body arrives but does not fit the signature, which was made for another text;
  // with 404 the download itself fails. Both must leave the installed version alone.
  for (int status : {200, 404}) {
    platform::testing::TestHome home;
    SigningKey key;
    platform::testing::FakeService service;
    std::atomic<int> served = 0;
    service.on("GET", "/patch.js", [&](const platform::testing::RecordedRequest&) {
      ++served;
      return platform::testing::FakeAnswer::text("tampered();", status);
    });
    YQHotFix hotFix;
    const std::string old = "syw.log('v4');";
    install(hotFix, old, "4", key.signScript(old));
    offer(hotFix, service, key.signScript("the real script"));
    hotFix.checkUpdate();
    platform::MainQueue::shared().runUntil([&] { return served > 0; }, 10);
    // The handler counts the request before its answer has reached the updater. This wait runs its
    // full half second so that the answer can be handled; without it the checks could pass before
    // anything had happened.
    platform::MainQueue::shared().runUntil([] { return false; }, 0.5);
    EXPECT_EQ(hotFix.installedVersion(), "4") << status;
    EXPECT_EQ(hotFix.signString(), key.signScript(old)) << status;
    EXPECT_EQ(hotFix.sourceString(), old) << status;
  }
}

}  // namespace

namespace {

// The launch check and the check on becoming active of a first launch: the answer of the first
// is still on its way when the second is asked for.
TEST(YQHotFix, FirstLaunchInstallsAndRunsANewScriptOnce) {
  platform::testing::TestHome home;
  SigningKey key;
  RanProbe probe;
  platform::testing::FakeService service;
  std::atomic<int> served = 0;
  service.on("GET", "/patch.js", [&](const platform::testing::RecordedRequest&) {
    ++served;
    return platform::testing::FakeAnswer::text(kScript);
  });
  const nlohmann::json answer = {{"version", "1"},
                                 {"pre_version", "999"},
                                 {"url", service.url("/patch.js")},
                                 {"rsa", key.signScript(kScript)}};
  // Holds the callbacks unanswered, so the test decides when each check gets its answer.
  std::vector<YQHotFix::Answer> waiting;
  YQHotFix hotFix;
  hotFix.setUpdateQuery([&](YQHotFix::Answer done) { waiting.push_back(std::move(done)); });
  hotFix.launchStep();
  hotFix.yq_checkUpdate();
  ASSERT_EQ(waiting.size(), 1u) << "a second check while the first is under way";
  // Answering starts the download, and the check counts as under way until that has ended.
  waiting[0](answer);
  // Becoming active while the script downloads starts no other check either.
  hotFix.yq_checkUpdate();
  EXPECT_EQ(waiting.size(), 1u);
  platform::MainQueue::shared().runUntil([&] { return probe.runs > 0; }, 10);
  EXPECT_EQ(probe.runs, 1);
  EXPECT_EQ(served, 1);
  EXPECT_EQ(hotFix.installedVersion(), "1");

  // Once the check has ended, the next one asks again, and the same version is not fetched.
  platform::UserDefaults::standard().removeObjectForKey(YQHotFix::kLastCheckKey);
  hotFix.yq_checkUpdate();
  ASSERT_EQ(waiting.size(), 2u);
  waiting[1](answer);
  EXPECT_EQ(served, 1);
  EXPECT_EQ(probe.runs, 1);
}

}  // namespace

namespace {

TEST(YQHotFix, ScriptThatRunsPastItsTimeLimitIsStoppedAndRolledBack) {
  platform::testing::TestHome home;
  SigningKey key;
  RanProbe probe;
  int ran = 0;
  // Counts the script's own log line, which proves that it did start before it was stopped.
  platform::Log::setSink([&](platform::LogLevel, const std::string& line) {
    if (line == "patch script: endless") ++ran;
  });
  auto& engine = platform::PatchScriptEngine::shared();
  // Started under an ample limit: the short one is then all the script's.
  engine.start();
  engine.setTimeLimit(std::chrono::milliseconds(50));
  // The log line and the screen request come before the loop, so the test can tell a script that
  // was stopped from one that never began.
  const std::string endless = "syw.log('endless'); syw.openScreen('probe'); while (true) {}";
  YQHotFix hotFix;
  int queries = 0;
  hotFix.setUpdateQuery([&](YQHotFix::Answer) { ++queries; });
  install(hotFix, endless, "7", key.signScript(endless));
  hotFix.launchStep();
  // The engine is shared by the whole process, so a limit left at 50 ms would also apply to the
  // tests that follow.
  engine.setTimeLimit(platform::PatchScriptEngine::kDefaultTimeLimit);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(probe.runs, 0) << "the screen it asked for is dropped";
  EXPECT_EQ(queries, 1) << "the launch goes on";
  EXPECT_FALSE(std::filesystem::exists(YQHotFix::jsLocalPath()));
  EXPECT_FALSE(hotFix.installedVersion());
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey(YQHotFix::kBlackListKey), "7");
  EXPECT_FALSE(engine.isStarted()) << "its patches are discarded";

  // Downloaded again, that version never runs.
  install(hotFix, endless, "7", key.signScript(endless));
  hotFix.evaluateScript();
  EXPECT_EQ(ran, 1);
  // The sink refers to a local counter, so it is removed before the counter goes out of scope.
  platform::Log::setSink(nullptr);
}

// A script that fails, or runs past its time inside one native call, or asks for more memory
// than its cap or more screens than a run may open would do so at every launch: it goes as one
// that never ends does, and the screens it asked for never open.
TEST(YQHotFix, ScriptsThatFailOrPassTheirLimitsAreRolledBack) {
  struct Case {
    const char* what;
    std::string script;
    std::chrono::milliseconds timeLimit;
  };
  // Only the regular expression runs under a short limit: the others must not reach theirs.
  const std::chrono::milliseconds ample = std::chrono::hours(1);
  // The expression finds no c and must try every split of 25 letters into ones and twos, 121,393
  // for the full length alone, all inside one native call. The last two scripts end normally, the
  // memory one after catching its own error, and must be rolled back all the same.
  const std::vector<Case> cases = {
      {"an error", "syw.openScreen('probe'); throw new Error('broken');", ample},
      {"a regular expression past the time limit",
       "syw.openScreen('probe'); /(a|aa)*c/.test('a'.repeat(25));", std::chrono::milliseconds(5)},
      {"more screens than a run may ask for, ending well",
       "for (var i = 0; i < 20; i++) syw.openScreen('probe');", ample},
      {"memory past the cap, caught",
       "syw.openScreen('probe'); var k = [];"
       " try { for (;;) k.push('m'.repeat(1 << 16) + k.length); } catch (e) { k = null; }",
       ample},
  };
  auto& engine = platform::PatchScriptEngine::shared();
  for (const auto& c : cases) {
    platform::testing::TestHome home;
    SigningKey key;
    RanProbe probe;
    // At one byte a character, 64 of the script's 65,536-character strings fill these 4 MiB.
    engine.setMemoryLimit(4 * 1024 * 1024);
    engine.discardAllPatches();
    engine.start();
    // Set after the start, so that starting the engine does not use up the 5 ms meant for the
    // script.
    engine.setTimeLimit(c.timeLimit);
    YQHotFix hotFix;
    hotFix.setUpdateQuery([](YQHotFix::Answer) {});
    install(hotFix, c.script, "9", key.signScript(c.script));
    hotFix.launchStep();
    engine.setTimeLimit(platform::PatchScriptEngine::kDefaultTimeLimit);
    engine.setMemoryLimit(platform::PatchScriptEngine::kDefaultMemoryLimit);
    EXPECT_EQ(probe.runs, 0) << c.what;
    EXPECT_FALSE(std::filesystem::exists(YQHotFix::jsLocalPath())) << c.what;
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey(YQHotFix::kBlackListKey), "9")
        << c.what;
    EXPECT_FALSE(engine.isStarted()) << c.what;
  }
}

// A worker that cannot start says nothing of the script: it is kept with its version and runs
// at the next launch.
TEST(YQHotFix, AScriptWhoseWorkerCannotStartIsKeptForTheNextLaunch) {
  platform::testing::TestHome home;
  SigningKey key;
  RanProbe probe;
  auto& engine = platform::PatchScriptEngine::shared();
  // An engine still running from an earlier test would not need a new worker, and the bad path
  // below would go unnoticed.
  engine.discardAllPatches();
  engine.setWorkerPath((platform::Folders::temporary() / "no-such-worker").string());
  {
    YQHotFix hotFix;
    hotFix.setUpdateQuery([](YQHotFix::Answer) {});
    install(hotFix, kScript, "5", key.signScript(kScript));
    hotFix.launchStep();
    engine.setWorkerPath("");
    EXPECT_EQ(probe.runs, 0);
    EXPECT_TRUE(std::filesystem::exists(YQHotFix::jsLocalPath()));
    EXPECT_EQ(hotFix.installedVersion(), "5");
    EXPECT_FALSE(hotFix.isBlackList());
    // Clears the crash count. Without this the next launch, coming within 5 s, would roll the
    // script back instead of running it.
    hotFix.willTerminate();
  }
  YQHotFix nextLaunch;
  nextLaunch.setUpdateQuery([](YQHotFix::Answer) {});
  nextLaunch.launchStep();
  EXPECT_EQ(probe.runs, 1);
  EXPECT_EQ(nextLaunch.installedVersion(), "5");
}

}  // namespace
