/*
 * Puts a book's page on a test screen whose requests go to a local service, with a signed-in user
 * and recorded statistics. The constructor sets up that surrounding first, then show() puts the
 * screen up and settles it, after which top(), paths() and the helpers below read what happened.
 * Configuration, user and statistics client are process-wide, so a screen must be made after the
 * fixture.
 */
#include "BookPagesFixture.h"

#include "foundation/YQGlobalConfig.h"
#include "platform/base/Config.h"
#include "platform/base/MainQueue.h"
#include "platform/testing/ServiceAnswers.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "publish/YQWriteRecordNavView.h"
#include "service/YQAccessToken.h"

BookPagesFixture::BookPagesFixture(double width) : driver(platform::Size{width, 667}) {
  platform::Config::shared().set("service.production", service.baseURL());
  platform::Config::shared().set("service.test", service.baseURL());
  YQGlobalConfig::setProductionMode(false);
  YQGlobalConfig::saveUserId("1001");
  YQAccessToken::manager().save("token-abc");
  statistics = std::make_shared<platform::RecordingStatisticsClient>();
  platform::StatisticsClient::install(statistics);
}

BookPagesFixture::~BookPagesFixture() {
  // Calls still out are waited for while the service member is alive; the windows are hidden next,
  // and the queue then runs whatever both steps left on it.
  platform::testing::ServiceAnswers::wait(10, &service);
  for (const auto& window : platform::Application::shared().windows()) window->setHidden(true);
  platform::MainQueue::shared().runUntilIdle();
}

void BookPagesFixture::settle() {
  platform::testing::ServiceAnswers::wait(10, &service);
  driver.settle();
}

std::shared_ptr<platform::ViewController> BookPagesFixture::top() const {
  // Null until show() has put a screen up.
  return shown ? shown->navigation()->topViewController() : nullptr;
}

std::vector<std::string> BookPagesFixture::paths() const {
  std::vector<std::string> list;
  for (const auto& request : service.requests()) {
    if (request.method == "GET") list.push_back(request.path);
  }
  return list;
}

ComposeMenuState composeMenuState(const YQWriteRecordNavView& menu) {
  // A menu without a window counts as not showing.
  return {menu.isbn_id, menu.bookname, menu.delegate() != nullptr,
          menu.window() && !menu.window()->isHidden()};
}

nlohmann::json articleJson(const std::string& id, const std::string& type,
                           const nlohmann::json& changes) {
  nlohmann::json article = {{"content_id", id},
                            {"content_type", type},
                            {"title", "Title " + id},
                            {"user_name", "reader " + id},
                            {"cover_thumb", ""},
                            {"click", 12},
                            {"praise", 3},
                            {"is_visible", 1}};
  // update() replaces whole top-level values, so a null in `changes` stays in the article as null.
  article.update(changes);
  return article;
}
