#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BabyTestSupport.h"
#include "account/YQBabyEditViewController.h"
#include "account/YQBabySexCell.h"
#include "account/YQBabyTextFieldCell.h"
#include "foundation/YQDBManager.h"
#include "foundation/YQDBObject.h"
#include "foundation/YQTheme.h"
#include "platform/base/Archiver.h"
#include "platform/testing/ServiceAnswers.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "records/YQBabyModel.h"
#include "service/YQAccountOutbox.h"
#include "service/YQOutbox.h"
#include "service/YQRequest.h"
#include "service/YQUnsettledCall.h"

using babytest::babyJSON;
using babytest::BabyWorld;
using babytest::ChildrenService;
using nlohmann::json;
using platform::testing::FakeAnswer;

namespace {

const platform::Color kFormDisabled = platform::Color::rgb(240, 107, 107);
constexpr const char* kBabies = "/account/v1/user/babies";

class BabyEditTest : public ::testing::Test {
 protected:
  // The form pushed over a plain screen, as the course map pushes it.
  std::shared_ptr<YQBabyEditViewController> open(const std::shared_ptr<YQBabyModel>& baby) {
    world.show(std::make_shared<platform::ViewController>());
    form = std::make_shared<YQBabyEditViewController>(baby);
    world.push(form);
    return form;
  }
  std::shared_ptr<YQBabyModel> child(const std::string& birthday, const std::string& stage = "0") {
    return YQBabyModel::fromJSON(babyJSON("12", "朵朵", birthday, stage));
  }
  std::shared_ptr<platform::TextField> nameField() {
    return form->tableView()->cellForRowAtIndexPath({0, 0})
               ? std::dynamic_pointer_cast<YQBabyTextFieldCell>(
                     form->tableView()->cellForRowAtIndexPath({0, 0}))
                     ->textField()
               : nullptr;
  }
  void typeName(const std::string& name) {
    ASSERT_TRUE(world.driver.type(nameField(), name));
    world.driver.endEditing();
  }
  // Opens the picker from its row, turns the wheel and taps "完成". The wheel turns days: the
  // time of day is the picker's own (the moment it opened, on the phone).
  void pickBirthday(const std::string& day, double secondsIntoDay = 0) {
    ASSERT_TRUE(world.driver.tap(form->tableView()->cellForRowAtIndexPath({0, 1})));
    form->datePicker()->datePicker()->pick(world.day(day) + secondsIntoDay);
    ASSERT_TRUE(world.driver.tap("完成"));
  }
  void fillNewChild() {
    typeName("朵朵");
    pickBirthday("2022-01-10");
  }
  // 添加 pressed on a new child's form: the call has left, and its answer (or what came of it)
  // reached the form before the clock moves, so that its looks are timed from then.
  void addNewChild() {
    open(nullptr);
    fillNewChild();
    tapSave();
    ASSERT_TRUE(world.waitForRequests("POST", kBabies, 1));
    ASSERT_TRUE(platform::testing::ServiceAnswers::wait());
  }
  // A late copy of a child arrives beside the one the outbox's repeat stored, or after it was
  // deleted elsewhere.
  void deleteTheStoredChildBeforeTheTwinCheck(bool arrivesFirst);
  bool popped() const { return world.top() != form; }
  void tapSave() {
    auto touch = world.driver.tap(form->doneButton());
    ASSERT_TRUE(touch) << touch.reason;
  }

  // The form says it confirms the add (its first look found nothing yet), its messages go, and
  // the user goes back.
  void leaveWhileConfirming() {
    world.driver.advance(YQUnsettledCall::kFirstLookDelay);
    // The look's answer brings the message: on a busy machine it came after the next form
    // opened, and covered it.
    ASSERT_TRUE(platform::testing::ServiceAnswers::wait());
    world.driver.settle();
    world.driver.advance(2.5);
    ASSERT_TRUE(world.driver.goBack());
    form.reset();
    world.driver.settle();
  }

  BabyWorld world;
  std::shared_ptr<YQBabyEditViewController> form;
};

TEST_F(BabyEditTest, ButtonFollowsNameBirthdayAndSex) {
  open(nullptr);
  EXPECT_EQ(form->title(), "添加宝贝");
  auto button = form->doneButton();
  EXPECT_EQ(button->title(), "添加");
  // The sex row set "1", but name and birthday are missing.
  EXPECT_EQ(form->babyModel()->sex, "1");
  EXPECT_FALSE(button->isEnabled());
  EXPECT_EQ(button->backgroundColor(), kFormDisabled);

  typeName("   ");
  pickBirthday("2022-01-10");
  EXPECT_EQ(form->babyModel()->name, "   ");
  EXPECT_FALSE(button->isEnabled()) << "a name of spaces is no name";

  ASSERT_TRUE(world.driver.clear(nameField()));
  typeName("朵朵");
  EXPECT_TRUE(button->isEnabled());
  EXPECT_EQ(button->backgroundColor(), yq_themeColor());
  EXPECT_TRUE(world.driver.findText("2022-01-10"));

  // The sex chosen in the row is the record's.
  auto sexCell =
      std::dynamic_pointer_cast<YQBabySexCell>(form->tableView()->cellForRowAtIndexPath({0, 2}));
  ASSERT_TRUE(world.driver.tap(sexCell->girlButton()));
  EXPECT_EQ(form->babyModel()->sex, "2");
}

TEST_F(BabyEditTest, EditedChildIsSavableAtOnceAndTheCallersRecordStaysUntouched) {
  auto baby = child("2022-01-10");
  open(baby);
  EXPECT_EQ(form->title(), "修改信息");
  EXPECT_EQ(form->doneButton()->title(), "保存");
  EXPECT_TRUE(form->doneButton()->isEnabled());
  ASSERT_TRUE(world.driver.clear(nameField()));
  typeName("小米");
  EXPECT_EQ(form->babyModel()->name, "小米");
  EXPECT_EQ(baby->name, "朵朵");
}

TEST_F(BabyEditTest, AddWithoutPhotoPostsOncePopsAndTellsTheApplication) {
  world.service.on("POST", kBabies,
                   FakeAnswer::json({{"baby_info", babyJSON("12", "朵朵", "2022-01-10")},
                                     {"need_qstnaire", 0}}));
  open(nullptr);
  fillNewChild();
  tapSave();
  EXPECT_FALSE(form->doneButton()->isEnabled()) << "off until the service answered";
  ASSERT_TRUE(world.waitFor([&] { return popped(); }));
  const auto posts = world.service.requests("POST", kBabies);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].json(),
            (json{{"name", "朵朵"}, {"birthday", "2022-01-10"}, {"sex", "1"}, {"avatar", ""}}));
  EXPECT_TRUE(world.service.requests("POST", "/account/v1/user/babies/avatars").empty());
  EXPECT_EQ(world.count("com.syw.babyAddNewBabyNotification"), 1);
  const auto& events = world.statistics->events();
  EXPECT_NE(std::find(events.begin(), events.end(), "begin baby.edit"), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "end baby.edit"), events.end());
}

