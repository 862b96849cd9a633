#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// What an outside sign-in yields for one platform ("wxsession", "qq" or "sina").
struct SnsAccount {
  std::string platformName;
  std::string usid;  // the platform's user id
  std::string openId;
  std::string unionId;
  std::string userName;
  std::string iconURL;
};

// The application's registrations with WeChat, QQ and Weibo, made once at start.
struct ShareRegistration {
  std::string appKey;
  std::string wechatAppId;
  std::string wechatAppSecret;
  std::string qqAppId;
  std::string qqAppKey;
  std::string weiboAppKey;
  std::string weiboAppSecret;
  std::string weiboRedirectURL;
  std::string webSiteURL;
};

// Per-target settings the share panels write before each share ("qq", "qzone", "wxsession",
// "wxtimeline", "wxfavorite").
struct ShareTargetSettings {
  std::string link;
  std::string title;
  int messageType = 0;  // QQ friends only
};

// A share of text, image and link to one or more platforms.
struct SharePost {
  std::vector<std::string> platforms;
  std::string text;
  std::optional<std::string> imageData;
  std::optional<std::string> imageURL;  // the image resource's address
};

// The social-share and outside sign-in client. Completions arrive on the main queue with the
// client's response code: 200 success, 5052 cancelled by the user, anything else a failure.
class SocialShareClient {
 public:
  enum class App { WeChat, QQ, Weibo };
  static constexpr int kSuccess = 200;
  static constexpr int kCancelled = 5052;
  using Completion = std::function<void(int responseCode)>;

  virtual ~SocialShareClient() = default;

  // The client the application uses; the recording stand-in unless one was installed.
  static SocialShareClient& shared();
  static void install(std::shared_ptr<SocialShareClient> client);

  virtual void registerApp(const ShareRegistration& registration) = 0;
  virtual bool isInstalled(App app) const = 0;
  virtual void login(const std::string& platformName, const void* presenter, Completion done) = 0;
  // The account kept after a successful login on that platform.
  virtual std::optional<SnsAccount> account(const std::string& platformName) const = 0;
  virtual void setTargetSettings(const std::string& target, const ShareTargetSettings& s) = 0;
  virtual void post(const SharePost& post, const void* presenter, Completion done) = 0;
  // The client's own editor (Weibo): shows `text` with the image resource, then completes.
  virtual void showEditor(const std::string& platformName, const std::string& text,
                          const std::optional<std::string>& imageURL, const void* presenter,
                          Completion done) = 0;
  // A link coming back from an outside application; true when the client handled it.
  virtual bool handleOpenURL(const std::string& url) = 0;
};

}  // namespace platform
