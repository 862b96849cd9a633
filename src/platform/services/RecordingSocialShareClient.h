#pragma once

#include <set>

#include "platform/services/SocialShareClient.h"

namespace platform {

// The stand-in that tests and the program script: which applications are installed, what a
// login or a share answers; it records every call.
class RecordingSocialShareClient : public SocialShareClient {
 public:
  struct Call {
    std::string kind;  // "login", "post", "editor"
    std::string platform;
    SharePost post;
  };

  void registerApp(const ShareRegistration& registration) override;
  bool isInstalled(App app) const override;
  void login(const std::string& platformName, const void* presenter, Completion done) override;
  std::optional<SnsAccount> account(const std::string& platformName) const override;
  void setTargetSettings(const std::string& target, const ShareTargetSettings& s) override;
  void post(const SharePost& post, const void* presenter, Completion done) override;
  void showEditor(const std::string& platformName, const std::string& text,
                  const std::optional<std::string>& imageURL, const void* presenter,
                  Completion done) override;
  bool handleOpenURL(const std::string& url) override;

  // Scripting.
  void setInstalled(App app, bool installed);
  // The next login on `platformName` answers `code`, keeping `account` on success.
  void scriptLogin(const std::string& platformName, int code, SnsAccount account = {});
  void scriptShareResult(int code) { shareResult_ = code; }
  void setHandledURLPrefix(const std::string& prefix) { handledPrefix_ = prefix; }

  // Records.
  const std::optional<ShareRegistration>& registration() const { return registration_; }
  const std::vector<Call>& calls() const { return calls_; }
  std::optional<ShareTargetSettings> targetSettings(const std::string& target) const;
  const std::vector<std::string>& openedURLs() const { return openedURLs_; }

 private:
  std::optional<ShareRegistration> registration_;
  std::set<App> installed_;
  std::map<std::string, std::pair<int, SnsAccount>> scriptedLogins_;
  std::map<std::string, SnsAccount> accounts_;
  std::map<std::string, ShareTargetSettings> settings_;
  int shareResult_ = kSuccess;
  std::string handledPrefix_;
  std::vector<Call> calls_;
  std::vector<std::string> openedURLs_;
};

}  // namespace platform