struct OfferCase {
  const char* name;
  json answer;  // of the add
  bool offered;
};

TEST_F(BabyEditTest, AddOffersTheQuestionnaireByTheAnswerAndTheStage) {
  const std::vector<OfferCase> cases = {
      {"no need_qstnaire, stage 0",
       {{"baby_info", babyJSON("12", "朵朵", "2025-01-10", "0")}},
       true},
      {"no need_qstnaire, stage 2",
       {{"baby_info", babyJSON("12", "朵朵", "2025-01-10", "2")}},
       false},
      {"need_qstnaire 1, stage 0",
       {{"baby_info", babyJSON("12", "朵朵", "2025-01-10", "0")}, {"need_qstnaire", "1"}},
       true},
      {"need_qstnaire 0, stage 0",
       {{"baby_info", babyJSON("12", "朵朵", "2025-01-10", "0")}, {"need_qstnaire", 0}},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    world.service.on("POST", kBabies, FakeAnswer::json(c.answer));
    open(nullptr);
    fillNewChild();
    tapSave();
    ASSERT_TRUE(world.waitFor([&] { return popped() || world.driver.visibleAlert() != nullptr; }));
    if (c.offered) {
      auto alert = world.driver.visibleAlert();
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->title(), "您已成功添加宝贝");
      EXPECT_EQ(alert->message(), "通过问卷确定适合宝宝的阅读阶段");
      ASSERT_EQ(alert->actions().size(), 1u);
      EXPECT_EQ(alert->actions()[0]->title(), "立即测试");
      EXPECT_FALSE(popped());
    } else {
      EXPECT_TRUE(popped());
    }
  }
}

TEST_F(BabyEditTest, UpdateOffersTheQuestionnaireFrom36Months) {
  // 2026-06-15 now: 35 and 36 whole months old.
  for (const auto& [birthday, offered] :
       std::vector<std::pair<std::string, bool>>{{"2023-07-15", false}, {"2023-06-15", true}}) {
    SCOPED_TRACE(birthday);
    world.service.on("PUT", "/account/v1/user/babies/12",
                     FakeAnswer::json(babyJSON("12", "朵朵", birthday)));
    open(child(birthday));
    const int changes = world.count("com.syw.babyInfoChangeNotification");
    tapSave();
    ASSERT_TRUE(world.waitForMessage("编辑宝宝成功"));
    EXPECT_EQ(world.count("com.syw.babyInfoChangeNotification"), changes + 1);
    EXPECT_FALSE(popped()) << "the message shows first";
    world.driver.advance(2);
    if (offered) {
      ASSERT_TRUE(world.driver.visibleAlert());
      EXPECT_EQ(world.driver.visibleAlert()->title(), "您已成功添加宝贝");
    } else {
      EXPECT_TRUE(popped());
    }
    world.driver.advance(2);
  }
}

