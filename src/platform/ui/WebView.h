#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/ScreenChanges.h"
#include "platform/net/Error.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/View.h"

namespace platform {

class ScrollView;
class UserContentController;
class WebView;

enum class UserScriptInjectionTime { AtDocumentStart, AtDocumentEnd };

struct UserScript {
  std::string source;
  UserScriptInjectionTime injectionTime = UserScriptInjectionTime::AtDocumentEnd;
  bool forMainFrameOnly = true;
};

// A message a page posts to a named handler ("window.webkit.messageHandlers.<name>").
struct ScriptMessage {
  std::string name;
  nlohmann::json body;
  std::string origin;  // the posting page's origin, "https://host"
  bool isMainFrame = true;
};

class ScriptMessageHandler {
 public:
  virtual ~ScriptMessageHandler() = default;
  virtual void didReceiveScriptMessage(UserContentController&, const ScriptMessage&) = 0;
};

// The scripts and message handlers a web view's pages get. Handlers are held weakly.
class UserContentController {
 public:
  void addUserScript(UserScript script) { scripts_.push_back(std::move(script)); }
  const std::vector<UserScript>& userScripts() const { return scripts_; }
  void removeAllUserScripts() { scripts_.clear(); }
  void addScriptMessageHandler(const std::shared_ptr<ScriptMessageHandler>& handler,
                               const std::string& name);
  void removeScriptMessageHandler(const std::string& name) { handlers_.erase(name); }
  std::vector<std::string> messageHandlerNames() const;
  // Delivers a page's message; false when no live handler has that name.
  bool deliver(const ScriptMessage& message);

 private:
  std::vector<UserScript> scripts_;
  std::map<std::string, std::weak_ptr<ScriptMessageHandler>> handlers_;
};

struct WebViewConfiguration {
  std::shared_ptr<UserContentController> userContentController =
      std::make_shared<UserContentController>();
  // Appended to the user agent.
  std::optional<std::string> applicationNameForUserAgent;
  // Preference values by key ("developerExtrasEnabled"), kept and shown in the dump.
  std::map<std::string, nlohmann::json> preferences;
};

enum class NavigationType { LinkActivated, FormSubmitted, BackForward, Reload, Other };
enum class NavigationActionPolicy { Cancel, Allow };

struct NavigationAction {
  HttpRequest request;
  NavigationType navigationType = NavigationType::Other;
  // Whether the navigation targets a frame (false: a link that asks for a new window).
  bool hasTargetFrame = true;
  bool targetsMainFrame = true;
};

// What a web view tells its navigation delegate. Every call has the platform's default.
class NavigationDelegate {
 public:
  virtual ~NavigationDelegate() = default;
  virtual void decidePolicyForNavigationAction(WebView&, const NavigationAction&,
                                               std::function<void(NavigationActionPolicy)> decide) {
    decide(NavigationActionPolicy::Allow);
  }
  virtual void didStartProvisionalNavigation(WebView&) {}
  virtual void didCommitNavigation(WebView&) {}
  virtual void didFinishNavigation(WebView&) {}
  virtual void didFailProvisionalNavigation(WebView&, const Error&) {}
  virtual void didFailNavigation(WebView&, const Error&) {}
};

// The in-app web page's view. It renders nothing and fetches nothing itself on Linux: it keeps
// what was asked of it (requests with their headers, evaluated scripts) and what a page did,
// and tests or the program play the page's part through the page*() calls, which reach the
// navigation delegate and the script-message handlers as a real page would.
class WebView : public View {
 public:
  explicit WebView(const Rect& frame = {}, WebViewConfiguration configuration = {});

  const WebViewConfiguration& configuration() const { return configuration_; }
  // A preference of the page (the configuration's, changed after the view is made).
  void setPreference(const std::string& key, nlohmann::json value) {
    configuration_.preferences[key] = std::move(value);
  }
  const std::shared_ptr<ScrollView>& scrollView() const { return scrollView_; }
  void setNavigationDelegate(const std::shared_ptr<NavigationDelegate>& delegate) {
    navigationDelegate_ = delegate;
  }
  std::shared_ptr<NavigationDelegate> navigationDelegate() const {
    return navigationDelegate_.lock();
  }
  // The "User-Agent" sent with requests: the base agent, then the application name.
  std::string userAgent() const;
  const std::optional<std::string>& customUserAgent() const { return customUserAgent_; }
  void setCustomUserAgent(std::optional<std::string> agent) {
    customUserAgent_ = std::move(agent);
    ScreenChanges::mark();
  }

