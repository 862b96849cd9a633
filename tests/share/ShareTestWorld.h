/*
 * Builds the surroundings in which the share panels are tested, with a share client that records
 * what it is given. Constructing a ShareWorld installs that client, so shares made by a panel end
 * up in its list of calls. A test then says which apps are installed, shows a panel on the
 * presenter, taps icons found by their caption and reads the recorded calls. The destructor stops
 * the service and drains the main queue before the members go.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/MainQueue.h"
#include "platform/services/RecordingSocialShareClient.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/ServiceAnswers.h"
#include "platform/testing/ShownScreen.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "share/YQShareIconView.h"

namespace sharetest {

// The recording share client, with a look at the world at the moment a share arrives.
class WatchingShareClient : public platform::RecordingSocialShareClient {
 public:
  // Runs before the base class handles the share, so the hook sees the screen as it was when the
  // share arrived. Left empty, it is skipped.
  std::function<void()> onShare;
  void post(const platform::SharePost& post, const void* presenter, Completion done) override {
    if (onShare) onShare();
    RecordingSocialShareClient::post(post, presenter, std::move(done));
  }
  void showEditor(const std::string& platformName, const std::string& text,
                  const std::optional<std::string>& imageURL, const void* presenter,
                  Completion done) override {
    if (onShare) onShare();
    RecordingSocialShareClient::showEditor(platformName, text, imageURL, presenter,
                                           std::move(done));
  }
};

// A fresh home, a shown screen that presents the panels, and the recording share client.
struct ShareWorld {
  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  platform::testing::FakeService service;
  std::shared_ptr<WatchingShareClient> social = std::make_shared<WatchingShareClient>();
  std::shared_ptr<platform::ViewController> presenter =
      std::make_shared<platform::ViewController>();
  // Built from presenter, so it must stay declared after it; members are destroyed in reverse, so
  // it also goes before it.
  platform::testing::ShownScreen shown{presenter};

  ShareWorld() {
    platform::SocialShareClient::install(social);
    driver.settle();
  }
  ~ShareWorld() {
    service.stop();
    // The condition is never true, so the queue runs for the whole 0.2 and late work finishes
    // while the members still exist.
    platform::MainQueue::shared().runUntil([] { return false; }, 0.2);
  }
  void installApps(bool wechat, bool qq, bool weibo) {
    using App = platform::SocialShareClient::App;
    social->setInstalled(App::WeChat, wechat);
    social->setInstalled(App::QQ, qq);
    social->setInstalled(App::Weibo, weibo);
  }
  // Waits for picture reads and runs what they queued.
  void waitForReads() {
    platform::testing::ServiceAnswers::wait();
    driver.settle();
  }
};

inline std::vector<std::string> captions(
    const std::vector<std::shared_ptr<YQShareIconView>>& icons) {
  std::vector<std::string> texts;
  for (const auto& icon : icons) texts.push_back(icon->iconLabel()->text());
  return texts;
}

// Returns the first match, or null if no icon has the caption, as when the app for it is not
// installed.
inline std::shared_ptr<YQShareIconView> iconNamed(
    const std::vector<std::shared_ptr<YQShareIconView>>& icons, const std::string& caption) {
  for (const auto& icon : icons) {
    if (icon->iconLabel()->text() == caption) return icon;
  }
  return nullptr;
}

}  // namespace sharetest
