#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "AccountTestWorld.h"
#include "account/YQBabyPhotoPicking.h"
#include "account/YQBabyQuestionPresenting.h"
#include "foundation/YQPixelImage.h"
#include "platform/base/Dates.h"
#include "platform/base/NotificationCenter.h"
#include "records/YQQuestionModel.h"
#include "service/YQAccessToken.h"

namespace babytest {

// The questionnaire pop-up as the course map will offer it: it keeps what it was told.
class FakeQuestionView : public YQBabyQuestionPresenting {
 public:
  void setQuestion(const std::shared_ptr<YQQuestionModel>& question) override {
    questions.push_back(question);
  }
  void setDidSelectedAnswer(AnswerCallback callback) override { answer = std::move(callback); }
  void show() override {
    if (shown) return;
    shown = true;
    ++shows;
  }
  void dismiss() override {
    shown = false;
    ++dismissals;
  }
  // The user chooses `option` and submits.
  void submit(const std::string& option) { answer(questions.back()->qst_key.value_or(""), option); }

  std::vector<std::shared_ptr<YQQuestionModel>> questions;
  AnswerCallback answer;
  bool shown = false;
  int shows = 0;
  int dismissals = 0;
};

// The camera permission and the image picker, scripted: the permission answer comes on
// another thread, as on a phone.
class FakePhotoPicking : public YQBabyPhotoPicking {
 public:
  platform::AuthorizationStatus cameraAuthorization() override { return status; }
  void requestCameraAccess(std::function<void(bool)> answer) override {
    ++asks;
    const bool granted = grantWhenAsked;
    std::thread other([answer = std::move(answer), granted] { answer(granted); });
    other.join();
  }
  bool isSourceTypeAvailable(SourceType) override { return available; }
  void presentPicker(platform::ViewController& presenter, SourceType type, bool allowsEditing,
                     Finish done) override {
    presented.push_back(type);
    editingAllowed = allowsEditing;
    finish = std::move(done);
    presenter.present(std::make_shared<platform::ViewController>(), false);
  }
  // The user picks a photo of `width` × `height` points.
  void pick(int width, int height) {
    PickedMedia media;
    media.editedImage = YQPixelImage::filled(width, height, 200, 100, 50);
    finish(media);
  }

  platform::AuthorizationStatus status = platform::AuthorizationStatus::Authorized;
  bool grantWhenAsked = true;
  bool available = true;
  bool editingAllowed = false;
  int asks = 0;
  std::vector<SourceType> presented;
  Finish finish;
};

// A signed-in world with both stand-ins installed and the child notifications counted.
struct BabyWorld : accounttest::AccountWorld {
  BabyWorld() {
    platform::Dates::setTimeZone("Asia/Shanghai");
    // 2026-06-15 12:00 in Shanghai.
    platform::Dates::setNow(*platform::Dates::parse("2026-06-15 12:00", "yyyy-MM-dd HH:mm"));
    YQAccessToken::manager().save("token-1");
    YQGlobalConfig::saveUserId("9");
    YQBabyQuestionPresenting::maker() = [this] {
      ++questionViewsMade;
      return question;
    };
    YQBabyPhotoPicking::install(picking);
    for (const char* name :
         {"com.syw.babyAddNewBabyNotification", "com.syw.babyInfoChangeNotification",
          "com.syw.babyDeleteBabyNotification"}) {
      platform::NotificationCenter::defaultCenter().addObserver(
          name, this, [this, name = std::string(name)](const platform::Notification&) {
            posted.push_back(name);
          });
    }
  }
  ~BabyWorld() {
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    YQBabyPhotoPicking::install(nullptr);
    YQBabyQuestionPresenting::maker() = nullptr;
    platform::Dates::setNow(std::nullopt);
    platform::Dates::setTimeZone("");
  }

  double day(const std::string& text) const { return *platform::Dates::parse(text, "yyyy-MM-dd"); }
  int count(const std::string& name) const {
    int n = 0;
    for (const auto& p : posted) n += p == name;
    return n;
  }

  std::shared_ptr<FakeQuestionView> question = std::make_shared<FakeQuestionView>();
  std::shared_ptr<FakePhotoPicking> picking = std::make_shared<FakePhotoPicking>();
  int questionViewsMade = 0;
  std::vector<std::string> posted;
};

// A child as the service sends it.
inline nlohmann::json babyJSON(const std::string& id, const std::string& name,
                               const std::string& birthday, const std::string& stage = "0") {
  return {{"baby_id", id}, {"name", name}, {"birthday", birthday}, {"sex", "2"}, {"stage", stage}};
}

}  // namespace babytest