TEST_F(BabyEditTest, FailedUploadAndFailedSaveKeepEverythingAndUploadOnce) {
  const std::string address = world.service.url("/img/a.png");
  world.service.on("POST", "/account/v1/user/babies/avatars",
                   std::vector<FakeAnswer>{FakeAnswer::text("down", 503),
                                           FakeAnswer::json({{"avatar", address}})});
  world.service.on(
      "POST", kBabies,
      std::vector<FakeAnswer>{FakeAnswer::json({{"code", "ValidationError"}}, 400).after(0.3),
                              FakeAnswer::json({{"baby_info", babyJSON("12", "朵朵", "2022-01-10")},
                                                {"need_qstnaire", 0}})});
  open(nullptr);
  fillNewChild();
  ASSERT_TRUE(world.driver.tap(form->tableView()->cellForRowAtIndexPath({1, 0})));
  ASSERT_TRUE(world.driver.answerAlert("从相册选择"));
  ASSERT_TRUE(world.waitFor([&] { return world.picker() != nullptr; }));
  EXPECT_EQ(world.picker()->sourceType(), platform::ImagePickerSource::PhotoLibrary);
  EXPECT_TRUE(world.picker()->allowsEditing());
  world.driver.advance(1);
  // The library's photo, cropped by the user to its centred square, becomes a 90 pt avatar.
  ASSERT_TRUE(world.driver.pickImage(world.photo(300, 200)));
  world.driver.advance(1);
  // The photo is decoded off the main queue.
  ASSERT_TRUE(world.waitFor([&] { return form->avatar() != nullptr; }));
  EXPECT_EQ(form->avatar()->width(), 90);
  EXPECT_EQ(form->avatar()->height(), 90);
  EXPECT_FALSE(world.nav->presentedViewController()) << "the picker is dismissed";
  EXPECT_FALSE(world.driver.findText("添加萌宝照片")) << "the row shows the photo";

  // 1: the upload fails: no save, the photo stays, the button comes back.
  tapSave();
  ASSERT_TRUE(world.waitForMessage("头像保存失败"));
  EXPECT_TRUE(world.service.requests("POST", kBabies).empty());
  EXPECT_TRUE(form->doneButton()->isEnabled());
  EXPECT_TRUE(form->avatar());
  EXPECT_FALSE(form->isAvatarHadUpload());
  world.driver.advance(2);

  // 2: the upload succeeds, the add fails; the button stays off until the add answered.
  tapSave();
  ASSERT_TRUE(world.waitForRequests("POST", kBabies, 1));
  EXPECT_TRUE(form->isAvatarHadUpload());
  EXPECT_FALSE(form->doneButton()->isEnabled()) << "the add after the upload is still out";
  EXPECT_EQ(world.service.requests("POST", "/account/v1/user/babies/avatars").size(), 2u);
  ASSERT_TRUE(world.waitForMessage("保存失败"));
  EXPECT_EQ(world.service.requests("POST", kBabies).size(), 1u);
  EXPECT_TRUE(form->doneButton()->isEnabled());
  EXPECT_TRUE(form->isAvatarHadUpload());
  EXPECT_EQ(form->babyModel()->name, "朵朵");
  EXPECT_EQ(form->babyModel()->avatar, address);
  world.driver.advance(2);

  // 3: the retry sends the same address without a new upload.
  tapSave();
  ASSERT_TRUE(world.waitFor([&] { return popped(); }));
  EXPECT_EQ(world.service.requests("POST", "/account/v1/user/babies/avatars").size(), 2u);
  const auto posts = world.service.requests("POST", kBabies);
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[1].json()["avatar"], address);
  EXPECT_EQ(posts[1].json()["name"], "朵朵");
  EXPECT_EQ(posts[1].json()["birthday"], "2022-01-10");
}

TEST_F(BabyEditTest, ANewPhotoAfterAnUploadIsUploadedAgain) {
  world.service.on("POST", "/account/v1/user/babies/avatars",
                   FakeAnswer::json({{"avatar", world.service.url("/img/a.png")}}));
  world.service.on("POST", kBabies, FakeAnswer::json({{"code", "ValidationError"}}, 400));
  open(nullptr);
  fillNewChild();
  form->showPickerControllerWithType(platform::ImagePickerSource::PhotoLibrary);
  ASSERT_TRUE(world.waitFor([&] { return world.picker() != nullptr; }));
  world.driver.advance(1);
  ASSERT_TRUE(world.driver.pickImage(world.photo(100, 100)));
  world.driver.advance(1);
  ASSERT_TRUE(world.waitFor([&] { return form->avatar() != nullptr; }));
  tapSave();
  ASSERT_TRUE(world.waitForMessage("保存失败"));
  form->showPickerControllerWithType(platform::ImagePickerSource::PhotoLibrary);
  ASSERT_TRUE(world.waitFor([&] { return world.picker() != nullptr; }));
  world.driver.advance(1);
  ASSERT_TRUE(world.driver.pickImage(world.photo(120, 120)));
  EXPECT_TRUE(world.waitFor([&] { return !form->isAvatarHadUpload(); }));
  world.driver.advance(1);
  world.driver.advance(2);
  tapSave();
  ASSERT_TRUE(world.waitForRequests("POST", "/account/v1/user/babies/avatars", 2));
}

TEST_F(BabyEditTest, CameraPermissionStates) {
  using Status = platform::AuthorizationStatus;
  struct Case {
    const char* name;
    Status status;
    bool grant;
    bool opens;
    bool alerts;
  };
  const std::vector<Case> cases = {
      {"never asked, granted", Status::NotDetermined, true, true, false},
      {"never asked, refused", Status::NotDetermined, false, false, false},
      {"authorized", Status::Authorized, true, true, false},
      {"denied", Status::Denied, true, false, true},
      {"restricted", Status::Restricted, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& permissions = platform::Permissions::shared();
    permissions.reset();
    permissions.setCamera(c.status);
    permissions.setUserAllows(c.grant);
    open(nullptr);
    ASSERT_TRUE(world.driver.tap(form->tableView()->cellForRowAtIndexPath({1, 0})));
    auto sheet = world.driver.visibleAlert();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->actions().size(), 3u);
    ASSERT_TRUE(world.driver.answerAlert("拍照"));
    if (c.opens) {
      ASSERT_TRUE(world.waitFor([&] { return world.picker() != nullptr; }));
    } else {
      world.pause(0.1);  // an answer from the permission request would have come by now
    }
    world.driver.advance(1);
    EXPECT_EQ(permissions.timesAsked(), c.status == Status::NotDetermined ? 1 : 0);
    EXPECT_EQ(world.picker() != nullptr, c.opens);
    if (c.opens) {
      EXPECT_EQ(world.picker()->sourceType(), platform::ImagePickerSource::Camera);
      // The person takes a photo: it becomes the avatar.
      ASSERT_TRUE(world.driver.pickImage(world.photo(120, 80)));
      world.driver.advance(1);
      ASSERT_TRUE(world.waitFor([&] { return form->avatar() != nullptr; }));
      EXPECT_EQ(form->avatar()->width(), 80);
    }
    auto alert = world.driver.visibleAlert();
    EXPECT_EQ(alert != nullptr, c.alerts);
    if (alert) {
      EXPECT_EQ(alert->title(), "请到“设置-隐私-相机”选项中，允许书芽屋访问你的相机。");
      EXPECT_TRUE(alert->actionTitled("取消"));
      EXPECT_TRUE(alert->actionTitled("设置"));
      ASSERT_TRUE(world.driver.answerAlert("取消"));
    }
    if (world.nav->presentedViewController()) world.nav->dismiss(false);
    world.driver.settle();
  }
}

