#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/testing/FakeService.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Window.h"

// A signed-in user (1001) in a key window, on the manual clock, against one local service that
// answers the credentials request and plays a storage bucket "b": it keeps uploads and their
// parts, refuses what a test asks it to, and records every request.
struct StorageFixture {
  static constexpr const char* kSecret = "secret-4f1d9a";
  static constexpr const char* kToken = "token-77c2e0";

  platform::testing::TestHome home;
  platform::testing::FakeService service;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<platform::Window> window;

  StorageFixture();
  ~StorageFixture();

  // Runs the main queue until `done` holds (reports from other threads).
  bool waitFor(const std::function<bool()>& done, double seconds = 20);
  // Runs the main queue, moving the manual clock on by `step` seconds whenever nothing is on its
  // way (see waitForNothingOnItsWay), until `done` holds or the clock has moved `clockSeconds`:
  // a call is never out while the clock passes a pause or a deadline, however slow the machine.
  bool waitWithClock(const std::function<bool()>& done, double clockSeconds, double step = 1);
  // waitUntilNothingOnItsWay for this fixture's service.
  bool waitForNothingOnItsWay(const std::function<bool()>& done);
  // Runs the main queue briefly; true when `changed` never came to hold.
  bool staysQuiet(const std::function<bool()>& changed);
  // A file of `size` bytes in the temporary folder.
  std::filesystem::path temporaryFile(const std::string& name, std::int64_t size);

  // What the bucket saw.
  std::vector<int> partNumbersSent(const std::string& uploadId = "") const;
  std::size_t initiations() const;
  std::size_t completions() const;
  std::size_t puts() const;
  std::size_t credentialRequests() const;
  // The upload ids of abort requests, in order (each attempt).
  std::vector<std::string> abortsSent() const;
  // The parts a completion listed, by upload id.
  std::map<std::string, std::vector<int>> completedParts() const;

  // The bucket's behaviour.
  std::atomic<int> failPartTimes{0};    // this many part requests answer 500
  std::atomic<int> expirePartTimes{0};  // this many answer 403 "SecurityTokenExpired"
  // Parts from this number on are held (no answer) until it is set back to 0.
  std::atomic<int> holdFromPart{0};
  std::atomic<bool> refuseCredentials{false};
  std::atomic<int> refuseCredentialsTimes{0};  // this many credentials requests answer 500
  std::atomic<bool> holdCredentials{false};    // credentials answers wait while set
  std::atomic<bool> refuseInitiation{false};
  std::atomic<bool> refuseCompletion{false};
  std::atomic<bool> failAborts{false};  // aborts answer 500
  std::atomic<int> credentialsIssued{0};
  // This many completions act (the object is stored, the upload ended) and then have their
  // answer cut mid-body.
  std::atomic<int> cutCompletions{0};
  // This many initiations answer 503.
  std::atomic<int> failInitiations{0};
  // Aborts are refused with 403 "AccessDenied" (the credential, not the request).
  std::atomic<bool> denyAborts{false};
  // Runs once, in the service's thread, before the next initiation is answered.
  void beforeNextInitiationAnswer(std::function<void()> then);
  // Runs once, in the service's thread, after the next completion stored its object and before
  // it is answered.
  void beforeNextCompletionAnswer(std::function<void()> then);
  // The objects the bucket holds (completed uploads), by key, with their size.
  std::map<std::string, std::int64_t> objects() const;
  // The uploads begun and neither completed nor aborted that hold parts.
  std::size_t openUploadsWithParts() const;
  // The movies saved to the photo library.
  std::size_t savedMovies() const;
  std::filesystem::path photoFolder() const { return home.path() / "photos"; }
  // The bucket ends an upload on its own (expired): its parts and completion answer
  // 404 "NoSuchUpload" from then on.
  void forgetUpload(const std::string& uploadId);

 private:
  void install();
  mutable std::mutex mutex_;
  int nextUpload_ = 0;
  std::map<std::string, std::vector<int>> completed_;
  std::set<std::string> forgotten_;
  // The size of each stored part, by upload id and part number.
  std::map<std::string, std::map<int, std::int64_t>> partSizes_;
  std::map<std::string, std::int64_t> objects_;
  std::function<void()> beforeInitiationAnswer_;
  std::function<void()> beforeCompletionAnswer_;
  // Takes a hook (under the lock) and runs it (outside it).
  void runOnce(std::function<void()>& hook);
  bool isForgotten(const std::string& target) const;
};