  // Asks the delegate's policy for the request (navigation type Other), then starts it.
  void loadRequest(HttpRequest request);
  void reload();
  void stopLoading();
  bool canGoBack() const { return current_ > 0; }
  bool canGoForward() const { return current_ + 1 < static_cast<long>(history_.size()); }
  // Steps through the history; the page comes back (started, finished) on the main queue.
  void goBack();
  void goForward();

  const std::optional<std::string>& url() const { return url_; }
  const std::optional<std::string>& title() const { return title_; }
  // The text the shown page presents to a reader (its body's text, as pages are read here);
  // empty before the first page and for a page played without text.
  const std::string& pageText() const { return pageText_; }
  bool isLoading() const { return loading_; }
  double estimatedProgress() const { return progress_; }

  // Records the script; the completion gets the page's answer on the main queue (null unless a
  // test set an answer for that script).
  void evaluateJavaScript(
      const std::string& script,
      std::function<void(const nlohmann::json&, const std::optional<Error>&)> completion = nullptr);
  const std::vector<std::string>& evaluatedScripts() const { return evaluated_; }
  void setScriptAnswer(const std::string& script, nlohmann::json answer) {
    answers_[script] = std::move(answer);
  }
  // Every request loaded (with its headers as sent), oldest first.
  const std::vector<HttpRequest>& loadedRequests() const { return requests_; }
  // The user scripts run in each finished page, by page address.
  const std::vector<std::pair<std::string, std::string>>& injectedScripts() const {
    return injected_;
  }

  // What starts fetching a page once a load has begun (the program's `WebPageFetcher`); none by
  // default, so tests play each page's part.
  using PageLoader = void (*)(WebView& view, const HttpRequest& request);
  static void setPageLoader(PageLoader loader) { pageLoader_ = loader; }

  // ---- The page's part (tests, and the program's own stand-in pages)
  void pageReportsProgress(double progress);
  // The loading page has arrived: committed (it now shows `text`), user scripts at document end
  // run, finished.
  void pageFinishesLoading(std::optional<std::string> title, std::string text = {});
  // The loading page failed before (provisional) or after its content started to arrive.
  void pageFailsLoading(const Error& error, bool provisional = true);
  // A tap on a link: the delegate decides; an allowed link in a frame starts loading it.
  // The decision, or nothing while the delegate has not decided yet.
  std::optional<NavigationActionPolicy> pageActivatesLink(const std::string& url,
                                                          bool hasTargetFrame = true);
  // A page posts a message to a handler; false when no handler of that name is registered.
  bool pagePostsMessage(const std::string& name, const nlohmann::json& body,
                        const std::string& origin);

  void layoutSubviews() override;
  void describe(std::vector<std::string>& facts) const override;

 private:
  struct Entry {
    HttpRequest request;
    std::optional<std::string> title;
  };
  // Asks the delegate, then runs `allowed` when it allows.
  void decide(const NavigationAction& action, std::function<void(NavigationActionPolicy)> then);
  void start(HttpRequest request, bool fromHistory);
  void moveInHistory(long step);

  WebViewConfiguration configuration_;
  std::shared_ptr<ScrollView> scrollView_;
  std::weak_ptr<NavigationDelegate> navigationDelegate_;
  std::optional<std::string> customUserAgent_;
  std::optional<std::string> url_;
  std::optional<std::string> title_;
  std::string pageText_;
  bool loading_ = false;
  double progress_ = 0;
  std::optional<HttpRequest> pending_;
  bool pendingFromHistory_ = false;
  std::vector<Entry> history_;
  long current_ = -1;
  std::vector<HttpRequest> requests_;
  std::vector<std::string> evaluated_;
  std::map<std::string, nlohmann::json> answers_;
  std::vector<std::pair<std::string, std::string>> injected_;
  static inline PageLoader pageLoader_ = nullptr;
};

using WebViewPtr = std::shared_ptr<WebView>;

}  // namespace platform