TEST_F(BabyEditTest, UnavailableSourceOpensNothing) {
  platform::ImagePickerController::setSourceTypeAvailable(platform::ImagePickerSource::Camera,
                                                          false);
  open(nullptr);
  form->showPickerControllerWithType(platform::ImagePickerSource::Camera);
  world.driver.advance(1);
  EXPECT_FALSE(world.picker());
  form->showPickerControllerWithType(platform::ImagePickerSource::PhotoLibrary);
  world.driver.advance(1);
  EXPECT_TRUE(world.picker()) << "the library is there";
  platform::ImagePickerController::resetSources();
}

TEST_F(BabyEditTest, ACancelledPickKeepsTheDefaultAvatar) {
  open(nullptr);
  form->showPickerControllerWithType(platform::ImagePickerSource::PhotoLibrary);
  world.driver.advance(1);
  ASSERT_TRUE(world.picker());
  ASSERT_TRUE(world.driver.tap("取消"));
  world.driver.advance(1);
  EXPECT_FALSE(world.picker());
  EXPECT_FALSE(form->avatar());
  EXPECT_TRUE(world.driver.findText("添加萌宝照片"));
}

TEST_F(BabyEditTest, QuestionnaireRunsItsQuestionsInOnePopUp) {
  const json q1 = {{"baby_id", 12},
                   {"need_qstnaire", 1},
                   {"qa",
                    {{"qst_key", "letters"},
                     {"question", "认识字母吗？"},
                     {"answers", json::array({json{{"option", "a"}, {"desc", "认识"}}})}}}};
  json q2 = q1;
  q2["qa"]["qst_key"] = "words";
  world.service.on("POST", kBabies,
                   FakeAnswer::json({{"baby_info", babyJSON("12", "朵朵", "2022-01-10")},
                                     {"need_qstnaire", 1}}));
  world.service.on("GET", "/account/v1/user/babies/12/questionnaire", FakeAnswer::json(q1));
  world.service.on("PUT", "/account/v1/user/babies/12/questionnaire/letters", FakeAnswer::json(q2));
  world.service.on("PUT", "/account/v1/user/babies/12/questionnaire/words",
                   std::vector<FakeAnswer>{FakeAnswer::json({{"code", "Busy"}}, 500),
                                           FakeAnswer::json({{"baby_id", 12},
                                                             {"need_qstnaire", 0},
                                                             {"stage", 2},
                                                             {"channel_name", "启蒙阶段"}})});
  open(nullptr);
  fillNewChild();
  tapSave();
  ASSERT_TRUE(world.waitFor([&] { return world.driver.visibleAlert() != nullptr; }));
  EXPECT_EQ(world.count("com.syw.babyAddNewBabyNotification"), 1);
  ASSERT_TRUE(world.driver.answerAlert("立即测试"));
  ASSERT_TRUE(world.waitFor([&] { return world.question->shown; }));
  EXPECT_EQ(world.question->questions.back()->qst_key, "letters");

  world.question->submit("a");
  ASSERT_TRUE(world.waitFor([&] { return world.question->questions.size() == 2; }));
  EXPECT_EQ(world.question->questions.back()->qst_key, "words");
  EXPECT_TRUE(world.question->shown);
  EXPECT_EQ(world.question->shows, 1) << "the shown pop-up takes the next question";
  EXPECT_EQ(world.questionViewsMade, 1);
  const auto answer =
      world.service.requests("PUT", "/account/v1/user/babies/12/questionnaire/letters");
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(answer[0].json(), (json{{"answer", "a"}}));

  world.question->submit("a");
  ASSERT_TRUE(world.waitForMessage("服务器忙，请稍后再试"));
  EXPECT_TRUE(world.question->shown);
  EXPECT_EQ(world.question->questions.size(), 2u);

  const int changes = world.count("com.syw.babyInfoChangeNotification");
  world.question->submit("a");
  ASSERT_TRUE(world.waitFor([&] { return !world.question->shown; }));
  EXPECT_EQ(world.count("com.syw.babyInfoChangeNotification"), changes + 1);
  auto alert = world.driver.visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "适合宝宝的学习阶段为");
  EXPECT_EQ(alert->message(), "启蒙阶段");
  ASSERT_TRUE(world.driver.answerAlert("确定"));
  ASSERT_TRUE(world.waitFor([&] { return popped(); }));
}

