/*
 * Carries each navigation from policy to outcome. A load, reload, history step or tapped link
 * first goes through decide(); once allowed to load in this view it reaches start(), which fills
 * pending_ and calls the page loader if one is set. pageFinishesLoading() or pageFailsLoading()
 * then takes pending_ and tells the delegate, while stopLoading() just drops it. Policy answers
 * may come late, so their callbacks hold the view weakly. The view must already be owned by a
 * shared_ptr when it navigates.
 */
#include "platform/ui/WebView.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/ui/ScrollView.h"

namespace platform {

namespace {
constexpr const char* kBaseUserAgent = "Mozilla/5.0 (Linux; Headless) Mobile";
// A load that has begun reads as 10 percent until the page reports its own figure.
constexpr double kStartedProgress = 0.1;
}  // namespace

// ---- UserContentController

void UserContentController::addScriptMessageHandler(
    const std::shared_ptr<ScriptMessageHandler>& handler, const std::string& name) {
  // Only a live handler is worth a warning; a name whose handler has died is reused quietly.
  // count() goes first so that operator[] does not insert an empty entry.
  if (handlers_.count(name) && !handlers_[name].expired()) {
    Log::warning("web view: a handler named \"" + name + "\" is already registered; replaced");
  }
  handlers_[name] = handler;
}

// A name stays listed after its handler has died, so deliver() can still return false for a name
// given here.
std::vector<std::string> UserContentController::messageHandlerNames() const {
  std::vector<std::string> names;
  for (auto& [name, handler] : handlers_) names.push_back(name);
  return names;
}

bool UserContentController::deliver(const ScriptMessage& message) {
  auto it = handlers_.find(message.name);
  if (it == handlers_.end()) return false;
  // The locked pointer keeps the handler alive through its call, even if it unregisters itself
  // there.
  auto handler = it->second.lock();
  if (!handler) return false;
  handler->didReceiveScriptMessage(*this, message);
  return true;
}

// ---- WebView

WebView::WebView(const Rect& frame, WebViewConfiguration configuration)
    : configuration_(std::move(configuration)), scrollView_(std::make_shared<ScrollView>()) {
  // A caller can pass a configuration with a null controller; start() and pagePostsMessage() use
  // it unchecked.
  if (!configuration_.userContentController) {
    configuration_.userContentController = std::make_shared<UserContentController>();
  }
  setFrame(frame);
  scrollView_->setAlwaysBounceVertical(true);
  addSubview(scrollView_);
}

std::string WebView::userAgent() const {
  // A custom agent replaces the whole string, application name included. Without one, the name
  // "Shop/2" gives "Mozilla/5.0 (Linux; Headless) Mobile Shop/2".
  if (customUserAgent_) return *customUserAgent_;
  std::string agent = kBaseUserAgent;
  if (configuration_.applicationNameForUserAgent) {
    agent += " " + *configuration_.applicationNameForUserAgent;
  }
  return agent;
}

// `then` gets either answer, Cancel too, so callers must test the policy. Without a delegate it
// runs before this method returns; with one, it runs when the delegate answers.
void WebView::decide(const NavigationAction& action,
                     std::function<void(NavigationActionPolicy)> then) {
  auto delegate = navigationDelegate_.lock();
  if (!delegate) return then(NavigationActionPolicy::Allow);
  // The delegate must decide once; a second answer is ignored.
  auto decided = std::make_shared<bool>(false);
  // A std::function can be copied, so the flag is shared on the heap: the first answer from
  // whichever copy counts.
  delegate->decidePolicyForNavigationAction(
      *this, action, [decided, then = std::move(then)](NavigationActionPolicy policy) {
        if (*decided) return;
        *decided = true;
        then(policy);
      });
}

void WebView::loadRequest(HttpRequest request) {
  // Set before the delegate is asked, so it judges the request with its final agent. An agent the
  // caller chose is kept.
  if (!request.valueForHeader("User-Agent")) request.setValue(userAgent(), "User-Agent");
  NavigationAction action{request, NavigationType::Other, true, true};
  std::weak_ptr<View> weak = weak_from_this();
  decide(action, [weak, request](NavigationActionPolicy policy) {
    auto self = std::static_pointer_cast<WebView>(weak.lock());
    if (self && policy == NavigationActionPolicy::Allow) self->start(request, false);
  });
}

void WebView::start(HttpRequest request, bool fromHistory) {
  // The delegate or the loader may release the last outside owner during the calls below.
  auto keep = shared_from_this();
  requests_.push_back(request);
  // A load still pending is replaced here without a failure call for it.
  pending_ = request;
  pendingFromHistory_ = fromHistory;
  url_ = request.url;
  loading_ = true;
  progress_ = kStartedProgress;
  for (auto& script : configuration_.userContentController->userScripts()) {
    if (script.injectionTime == UserScriptInjectionTime::AtDocumentStart) {
      injected_.push_back({request.url, script.source});
    }
  }
  if (auto delegate = navigationDelegate_.lock()) delegate->didStartProvisionalNavigation(*this);
  // The delegate may have stopped this load or begun one for another address in the call above;
  // the loader must not then fetch the outdated request.
  if (pageLoader_ && loading_ && url_ == request.url) pageLoader_(*this, request);
}

void WebView::reload() {
  // No page has finished yet, so there is nothing to reload.
  if (current_ < 0) return;
  HttpRequest request = history_[current_].request;
  std::weak_ptr<View> weak = weak_from_this();
  decide({request, NavigationType::Reload, true, true},
         [weak, request](NavigationActionPolicy policy) {
           auto self = std::static_pointer_cast<WebView>(weak.lock());
           // Passing true makes the finish update the current history entry instead of adding one.
           if (self && policy == NavigationActionPolicy::Allow) self->start(request, true);
         });
}

// The delegate is not told. If the page still finishes later, that is logged and dropped; a later
// failure is ignored.
void WebView::stopLoading() {
  pending_.reset();
  loading_ = false;
}

void WebView::goBack() {
  if (canGoBack()) moveInHistory(-1);
}

void WebView::goForward() {
  if (canGoForward()) moveInHistory(1);
}

void WebView::moveInHistory(long step) {
  // The position moves at once and the page follows later, so quick steps add up: from entry 2,
  // two goBack() calls leave current_ at 0 with two returns queued.
  current_ += step;
  Entry entry = history_[current_];
  std::weak_ptr<View> weak = weak_from_this();
  // A page from the history comes back without a new load, a moment later.
  MainQueue::shared().async([weak, entry] {
    auto self = std::static_pointer_cast<WebView>(weak.lock());
    if (!self) return;
    self->decide({entry.request, NavigationType::BackForward, true, true},
                 [weak, entry](NavigationActionPolicy policy) {
                   auto page = std::static_pointer_cast<WebView>(weak.lock());
                   if (!page || policy != NavigationActionPolicy::Allow) return;
                   page->start(entry.request, true);
                   // start() has to come first, because a page can finish only while pending_ is
                   // set.
                   page->pageFinishesLoading(entry.title);
                 });
  });
}

void WebView::evaluateJavaScript(
    const std::string& script,
    std::function<void(const nlohmann::json&, const std::optional<Error>&)> completion) {
  evaluated_.push_back(script);
  if (!completion) return;
  auto it = answers_.find(script);
  // The answer is picked now, so one set after this call does not change what the completion gets.
  nlohmann::json answer = it == answers_.end() ? nlohmann::json() : it->second;
  MainQueue::shared().async(
      [completion = std::move(completion), answer] { completion(answer, std::nullopt); });
}

// ---- The page's part

void WebView::pageReportsProgress(double progress) {
  // Reports outside a load are ignored, and 1.4 is stored as 1.0.
  if (loading_) progress_ = std::clamp(progress, 0.0, 1.0);
}

void WebView::pageFinishesLoading(std::optional<std::string> title, std::string text) {
  if (!pending_) {
    Log::warning("web view: a page finished while nothing was loading");
    return;
  }
  auto keep = shared_from_this();
  HttpRequest request = *pending_;
  // Cleared before any delegate call, so a second finish for the same page is turned away by the
  // check above.
  pending_.reset();
  auto delegate = navigationDelegate_.lock();
  // At commit the delegate still reads the previous title, text and history, and isLoading() is
  // true; the new values are in place by didFinishNavigation().
  if (delegate) delegate->didCommitNavigation(*this);
  if (pendingFromHistory_ && current_ >= 0) {
    history_[current_].title = title;
  } else {
    // A new page drops the entries ahead of the current one: with three entries and current_ 0,
    // one is kept, the new one is added and current_ becomes 1.
    history_.resize(static_cast<std::size_t>(current_ + 1));
    history_.push_back({request, title});
    current_ = static_cast<long>(history_.size()) - 1;
  }
  title_ = std::move(title);
  pageText_ = std::move(text);
  loading_ = false;
  progress_ = 1;
  for (auto& script : configuration_.userContentController->userScripts()) {
    if (script.injectionTime == UserScriptInjectionTime::AtDocumentEnd) {
      injected_.push_back({request.url, script.source});
    }
  }
  if (delegate) delegate->didFinishNavigation(*this);
}

void WebView::pageFailsLoading(const Error& error, bool provisional) {
  if (!pending_) return;
  auto keep = shared_from_this();
  // The state is settled before the delegate hears of the failure, so it can start another load
  // from inside that call.
  pending_.reset();
  loading_ = false;
  auto delegate = navigationDelegate_.lock();
  if (!delegate) return;
  if (provisional) {
    delegate->didFailProvisionalNavigation(*this, error);
  } else {
    delegate->didFailNavigation(*this, error);
  }
}

std::optional<NavigationActionPolicy> WebView::pageActivatesLink(const std::string& url,
                                                                 bool hasTargetFrame) {
  HttpRequest request(url);
  request.setValue(userAgent(), "User-Agent");
  // Shared because the delegate may answer after this method has returned. The caller then has
  // nothing, but an allowed link still starts loading.
  auto result = std::make_shared<std::optional<NavigationActionPolicy>>();
  std::weak_ptr<View> weak = weak_from_this();
  decide({request, NavigationType::LinkActivated, hasTargetFrame, hasTargetFrame},
         [weak, request, hasTargetFrame, result](NavigationActionPolicy policy) {
           *result = policy;
           auto self = std::static_pointer_cast<WebView>(weak.lock());
           // A link without a target frame only reports the decision; opening a window is left to
           // others.
           if (self && hasTargetFrame && policy == NavigationActionPolicy::Allow) {
             self->start(request, false);
           }
         });
  return *result;
}

bool WebView::pagePostsMessage(const std::string& name, const nlohmann::json& body,
                               const std::string& origin) {
  // The handler may release the view while it deals with the message.
  auto keep = shared_from_this();
  return configuration_.userContentController->deliver({name, body, origin, true});
}

void WebView::layoutSubviews() { scrollView_->setFrame(bounds()); }

void WebView::describe(std::vector<std::string>& facts) const {
  View::describe(facts);
  if (url_) facts.push_back("url=" + *url_);
  if (title_) facts.push_back("title=\"" + *title_ + "\"");
  if (loading_) facts.push_back("loading");
  // dump() writes JSON, so a string value appears in quotes and a flag as true or false.
  for (const auto& [key, value] : configuration_.preferences)
    facts.push_back(key + "=" + value.dump());
}

}  // namespace platform
