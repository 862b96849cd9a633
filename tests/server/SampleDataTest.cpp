// The sample data as a reader meets it through the application's own API classes: article
// bodies at page addresses the service answers, plain text where a body is no page, children's
// ranks and the time lines' dates in the forms the screens show.
#include <httplib.h>

#include <regex>

#include "SampleServiceWorld.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/WebPageFetcher.h"
#include "platform/ui/WebView.h"
#include "records/YQBabyModel.h"
#include "records/YQContentDetailModel.h"
#include "records/YQUserArticleModel.h"
#include "server/ServiceStore.h"
#include "server/routes/RouteHelpers.h"
#include "service/YQBabyApi.h"
#include "service/YQContentApi.h"

namespace servertest {
namespace {

using nlohmann::json;
using Detail = std::shared_ptr<YQContentDetailModel>;

class SampleDataTest : public SampleServiceWorld {
 protected:
  SampleDataTest() { signIn(); }

  Detail detail(const std::string& id) {
    return std::get<0>(ask<Detail, std::optional<std::string>>(
        [&](auto done) { contents.getDetailWithId(id, done); }));
  }
  // The stored contents that pass `keep`.
  std::vector<json> stored(const std::function<bool(const json&)>& keep) {
    return service->store().list("content", keep);
  }

  YQContentApi contents;
};

// Every body that is a page is an address the service answers with an HTML page holding the
// article's title, and the page loads in the web page stand-in; a columnist's article among
// them.
TEST_F(SampleDataTest, ArticleBodiesArePagesTheServiceAnswers) {
  const auto pages = stored([](const json& c) {
    return sywservice::routes::textOf(c, "is_html") == "1" &&
           sywservice::routes::textOf(c, "is_open") != "0";
  });
  ASSERT_GE(pages.size(), 10u);
  std::size_t columnists = 0;
  httplib::Client reader("127.0.0.1", service->port());
  for (const auto& content : pages) {
    const std::string id = content.at("content_id");
    SCOPED_TRACE(id);
    auto record = detail(id);
    if (!record) continue;  // a record for readers who have its book
    ASSERT_TRUE(record->content);
    if (record->content->empty()) continue;  // an article without a body, kept so
    const std::string address = service->baseURL() + "/syw/article/" + id;
    EXPECT_EQ(*record->content, address);
    auto page = reader.Get(("/syw/article/" + id).c_str());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_TRUE(page->get_header_value("Content-Type").starts_with("text/html"));
    EXPECT_NE(page->body.find("<title>" + record->title.value_or("?") + "</title>"),
              std::string::npos)
        << page->body;
    if (content.value("is_columnist", "") == "1") ++columnists;
  }
  EXPECT_GE(columnists, 5u);

  // The columnist article "给孩子读绘本时，先别急着翻译" loads in the web view with its title.
  platform::WebPageFetcher::install();
  auto web = std::make_shared<platform::WebView>();
  web->loadRequest(platform::HttpRequest(*detail("5201")->content));
  ASSERT_TRUE(platform::MainQueue::shared().runUntil([&] { return !web->isLoading(); }, 20));
  EXPECT_EQ(web->title(), "给孩子读绘本时，先别急着翻译");
  platform::WebPageFetcher::uninstall();

  // No page for an unknown id or a record whose body is no page.
  for (const char* path : {"/syw/article/99999", "/syw/article/5202"}) {
    auto missing = reader.Get(path);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404) << path;
  }
}

// A body that is no page is plain text: no tags in what the reader sees.
TEST_F(SampleDataTest, BodiesThatAreNoPagesArePlainText) {
  const auto plain =
      stored([](const json& c) { return sywservice::routes::textOf(c, "is_html") == "0"; });
  ASSERT_GE(plain.size(), 20u);
  for (const auto& content : plain) {
    const std::string text = content.value("content", "");
    EXPECT_EQ(text.find('<'), std::string::npos) << content.at("content_id") << ": " << text;
  }
  auto first = detail("5001");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->content, "Tom 的第一本绘本");
}

// A child's rank is the share of children it passed ("超过了\n35%的宝贝"); the time lines give
// each record's day as month and day, which fits the date label.
TEST_F(SampleDataTest, RanksArePercentagesAndTimeLineDatesAreDays) {
  YQBabyApi babies;
  auto ann = std::make_shared<YQBabyModel>();
  ann->name = "Ann";
  auto made = ask1<YQBabyApi::Added>([&](auto done) { babies.addWithModel(ann, done); });
  ASSERT_TRUE(made.isFound());
  auto added = made.value().baby;
  EXPECT_EQ(added->readRank, "0%") << "a new child has passed nobody yet";
  auto children =
      ask1<std::optional<YQBabyApi::Babies>>([&](auto done) { babies.getAllBabies(done); });
  ASSERT_TRUE(children && children->size() >= 3);
  for (const auto& child : *children) {
    EXPECT_TRUE(std::regex_match(child->readRank.value_or(""), std::regex(R"(\d{1,3}%)")))
        << child->readRank.value_or("(none)");
  }
  auto [articles, next] = ask<std::vector<std::shared_ptr<YQUserArticleModel>>, std::string>(
      [&](auto done) { contents.getCurrentUserArticlesWithIndex(std::nullopt, done); });
  ASSERT_FALSE(articles.empty());
  for (const auto& article : articles) {
    EXPECT_TRUE(std::regex_match(article->pub_time.value_or(""), std::regex(R"(\d\d-\d\d)")))
        << article->pub_time.value_or("(none)");
  }
}

}  // namespace
}  // namespace servertest