TEST_F(BabyEditTest, FirstQuestionThatCannotLoadKeepsTheFormOpenOnTheAddedChild) {
  world.service.on("POST", kBabies,
                   FakeAnswer::json({{"baby_info", babyJSON("12", "朵朵", "2022-01-10")}}));
  world.service.on("GET", "/account/v1/user/babies/12/questionnaire",
                   FakeAnswer::json({{"code", "Busy"}}, 500).untilReleased());
  world.service.on("PUT", "/account/v1/user/babies/12",
                   FakeAnswer::json(babyJSON("12", "朵朵", "2022-01-10", "1")));
  open(nullptr);
  fillNewChild();
  tapSave();
  ASSERT_TRUE(world.waitFor([&] { return world.driver.visibleAlert() != nullptr; }));
  ASSERT_TRUE(world.driver.answerAlert("立即测试"));
  world.driver.settle();
  EXPECT_FALSE(form->doneButton()->isEnabled()) << "off while the question is on its way";
  world.service.releaseHeld();
  ASSERT_TRUE(world.waitForMessage("服务异常，请稍后尝试"));
  EXPECT_FALSE(popped());
  EXPECT_TRUE(form->doneButton()->isEnabled());
  EXPECT_FALSE(world.question->shown);

  // The form now works on the added child: the next tap saves it, never adds a second one.
  EXPECT_FALSE(form->addBaby());
  EXPECT_EQ(form->doneButton()->title(), "保存");
  world.driver.advance(2);
  tapSave();
  ASSERT_TRUE(world.waitForRequests("PUT", "/account/v1/user/babies/12", 1));
  ASSERT_TRUE(world.waitForMessage("编辑宝宝成功"));
  EXPECT_EQ(world.service.requests("POST", kBabies).size(), 1u);
  EXPECT_EQ(world.count("com.syw.babyAddNewBabyNotification"), 1);
}

// The answer comes after the form is gone: nothing touches the form, but the child was added,
// so the lists of children hear of it.
TEST_F(BabyEditTest, AnswersAfterTheFormIsGoneTouchNoFormButReachTheLists) {
  world.service.on(
      "POST", kBabies,
      FakeAnswer::json({{"baby_info", babyJSON("12", "朵朵", "2022-01-10")}, {"need_qstnaire", 0}})
          .untilReleased());
  open(nullptr);
  fillNewChild();
  tapSave();
  std::weak_ptr<YQBabyEditViewController> weak = form;
  ASSERT_TRUE(world.driver.goBack());
  world.driver.advance(1);
  form.reset();
  world.service.releaseHeld();
  world.pause(0.5);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(world.count("com.syw.babyAddNewBabyNotification"), 1);
}

}  // namespace

// A child stored whose answer was lost (its connection closed) is not "failed": the form says it
// is being confirmed and looks among the user's children for one of its name and birthday;
// found, that is the child added: no second child is added, the form goes on as after an add.
TEST_F(BabyEditTest, AChildStoredWithItsAnswerLostIsFoundAndNotAddedTwice) {
  auto stored = std::make_shared<std::atomic<bool>>(false);
  world.service.on("POST", kBabies, [stored](const platform::testing::RecordedRequest&) {
    *stored = true;
    return FakeAnswer::droppedMidBody(
        json{{"baby_info", babyJSON("12", "朵朵", "2022-01-10")}}.dump(), 3);
  });
  world.service.on("GET", kBabies, [stored](const platform::testing::RecordedRequest&) {
    return FakeAnswer::json(*stored ? json::array({babyJSON("12", "朵朵", "2022-01-10")})
                                    : json::array());
  });
  addNewChild();
  world.driver.advance(YQUnsettledCall::kMessageGap);
  ASSERT_TRUE(world.waitForMessage(YQBabyEditViewController::kCheckingMessage));
  EXPECT_FALSE(form->doneButton()->isEnabled()) << "no second add while it is not known";
  world.driver.advance(YQUnsettledCall::kFirstLookDelay);
  ASSERT_TRUE(world.waitFor([&] { return popped(); }));
  EXPECT_EQ(world.service.requests("POST", kBabies).size(), 1u);
  EXPECT_EQ(world.count("com.syw.babyAddNewBabyNotification"), 1);
  EXPECT_EQ(form->babyModel()->baby_id, "12");
}

// A child whose look could not tell is found later while its form is still open: the form hears
// it and goes on as after an add; renamed meanwhile, it stays as the added child's edit, with
// the new name for 保存.
TEST_F(BabyEditTest, AChildFoundAfterItsFormWasToldCannotTellIsHeardThere) {
  for (const bool renamed : {false, true}) {
    SCOPED_TRACE(renamed ? "renamed meanwhile" : "as it was sent");
    const auto before = world.service.requests("POST", kBabies).size();
    auto stored = std::make_shared<std::atomic<bool>>(false);
    auto down = std::make_shared<std::atomic<bool>>(true);
    world.service.on("POST", kBabies, [stored](const platform::testing::RecordedRequest&) {
      *stored = true;
      return FakeAnswer::droppedMidBody("{}", 0);
    });
    world.service.on("GET", kBabies, [stored, down](const platform::testing::RecordedRequest&) {
      if (*down) return FakeAnswer::json({{"message", "busy"}}, 503);
      return FakeAnswer::json(*stored ? json::array({babyJSON("12", "朵朵", "2022-01-10")})
                                      : json::array());
    });
    *down = false;
    addNewChild();
    *down = true;
    world.driver.advance(YQUnsettledCall::kFirstLookDelay);
    ASSERT_TRUE(world.waitFor([&] { return form->doneButton()->isEnabled(); }))
        << "cannot tell: the press is over";
    if (renamed) {
      // Once the message that covers the screen has gone.
      world.driver.advance(YQUnsettledCall::kMessageGap);
      ASSERT_TRUE(world.driver.clear(nameField()));
      typeName("小米");
    }
    *down = false;
    world.driver.advance(YQOutbox::kRetryPause);
    if (renamed) {
      ASSERT_TRUE(world.waitFor([&] { return form->babyModel()->baby_id == "12"; }));
      EXPECT_FALSE(popped());
      EXPECT_FALSE(form->addBaby()) << "保存 now edits the child added";
      EXPECT_EQ(form->babyModel()->name, "小米");
    } else {
      ASSERT_TRUE(world.waitFor([&] { return popped(); }));
      EXPECT_EQ(form->babyModel()->baby_id, "12");
    }
    EXPECT_EQ(world.service.requests("POST", kBabies).size(), before + 1) << "added once";
  }
}

