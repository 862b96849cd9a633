// The sample service's faults of one call, which let a person watch the application meet a lost
// or odd answer: each meets the first publish call alone, with or without its record stored.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "SampleServiceWorld.h"
#include "platform/base/Crypto.h"
#include "platform/base/Text.h"

namespace servertest {
namespace {

using nlohmann::json;
using Options = sywservice::ServiceOptions;

class ServiceFaultsTest : public SampleServiceWorld {
 protected:
  void startWith(std::function<void(Options&)> fault) {
    stop();
    faults = std::move(fault);
    start();
    const json account = signIn();
    headers = {
        {"Authorization", "YWAPI " + platform::Crypto::base64Encode(std::string(kUserId) + ":" +
                                                                    account.value("token", ""))}};
  }
  httplib::Result publish(const std::string& text) {
    httplib::Client client("127.0.0.1", service->port());
    const json body = {{"content_type", "5"}, {"is_open", "1"}, {"content", text}};
    return client.Post("/syw/v2/contents", headers, body.dump(), "application/json");
  }
  // The records of the user's own time line with this text.
  int recordsOf(const std::string& text) {
    httplib::Client client("127.0.0.1", service->port());
    auto answer = client.Get("/syw/v2/user/contents?offset=0", headers);
    if (!answer || answer->status != 200) return -1;
    int count = 0;
    const json page = json::parse(answer->body);
    for (const auto& item : page.at("items")) {
      if (platform::Text::describe(item, "summary") == text) ++count;
    }
    return count;
  }
  httplib::Headers headers;
};

TEST_F(ServiceFaultsTest, TheFirstPublishCallMeetsItsFaultAndTheNextOneIsAnsweredWhole) {
  struct Case {
    std::string name;
    std::function<void(Options&)> fault;
    int status;  // of the first call; 0: no answer could be read
    int stored;  // records of the first call
  };
  const std::vector<Case> cases = {
      {"answered once, nothing stored", [](Options& o) { o.publishAnswerOnce = 503; }, 503, 0},
      {"a status the client cannot read", [](Options& o) { o.publishAnswerOnce = 1000; }, 0, 0},
      {"answered once after storing", [](Options& o) { o.publishAnswerOnceAfterStoring = 502; },
       502, 1},
      {"its answer lost after storing", [](Options& o) { o.publishAnswerLostOnce = true; }, 0, 1},
      {"its connection closed before the status line after storing",
       [](Options& o) { o.publishClosedOnce = true; }, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startWith(c.fault);
    const std::string text = "晚安 " + c.name;
    auto first = publish(text);
    if (c.status == 0) {
      EXPECT_TRUE(!first || first->status < 100 || first->status > 599)
          << (first ? first->status : 0);
    } else {
      ASSERT_TRUE(first);
      EXPECT_EQ(first->status, c.status);
    }
    EXPECT_EQ(recordsOf(text), c.stored);
    auto second = publish(text);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 200);
    EXPECT_TRUE(json::parse(second->body).contains("content_id"));
    EXPECT_EQ(recordsOf(text), c.stored + 1);
  }
}

// The first cover upload is stored and answered with an empty cover; the next one names its
// picture.
TEST_F(ServiceFaultsTest, TheFirstCoverIsAnsweredEmptyAndTheNextWhole) {
  startWith([](Options& o) { o.coverAnswerEmptyOnce = true; });
  auto upload = [&] {
    httplib::Client client("127.0.0.1", service->port());
    std::ifstream in(Options::defaultResourcesDir() / "sample/camera/isbn-9787535342690.png",
                     std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), {});
    const httplib::MultipartFormDataItems items = {{"cover", png, "cover.png", "image/png"}};
    return client.Post("/syw/v2/contents/cover", headers, items);
  };
  auto first = upload();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);
  EXPECT_EQ(json::parse(first->body).value("cover", "none"), "");
  auto second = upload();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->status, 200);
  EXPECT_NE(json::parse(second->body).value("cover", ""), "");
}

// `--answer-lost-once` cuts the answer of the first call of each kind named, once it is stored;
// the kinds not named, and the next call of each, are answered whole.
TEST_F(ServiceFaultsTest, TheFirstAddOfANamedKindIsStoredAndItsAnswerLost) {
  startWith([](Options& o) { o.answerLostOnce = {"comment", "child"}; });
  auto record = publish("有评论的一条");
  ASSERT_TRUE(record && record->status == 200);
  const std::string contentId = json::parse(record->body).value("content_id", "");
  struct Kind {
    std::string name;
    std::string path;  // where it is added and listed
    json body;
    std::string listKey;  // the list's key in the listing (none: the listing is the list)
    std::string field;    // what tells this one from the others in the list
  };
  const std::vector<Kind> kinds = {
      {"comment",
       "/syw/v2/contents/" + contentId + "/comments",
       {{"content", "好书"}},
       "items",
       "content"},
      {"child",
       "/account/v1/user/babies",
       {{"name", "朵朵"}, {"birthday", "2022-01-10"}},
       "",
       "name"},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    httplib::Client client("127.0.0.1", service->port());
    auto listed = [&] {
      auto answer = client.Get(kind.path + "?offset=0", headers);
      if (!answer || answer->status != 200) return -1;
      const json page = json::parse(answer->body);
      const json& list = kind.listKey.empty() ? page : page.at(kind.listKey);
      return static_cast<int>(std::count_if(list.begin(), list.end(), [&](const json& item) {
        return item.value(kind.field, "") == kind.body.at(kind.field);
      }));
    };
    const int before = listed();
    auto first = client.Post(kind.path, headers, kind.body.dump(), "application/json");
    EXPECT_TRUE(!first || first->status != 200 || !json::accept(first->body))
        << "the answer is cut";
    EXPECT_EQ(listed(), before + 1) << "stored";
    auto second = client.Post(kind.path, headers, kind.body.dump(), "application/json");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 200);
    EXPECT_TRUE(json::accept(second->body));
    EXPECT_EQ(listed(), before + 2);
  }
  EXPECT_EQ(publish("不受影响")->status, 200) << "a kind not named is answered whole";
}

}  // namespace
}  // namespace servertest
