/*
 * Plays the part of the social networks from values set beforehand. Login, post and showEditor
 * each log a call, pick a result code at once and deliver it through the main queue. A login that
 * succeeds also fills the accounts that account() reads, while target settings and opened links
 * are simply kept for inspection.
 */
#include "platform/services/RecordingSocialShareClient.h"

#include "platform/base/MainQueue.h"
#include "platform/base/Text.h"

namespace platform {

void RecordingSocialShareClient::registerApp(const ShareRegistration& registration) {
  registration_ = registration;
}

bool RecordingSocialShareClient::isInstalled(App app) const { return installed_.count(app) > 0; }

void RecordingSocialShareClient::setInstalled(App app, bool installed) {
  if (installed) {
    installed_.insert(app);
  } else {
    installed_.erase(app);
  }
}

void RecordingSocialShareClient::scriptLogin(const std::string& platformName, int code,
                                             SnsAccount account) {
  // The key wins over any platform name already in the account, so the two cannot disagree.
  account.platformName = platformName;
  scriptedLogins_[platformName] = {code, std::move(account)};
}

void RecordingSocialShareClient::login(const std::string& platformName, const void*,
                                       Completion done) {
  calls_.push_back({"login", platformName, {}});
  // A platform without a scripted login answers as if the user had backed out.
  int code = kCancelled;
  if (auto it = scriptedLogins_.find(platformName); it != scriptedLogins_.end()) {
    code = it->second.first;
    // Stored before the completion is queued, so the completion can already read the account. A
    // failed login leaves an earlier account in place, and the script entry stays for the next
    // login.
    if (code == kSuccess) accounts_[platformName] = it->second.second;
  }
  MainQueue::shared().async([done = std::move(done), code] {
    if (done) done(code);
  });
}

std::optional<SnsAccount> RecordingSocialShareClient::account(
    const std::string& platformName) const {
  auto it = accounts_.find(platformName);
  if (it == accounts_.end()) return std::nullopt;
  return it->second;
}

void RecordingSocialShareClient::setTargetSettings(const std::string& target,
                                                   const ShareTargetSettings& s) {
  settings_[target] = s;
}

std::optional<ShareTargetSettings> RecordingSocialShareClient::targetSettings(
    const std::string& target) const {
  auto it = settings_.find(target);
  if (it == settings_.end()) return std::nullopt;
  return it->second;
}

void RecordingSocialShareClient::post(const SharePost& post, const void*, Completion done) {
  // Only the first platform labels the call, or empty text when there is none; the full list is in
  // the recorded post.
  calls_.push_back({"post", post.platforms.empty() ? "" : post.platforms.front(), post});
  MainQueue::shared().async([done = std::move(done), code = shareResult_] {
    if (done) done(code);
  });
}

void RecordingSocialShareClient::showEditor(const std::string& platformName,
                                            const std::string& text,
                                            const std::optional<std::string>& imageURL, const void*,
                                            Completion done) {
  SharePost post{{platformName}, text, std::nullopt, imageURL};
  calls_.push_back({"editor", platformName, post});
  MainQueue::shared().async([done = std::move(done), code = shareResult_] {
    if (done) done(code);
  });
}

bool RecordingSocialShareClient::handleOpenURL(const std::string& url) {
  // Links are recorded even when refused. Until a prefix is set, no link counts as handled.
  openedURLs_.push_back(url);
  return !handledPrefix_.empty() && Text::startsWith(url, handledPrefix_);
}

}  // namespace platform