// An add whose answer was lost before the service stored it: a look before the call's life is
// over finds nothing and still cannot tell (the call may yet arrive), so 添加 stays off and
// nothing is sent; once its life is over and a look found nothing, the outbox adds the child
// again (the user pressed once), and the form goes on as after an add.
TEST_F(BabyEditTest, AChildNotStoredIsAddedAgainOnlyAfterItsCallsLife) {
  world.service.on(
      "POST", kBabies,
      std::vector<FakeAnswer>{FakeAnswer::droppedMidBody("{}", 0),
                              FakeAnswer::json({{"baby_info", babyJSON("12", "朵朵", "2022-01-10")},
                                                {"need_qstnaire", 0}})});
  addNewChild();
  world.driver.advance(YQUnsettledCall::kFirstLookDelay);
  ASSERT_TRUE(world.waitForRequests("GET", kBabies, 2));
  world.driver.settle();
  EXPECT_FALSE(form->doneButton()->isEnabled());
  EXPECT_EQ(world.service.requests("POST", kBabies).size(), 1u);
  world.driver.advance(YQRequest::kCallLife);
  ASSERT_TRUE(world.waitFor([&] { return popped(); }));
  EXPECT_EQ(world.service.requests("POST", kBabies).size(), 2u);
  EXPECT_EQ(world.count("com.syw.babyAddNewBabyNotification"), 1);
}

// 添加 of a child whose call was cut, the form left while it is confirmed, and 我的 → 添加宝宝
// with the same child: the outbox still holds the first add, so the second looks for it instead
// of adding it twice; the late call arrives, and one child is stored. The second form's picker
// may hold another time of the same day (it opened later): the same child all the same.
class BabySentAgainTest : public BabyEditTest, public ::testing::WithParamInterface<double> {};

TEST_P(BabySentAgainTest, LeavingWhileConfirmingAndAddingTheSameChildAgainStoresOne) {
  auto children = ChildrenService::on(world.service);
  addNewChild();
  leaveWhileConfirming();

  open(nullptr);
  typeName("朵朵");
  pickBirthday("2022-01-10", GetParam());
  tapSave();
  world.driver.settle();
  EXPECT_EQ(world.service.requests("POST", kBabies).size(), 1u) << "the second add looks first";
  children->arrives();
  world.driver.advance(YQRequest::kCallLife);
  ASSERT_TRUE(world.waitFor([&] { return popped(); }));
  EXPECT_EQ(world.service.requests("POST", kBabies).size(), 1u);
  EXPECT_EQ(children->count(), 1u);
}

INSTANTIATE_TEST_SUITE_P(SecondPickAtTimeOfDay, BabySentAgainTest,
                         ::testing::Values(0.0, 61.0, 13 * 3600.0));

// An add cut before the service had it, the form left (or the program ended) while it is
// confirmed: the outbox adds the child once its call's life is over, and the lists of children
// hear of it; nothing typed is lost.
class BabyLeftTest : public BabyEditTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BabyLeftTest, AChildWhoseFormWasLeftIsAddedOnceByTheOutbox) {
  auto children = ChildrenService::on(world.service);
  addNewChild();
  leaveWhileConfirming();
  if (GetParam()) {
    // The program ends and starts again.
    YQAccountOutbox::resetForTesting();
    ASSERT_TRUE(YQAccountOutbox::ofSignedInAccount()->resume());
  }
  children->store();
  world.driver.advance(YQRequest::kCallLife + YQUnsettledCall::kFirstLookDelay);
  // The service stores the child before its answer reaches the outbox: the answer is waited for.
  ASSERT_TRUE(world.waitFor([&] {
    return children->count() == 1 && world.count("com.syw.babyAddNewBabyNotification") == 1;
  })) << "the lists of children (我的) read the child the outbox added";
  world.driver.settle();
  EXPECT_EQ(children->count(), 1u);
  EXPECT_EQ(world.service.requests("POST", kBabies).size(), 2u);
  EXPECT_EQ(world.count("com.syw.babyAddNewBabyNotification"), 1);
}

INSTANTIATE_TEST_SUITE_P(FormLeftOrProgramEnded, BabyLeftTest, ::testing::Bool());

// A child whose first add was held on its way past its call's life: the outbox added it again,
// and when the held call arrives after that, the later copy is deleted once the repeat's own
// life is over: one child stays, the one the repeat stored.
TEST_F(BabyEditTest, AChildStoredAgainAfterAHeldAddKeepsOne) {
  auto children = ChildrenService::on(world.service);
  addNewChild();
  children->store();
  world.driver.advance(YQRequest::kCallLife + YQUnsettledCall::kFirstLookDelay);
  ASSERT_TRUE(world.waitFor([&] { return popped(); }));
  ASSERT_EQ(world.service.requests("POST", kBabies).size(), 2u);
  const std::string kept = form->babyModel()->baby_id.value_or("");
  children->arrives();  // the first add, held past its life
  world.driver.advance(YQRequest::kCallLife + YQOutbox::kTravelMargin);
  ASSERT_TRUE(world.waitFor([&] { return children->count() == 1; }));
  EXPECT_EQ(children->children[0].value("baby_id", ""), kept);
  ASSERT_TRUE(
      world.waitFor([] { return YQAccountOutbox::ofSignedInAccount()->unsettledCount() == 0; }));
  EXPECT_EQ(world.service.requests("DELETE", "/account/v1/user/babies/.*").size(), 1u);
}

