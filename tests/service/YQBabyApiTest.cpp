/*
 * Checks the calls on a user's children: listing, reading, adding, changing, deleting, the
 * questionnaire and the avatar upload. Small handlers turn each kind of result into JSON, so that
 * one table can state the request, the answers and the reported values of an operation side by
 * side. A second table covers calls that lack an argument and must send nothing. Field conversions
 * and the upload have tests of their own, because they look at whole records, the log and the
 * parts of the request.
 */
#include <gtest/gtest.h>

#include "ApiTables.h"
#include "platform/base/Dates.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "service/YQBabyApi.h"

namespace yq_baby_api_test {

using apitables::field;
using apitables::fieldOf;
using apitables::fieldsOf;
using apitables::Report;
using nlohmann::json;
using platform::testing::FakeAnswer;
using Row = apitables::Row<YQBabyApi>;
using ApiCall = std::function<void(YQBabyApi&, apitables::Report)>;

namespace {

// Fixes the time zone, because a birthday is held as an instant but sent as a day: under UTC the
// child made by fullBaby would be sent as born on 2015-03-04. The zone is set for the whole
// process, so it is cleared again before the base class tears down.
class YQBabyApiTest : public apitables::ApiTableTest {
 protected:
  void SetUp() override {
    ApiTableTest::SetUp();
    platform::Dates::setTimeZone("Asia/Shanghai");
  }
  void TearDown() override {
    platform::Dates::setTimeZone("");
    ApiTableTest::TearDown();
  }
};

// As with the other list handlers, null means that the load failed and [] that there are no
// children.
auto babiesDone(const Report& report) {
  return [report](std::optional<YQBabyApi::Babies> babies) {
    report(fieldsOf(babies, &YQBabyModel::baby_id));
  };
}
auto babyDone(const Report& report) {
  return
      [report](std::shared_ptr<YQBabyModel> baby) { report(fieldOf(baby, &YQBabyModel::baby_id)); };
}
// What an add made, or "not there" (refused), or "cannot tell" (it may have been stored).
auto addDone(const Report& report) {
  // Keeps three ends apart. A refusal with 400 or 409 is "not there", even when its body carries a
  // baby_info. A 200 whose body is not the expected object is "cannot tell", since the service may
  // have stored the child although the answer cannot be read.
  return [report](YQBabyApi::Added added) {
    switch (added.state()) {
      case YQBabyApi::Added::State::Found:
        // The value is read only in the Found state; the other two have no child to report.
        report(json::array({fieldOf(added.value().baby, &YQBabyModel::baby_id),
                            field(added.value().needQstnaire)}));
        return;
      case YQBabyApi::Added::State::Absent:
        report("not there");
        return;
      case YQBabyApi::Added::State::Unknown:
        report("cannot tell");
        return;
    }
  };
}
auto flagDone(const Report& report) {
  return [report](bool flag) { report(flag); };
}
// Reports three fields, because the two questionnaire calls fill different ones: a question
// carries qst_key and no channel_name, a committed answer the reverse. Whichever is missing shows
// as "(no value)", while a missing step as a whole is null.
auto questionDone(const Report& report) {
  return [report](std::shared_ptr<YQQuestionModel> step) {
    report(step ? json::array({fieldOf(step, &YQQuestionModel::need_qstnaire),
                               fieldOf(step, &YQQuestionModel::qst_key),
                               fieldOf(step, &YQQuestionModel::channel_name)})
                : json());
  };
}

// A child as the service writes it: sex as a word and is_selected as a number, both of which the
// mapping turns into the strings of the record.
json baby(const std::string& id, const std::string& name) {
  return {{"baby_id", id}, {"name", name}, {"sex", "女"}, {"is_selected", 1}};
}
// An error answer that the child mapping would accept: it must still not become a child.
const json kMappableError = {{"code", "NotFound"}, {"message", "没有这个孩子"}};

// 5 March 2015, half past midnight in Shanghai: still 4 March in UTC.
std::shared_ptr<YQBabyModel> fullBaby() {
  // A new record on each call, so a test may change its copy without touching another's.
  auto child = std::make_shared<YQBabyModel>();
  child->baby_id = "12";
  child->name = "朵朵";
  child->birthday = records::Date{*platform::Dates::parse("2015-03-05 00:30", "yyyy-MM-dd HH:mm")};
  child->sex = "2";
  child->avatar = "https://img.example/b.png";
  child->is_selected = "1";
  return child;
}

}  // namespace

TEST_F(YQBabyApiTest, EveryOperationSendsItsRowAndDecodesItsAnswers) {
  // The qst_key sits inside "qa" here, yet is expected on the step itself, so the mapping has to
  // lift it out. The number 1 of need_qstnaire is expected as "1".
  const json question = {{"baby_id", 12},
                         {"need_qstnaire", 1},
                         {"qa",
                          {{"question", "孩子认识字母吗？"},
                           {"qst_key", "letters"},
                           {"answers", json::array({json{{"option", "a"}, {"desc", "认识"}}})}}}};
  const json result = {
      {"baby_id", 12}, {"need_qstnaire", 0}, {"stage", 2}, {"channel_name", "启蒙阶段"}};
  // An add sends neither baby_id nor is_selected; an update sends is_selected in the body and puts
  // the id in the path. An add without a record is still sent, with empty texts and sex "1".
  // Refused answers often carry a body that would map to a child or a list, so a row passes only
  // if the status is looked at before the body.
  const std::vector<Row> rows = {
      {"getAllBabies", [](YQBabyApi& api, Report r) { api.getAllBabies(babiesDone(r)); }, "GET",
       "/account/v1/user/babies", true, nullptr,
       FakeAnswer::json(json::array({baby("1", "A"), baby("2", "B")})), json::array({"1", "2"}),
       FakeAnswer::json(json::array({baby("1", "A")}), 404), nullptr, nullptr,
       "request error:*"},
      // An answer that is no list of children is a failed load, never "no children": the
      // caller would erase the stored ones.
      {"getAllBabies answered with an object",
       [](YQBabyApi& api, Report r) { api.getAllBabies(babiesDone(r)); }, "GET",
       "/account/v1/user/babies", true, nullptr, FakeAnswer::json(baby("1", "A")), nullptr,
       FakeAnswer::json(kMappableError, 400), nullptr, nullptr, "request error:*"},
      {"getAllBabies answered with an empty list",
       [](YQBabyApi& api, Report r) { api.getAllBabies(babiesDone(r)); }, "GET",
       "/account/v1/user/babies", true, nullptr, FakeAnswer::json(json::array()), json::array(),
       FakeAnswer::json(json::array(), 403), nullptr, nullptr, "request error:*"},
      {"getAllBabies whose second child does not map",
       [](YQBabyApi& api, Report r) { api.getAllBabies(babiesDone(r)); }, "GET",
       "/account/v1/user/babies", true, nullptr,
       FakeAnswer::json(json::array({baby("1", "A"), json{{"baby_id", "2"}, {"name", 5}}})),
       nullptr, FakeAnswer::json(json::array(), 403), nullptr, nullptr, "request error:*"},
      {"getWithBabyId", [](YQBabyApi& api, Report r) { api.getWithBabyId("12", babyDone(r)); },
       "GET", "/account/v1/user/babies/12", true, nullptr, FakeAnswer::json(baby("12", "朵朵")),
       "12", FakeAnswer::json(kMappableError, 404), nullptr, nullptr},
      {"getWithBabyId with an id that is no path segment",
       [](YQBabyApi& api, Report r) { api.getWithBabyId("1/../2?x", babyDone(r)); }, "GET",
       "/account/v1/user/babies/1%2F..%2F2%3Fx", true, nullptr,
       FakeAnswer::json(json::array({baby("12", "朵朵")})), nullptr,
       FakeAnswer::json(kMappableError, 404), nullptr, nullptr},
      {"addWithModel",
       [](YQBabyApi& api, Report r) { api.addWithModel(fullBaby(), addDone(r)); }, "POST",
       "/account/v1/user/babies", true,
       {{"name", "朵朵"},
        {"birthday", "2015-03-05"},
        {"sex", "2"},
        {"avatar", "https://img.example/b.png"}},
       FakeAnswer::json({{"baby_info", baby("12", "朵朵")}, {"need_qstnaire", 1}}),
       json::array({"12", "1"}),
       FakeAnswer::json({{"code", "ValidationError"}, {"baby_info", baby("12", "朵朵")}}, 400),
       "not there", "cannot tell"},
      {"addWithModel without a record",
       [](YQBabyApi& api, Report r) { api.addWithModel(nullptr, addDone(r)); }, "POST",
       "/account/v1/user/babies", true,
       {{"name", ""}, {"birthday", ""}, {"sex", "1"}, {"avatar", ""}},
       FakeAnswer::json({{"baby_info", baby("13", "")}}), json::array({"13", "(null)"}),
       FakeAnswer::json(kMappableError, 409), "not there", "cannot tell"},
      {"addWithModel answered 200 with no object",
       [](YQBabyApi& api, Report r) { api.addWithModel(fullBaby(), addDone(r)); }, "POST",
       "/account/v1/user/babies", true,
       {{"name", "朵朵"},
        {"birthday", "2015-03-05"},
        {"sex", "2"},
        {"avatar", "https://img.example/b.png"}},
       FakeAnswer::json(json::array({"12"})), "cannot tell", FakeAnswer::json(kMappableError, 409),
       "not there", "cannot tell"},
      {"updateWithModel",
       [](YQBabyApi& api, Report r) { api.updateWithModel(fullBaby(), babyDone(r)); }, "PUT",
       "/account/v1/user/babies/12", true,
       {{"name", "朵朵"},
        {"birthday", "2015-03-05"},
        {"sex", "2"},
        {"avatar", "https://img.example/b.png"},
        {"is_selected", "1"}},
       FakeAnswer::json(baby("12", "朵朵")), "12", FakeAnswer::json(kMappableError, 404),
       nullptr, nullptr, "request error:*, at:editWithRequest:done:"},
      {"updateWithModel of a sparse record",
       [](YQBabyApi& api, Report r) {
         // Only the id is set, and the update still sends every field: empty name, birthday and
         // avatar, sex "1", is_selected "0". Unset fields are not left out of the body, so a
         // caller who means to change one field must pass a full record.
         auto child = std::make_shared<YQBabyModel>();
         child->baby_id = "12";
         api.updateWithModel(child, babyDone(r));
       },
       "PUT", "/account/v1/user/babies/12", true,
       {{"name", ""}, {"birthday", ""}, {"sex", "1"}, {"avatar", ""}, {"is_selected", "0"}},
       FakeAnswer::json(baby("12", "朵朵")), "12", FakeAnswer::json(kMappableError, 400),
       nullptr, nullptr},
      {"deleteWithBabyId",
       [](YQBabyApi& api, Report r) { api.deleteWithBabyId("12", flagDone(r)); }, "DELETE",
       "/account/v1/user/babies/12", true, nullptr, FakeAnswer::empty(204), true,
       FakeAnswer::json(kMappableError, 404), false, false},
      {"getSurveyWithBabyId",
       [](YQBabyApi& api, Report r) { api.getSurveyWithBabyId("12", questionDone(r)); }, "GET",
       "/account/v1/user/babies/12/questionnaire", true, nullptr, FakeAnswer::json(question),
       json::array({"1", "letters", "(no value)"}), FakeAnswer::json(question, 404), nullptr,
       nullptr, "upload error:*, at:getSurveyWithBabyId:done:"},
      {"commitSurveyWithBabyId",
       [](YQBabyApi& api, Report r) {
         // The key of the question becomes the last path segment, while the chosen option travels
         // in the body as "answer".
         api.commitSurveyWithBabyId("12", "letters", "a", questionDone(r));
       },
       "PUT", "/account/v1/user/babies/12/questionnaire/letters", true, {{"answer", "a"}},
       FakeAnswer::json(result), json::array({"0", "(no value)", "启蒙阶段"}),
       FakeAnswer::json(result, 400), nullptr, nullptr,
       "upload error:*, at:commitSurveyWithBabyId:qst_key:option:done:"},
  };
  runTable(rows);
}

TEST_F(YQBabyApiTest, AMissingRequiredArgumentSendsNothing) {
  using Call = std::pair<std::string, std::function<void(YQBabyApi&, Report)>>;
  // Each call leaves out one argument and gives the rest, so the missing one alone must stop it.
  // An add without a record is not among them, because it does send a request with default values.
  const std::vector<Call> calls = {
      {"getAllBabies: no done", [](YQBabyApi& api, Report) { api.getAllBabies(nullptr); }},
      {"getWithBabyId: no id",
       [](YQBabyApi& api, Report r) { api.getWithBabyId(std::nullopt, babyDone(r)); }},
      {"addWithModel: no done",
       [](YQBabyApi& api, Report) { api.addWithModel(fullBaby(), nullptr); }},
      {"updateWithModel: no record",
       [](YQBabyApi& api, Report r) { api.updateWithModel(nullptr, babyDone(r)); }},
      {"updateWithModel: no baby_id",
       [](YQBabyApi& api, Report r) {
         // The record is complete but for its id. An update needs the id for its path, so there is
         // no address to send this one to.
         auto child = fullBaby();
         child->baby_id.reset();
         api.updateWithModel(child, babyDone(r));
       }},
      {"updateWithModel: no done",
       [](YQBabyApi& api, Report) { api.updateWithModel(fullBaby(), nullptr); }},
      {"deleteWithBabyId: no id",
       [](YQBabyApi& api, Report r) { api.deleteWithBabyId(std::nullopt, flagDone(r)); }},
      {"uploadAvatar: no image",
       [](YQBabyApi& api, Report r) {
         api.uploadAvatar(nullptr, [r](std::shared_ptr<YQAvatarModel>) { r(nullptr); });
       }},
      {"getSurveyWithBabyId: no id",
       [](YQBabyApi& api, Report r) { api.getSurveyWithBabyId(std::nullopt, questionDone(r)); }},
      {"commitSurveyWithBabyId: no option",
       [](YQBabyApi& api, Report r) {
         // The address could be built from the id and the key, but there would be no answer to put
         // in the body.
         api.commitSurveyWithBabyId("12", "letters", std::nullopt, questionDone(r));
       }},
      {"commitSurveyWithBabyId: no key",
       [](YQBabyApi& api, Report r) {
         api.commitSurveyWithBabyId("12", std::nullopt, "a", questionDone(r));
       }},
  };
  // Listing the children needs nothing but a handler, which makes it a simple complete call to set
  // beside the incomplete ones.
  const ApiCall sentinel = [](YQBabyApi& api, Report r) { api.getAllBabies(babiesDone(r)); };
  expectNothingSent(calls, sentinel);
}

TEST_F(YQBabyApiTest, ChildrenMapWithTheirConversions) {
  // One child in the service's own form, with a field for each conversion: the word 女 becomes "2",
  // the number 1 becomes "1", read_rank lands in readRank, and the day becomes an instant.
  world.service.on("GET", "/account/v1/user/babies",
                   FakeAnswer::json(json::array({json{{"baby_id", "1"},
                                                      {"name", "朵朵"},
                                                      {"sex", "女"},
                                                      {"birthday", "2015-03-05"},
                                                      {"is_selected", 1},
                                                      {"read_rank", "80%"}}})));
  std::optional<YQBabyApi::Babies> babies;
  // Kept apart from the list, because an absent list is an answer too; waiting for the list itself
  // would run into the time limit after a failed load.
  bool called = false;
  YQBabyApi api;
  api.getAllBabies([&](std::optional<YQBabyApi::Babies> list) {
    called = true;
    babies = std::move(list);
  });
  // The handler writes to locals by reference, so they must stay in scope until it has run.
  ASSERT_TRUE(servicetest::waitFor([&] { return called; }));
  ASSERT_TRUE(babies);
  ASSERT_EQ(babies->size(), 1u);
  const auto& child = *babies->front();
  EXPECT_EQ(child.sex, "2");
  EXPECT_EQ(child.is_selected, "1");
  EXPECT_EQ(child.readRank, "80%");
  ASSERT_TRUE(child.birthday);
  // The day is formatted in the zone the fixture set, the same one it was read in, so it comes
  // back unchanged.
  EXPECT_EQ(platform::Dates::format(child.birthday->secondsSince1970, "yyyy-MM-dd"), "2015-03-05");
}

TEST_F(YQBabyApiTest, ChildAvatarUploadGoesToTheChildrensAddress) {
  platform::Application::shared().resetForTesting();
  auto window = std::make_shared<platform::Window>(platform::Display::main().bounds());
  window->setRootViewController(std::make_shared<platform::ViewController>());
  window->makeKeyAndVisible();

  // The two answers are meant for the two uploads in turn: the first gets an address, the second a
  // 503.
  world.service.on(
      "POST", "/account/v1/user/babies/avatars",
      std::vector<FakeAnswer>{FakeAnswer::json({{"avatar", "https://img.example/b.png"}}),
                              FakeAnswer::text("down", 503)});
  const auto image = YQPixelImage::filled(2, 2, 1, 2, 3);
  std::vector<std::shared_ptr<YQAvatarModel>> avatars;
  for (int i = 0; i < 2; ++i) {
    auto api = std::make_unique<YQBabyApi>();
    api->uploadAvatar(image, [&](std::shared_ptr<YQAvatarModel> avatar) {
      avatars.push_back(std::move(avatar));
    });
    // The api object goes away while its upload is under way; the handler must be called all the
    // same.
    api.reset();
    // Waits for this upload before the next one starts, so the first answer belongs to avatars[0]
    // and the second to avatars[1].
    ASSERT_TRUE(servicetest::waitFor([&] { return avatars.size() == std::size_t(i) + 1; }));
  }
  ASSERT_TRUE(avatars[0]);
  // The service's "avatar" field ends up in the model's url.
  EXPECT_EQ(avatars[0]->url, "https://img.example/b.png");
  // The handler is called for the failed upload as well, with null; that is why the vector still
  // grows to two.
  EXPECT_FALSE(avatars[1]);
  ASSERT_FALSE(log.empty());
  // rfind with position 0 tests only the start of the line. The start and the tail naming the call
  // are checked separately, which leaves the error text between them free to vary.
  EXPECT_EQ(log.back().rfind("upload error:", 0), 0u) << log.back();
  EXPECT_NE(log.back().find(", at:uploadAvatar:done:"), std::string::npos) << log.back();
  // This is the second upload, the one that failed. What it sent is still complete: a single part
  // named "avatar" and the authorization header.
  auto request = world.service.lastRequest();
  ASSERT_EQ(request->parts.size(), 1u);
  EXPECT_EQ(request->parts[0].name, "avatar");
  EXPECT_EQ(request->header("Authorization"), apitables::expectedAuthorization());
  platform::MainQueue::shared().advance(1);
  platform::Application::shared().resetForTesting();
}

}  // namespace yq_baby_api_test