// The user deletes (from another phone) the child the outbox's repeat stored, before the late
// copy's twin check. A late copy that stood beside it while the outbox looked may be the one the
// user chose to keep, and stays; one that came only after the delete is a twin of a deleted
// child, and goes: the removed child does not come back.
void BabyEditTest::deleteTheStoredChildBeforeTheTwinCheck(bool arrivesFirst) {
  auto children = ChildrenService::on(world.service);
  addNewChild();
  children->store();
  world.driver.advance(YQRequest::kCallLife + YQUnsettledCall::kFirstLookDelay);
  ASSERT_TRUE(world.waitFor([&] { return popped(); }));
  const std::string kept = form->babyModel()->baby_id.value_or("");
  ASSERT_FALSE(kept.empty());
  if (arrivesFirst) {
    children->arrives();  // the first add, held past its life
    world.driver.advance(YQOutbox::kTwinLookPause + 1);
    world.pause(0.2);
    children->remove(kept);
  } else {
    children->remove(kept);
    world.driver.advance(YQOutbox::kTwinLookPause + 1);
    world.pause(0.2);
    children->arrives();
  }
  world.driver.advance(YQRequest::kCallLife + YQOutbox::kTravelMargin);
  ASSERT_TRUE(
      world.waitFor([] { return YQAccountOutbox::ofSignedInAccount()->unsettledCount() == 0; }));
  world.pause(0.2);
  EXPECT_EQ(children->count(), arrivesFirst ? 1u : 0u);
  EXPECT_EQ(world.service.requests("DELETE", "/account/v1/user/babies/.*").size(),
            arrivesFirst ? 0u : 1u);
}

TEST_F(BabyEditTest, ALateCopyThatStoodBesideTheDeletedOneStays) {
  deleteTheStoredChildBeforeTheTwinCheck(true);
}

TEST_F(BabyEditTest, ALateCopyThatCameAfterTheDeleteGoes) {
  deleteTheStoredChildBeforeTheTwinCheck(false);
}

// After the outbox's repeat stored a child (its row kept until the late copy's twin check), the
// same child added from a new form is answered at once: added, and the form closes; nothing more
// is sent.
TEST_F(BabyEditTest, TheSameChildAddedWhileItsTwinsAreCheckedIsAnsweredAtOnce) {
  auto children = ChildrenService::on(world.service);
  addNewChild();
  children->store();
  world.driver.advance(YQRequest::kCallLife + YQUnsettledCall::kFirstLookDelay);
  ASSERT_TRUE(world.waitFor([&] { return popped(); }));
  world.driver.advance(3);

  open(nullptr);
  fillNewChild();
  tapSave();
  ASSERT_TRUE(world.waitFor([&] { return popped(); })) << "the press is answered";
  EXPECT_EQ(world.service.requests("POST", kBabies).size(), 2u);
  EXPECT_EQ(children->count(), 1u);
}

// A service that stores a held add exactly when the call's life ends: the look that decides a
// repeat leaves after the life and the request's travel, finds the child, and nothing is sent
// again.
TEST_F(BabyEditTest, AnAddStoredAsItsLifeEndsIsFoundAndNotSentAgain) {
  auto children = ChildrenService::on(world.service);
  addNewChild();
  world.driver.advance(YQUnsettledCall::kFirstLookDelay);
  ASSERT_TRUE(world.waitForRequests("GET", kBabies, 2));
  ASSERT_TRUE(platform::testing::ServiceAnswers::wait());
  world.driver.settle();
  world.driver.advance(YQRequest::kCallLife - YQUnsettledCall::kFirstLookDelay);
  world.pause(0.3);
  children->arrives();  // the held add, stored as its life ends
  world.driver.advance(YQOutbox::kTravelMargin + 1);
  ASSERT_TRUE(world.waitFor([&] { return popped(); }));
  EXPECT_EQ(world.service.requests("POST", kBabies).size(), 1u);
  EXPECT_EQ(children->count(), 1u);
}

namespace {
// The disk refuses the next `count` deletes of rows in `table` (through another connection: a
// trigger that fails them), and none after them.
void failNextRowDeletes(const std::filesystem::path& file, const std::string& table, int count) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_busy_timeout(db, 5000);
  const std::string sql =
      "CREATE TABLE failing_deletes (remaining INTEGER);"
      "INSERT INTO failing_deletes VALUES (" +
      std::to_string(count) +
      ");"
      "CREATE TRIGGER failing_delete BEFORE DELETE ON \"" +
      table +
      "\" WHEN (SELECT remaining FROM failing_deletes) > 0 BEGIN "
      "UPDATE failing_deletes SET remaining = remaining - 1; SELECT RAISE(FAIL, 'disk I/O error'); "
      "END;";
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
}
}  // namespace

// A child found stored whose row could not be deleted then: the user deletes the child from
// elsewhere, the program ends and starts again, and the child does not come back: the row said
// it was settled, and is only removed.
TEST_F(BabyEditTest, AChildFoundStoredIsNotAddedAgainWhenItsRowCouldNotBeDeleted) {
  auto children = ChildrenService::on(world.service);
  addNewChild();
  const std::string table = YQOutbox::tableName("9");
  // The delete fails on the main queue and once more beside it, which writes the row settled.
  failNextRowDeletes(YQDBManager::manager().databasePath(), table, 2);
  children->arrives();  // the cut add had reached the service
  world.driver.advance(YQRequest::kCallLife + YQUnsettledCall::kFirstLookDelay +
                       YQOutbox::kTravelMargin);
  ASSERT_TRUE(world.waitFor([&] { return popped(); }));
  ASSERT_EQ(YQDBManager::manager().objectsAtTable(table).value().size(), 1u) << "the delete failed";
  children->remove("12");

  // The program ends and starts again.
  YQAccountOutbox::resetForTesting();
  ASSERT_TRUE(YQAccountOutbox::ofSignedInAccount()->resume());
  world.driver.advance(YQRequest::kCallLife + YQUnsettledCall::kFirstLookDelay);
  world.pause(0.3);
  world.driver.advance(YQRequest::kCallLife);
  world.pause(0.3);
  EXPECT_EQ(world.service.requests("POST", kBabies).size(), 1u);
  EXPECT_EQ(children->count(), 0u);
  EXPECT_TRUE(YQDBManager::manager().objectsAtTable(table).valueOrEvenIfUnknown({}).empty());
}

// A child found stored while another program holds the database: the row's delete cannot wait
// on the main queue, and goes beside it, waiting for the file as long as that takes, without a
// later try of the main queue.
TEST_F(BabyEditTest, ASettledRowIsDeletedOnceTheDatabaseIsFreeWithoutAWaitOfTheMainQueue) {
  auto children = ChildrenService::on(world.service);
  addNewChild();
  const std::string table = YQOutbox::tableName("9");
  children->arrives();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(YQDBManager::manager().databasePath().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  world.driver.advance(YQRequest::kCallLife + YQUnsettledCall::kFirstLookDelay +
                       YQOutbox::kTravelMargin);
  const bool found = world.waitFor([&] { return popped(); });
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  ASSERT_TRUE(found);
  // The clock does not move: no later try is needed.
  ASSERT_TRUE(world.waitFor([&] {
    const auto rows = YQDBManager::manager().objectsAtTable(table);
    return !rows.isUnknown() && rows.valueOrEvenIfUnknown({}).empty();
  }));
  EXPECT_EQ(YQAccountOutbox::ofSignedInAccount()->unsettledCount(), 0u);
  EXPECT_EQ(world.service.requests("POST", kBabies).size(), 1u);
  EXPECT_EQ(children->count(), 1u);
}

// Rows that are not whole rows (other types, missing fields, an unknown kind or step, another
// account's) are skipped with a log line; the whole row beside them, as an earlier version wrote
// it, is resumed.
TEST_F(BabyEditTest, DamagedOutboxRowsAreSkippedAndAWholeOneIsResumed) {
  auto children = ChildrenService::on(world.service);
  children->store();
  const std::string table = YQOutbox::tableName("9");
  auto baby = YQBabyModel::fromJSON(babyJSON("", "朵朵", "2022-01-10"));
  baby->user_id = "9";
  const json whole = {
      {"key", "baby-1-1"},      {"kind", "baby"},
      {"identity", "[]"},       {"fields", {{"baby", platform::Archiver::encode(baby)}}},
      {"bound", json::array()}, {"sentAt", platform::Dates::now() - 600},
      {"repeated", false},      {"givenBack", false},
      {"sendIfAbsent", false}};
  const std::vector<json> damaged = {
      {{"key", "planted"}, {"kind", "comment"}, {"repeated", "no"}},
      {{"key", "comment-1-1"},
       {"kind", "comment"},
       {"identity", 7},
       {"fields", json::object()},
       {"bound", {"1", "2"}},
       {"sentAt", 1.0}},
      {{"key", "comment-1-2"},
       {"kind", "comment"},
       {"identity", "x"},
       {"fields", json::object()},
       {"sentAt", "x"}},
      {{"key", "baby-1-2"}, {"kind", "baby"}, {"fields", json::array()}},
      {{"key", "baby-1-3"}, {"kind", "baby"}},
      {{"key", "x-1"}, {"kind", "parcel"}, {"fields", json::object()}},
      {{"key", "baby-1-4"}, {"kind", "baby"}, {"fields", json::object()}, {"step", "dancing"}},
      {{"key", "baby-1-5"}, {"kind", "baby"}, {"fields", json::object()}, {"userId", "10"}},
      {{"key", "baby-1-6"}, {"kind", "baby"}, {"fields", json::object()}, {"storedId", 12}},
      json::array({1, 2}),
      "text",
  };
  auto& store = YQDBManager::manager();
  ASSERT_TRUE(store.insertObject(YQDBObject(whole), "baby-1-1", table));
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    ASSERT_TRUE(store.insertObject(YQDBObject(damaged[i]), "damaged-" + std::to_string(i), table));
  }
  auto outbox = YQAccountOutbox::ofSignedInAccount();
  ASSERT_TRUE(outbox->resume());
  EXPECT_EQ(outbox->unsettledCount(), 1u);
  EXPECT_TRUE(world.logMentions("not a whole row"));
  // The whole row's call left long ago: not found, it is sent again, once.
  world.driver.advance(YQOutbox::kTravelMargin + 1);
  ASSERT_TRUE(world.waitFor([&] { return children->count() == 1; }));
  world.driver.advance(YQRequest::kCallLife + YQOutbox::kTravelMargin);
  ASSERT_TRUE(world.waitFor([&] { return outbox->unsettledCount() == 0; }));
  EXPECT_EQ(world.service.requests("POST", kBabies).size(), 1u);
}
