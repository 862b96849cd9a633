#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "AccountTestWorld.h"
#include "account/YQBabyQuestionPresenting.h"
#include "foundation/YQPixelImage.h"
#include "platform/base/Dates.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Permissions.h"
#include "platform/testing/FakeService.h"
#include "platform/ui/ImagePickerController.h"
#include "records/YQQuestionModel.h"
#include "service/YQAccessToken.h"
#include "service/YQAccountOutbox.h"
#include "service/YQOutbox.h"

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

// A signed-in world with the pop-up stand-in installed, the camera allowed and the child
// notifications counted.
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
    platform::Permissions::shared().setCamera(platform::AuthorizationStatus::Authorized);
    // The user's children as the service lists them (read before an add): none.
    service.on("GET", "/account/v1/user/babies",
               platform::testing::FakeAnswer::json(nlohmann::json::array()));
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
    // The program ends: nothing of this test's outbox reaches the next one.
    YQAccountOutbox::resetForTesting();
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    YQBabyQuestionPresenting::maker() = nullptr;
    platform::Dates::setNow(std::nullopt);
    platform::Dates::setTimeZone("");
  }

  double day(const std::string& text) const { return *platform::Dates::parse(text, "yyyy-MM-dd"); }
  // A photo file of `width` × `height` pixels in the test's home folder, for the picker.
  std::filesystem::path photo(int width, int height) const {
    const auto file =
        home.path() / ("photo-" + std::to_string(width) + "x" + std::to_string(height) + ".png");
    std::ofstream(file, std::ios::binary)
        << YQPixelImage::filled(width, height, 200, 100, 50)->pngData();
    return file;
  }
  // The image picker on screen, if any.
  std::shared_ptr<platform::ImagePickerController> picker() const {
    return std::dynamic_pointer_cast<platform::ImagePickerController>(
        nav->presentedViewController());
  }
  int count(const std::string& name) const {
    int n = 0;
    for (const auto& p : posted) n += p == name;
    return n;
  }

  std::shared_ptr<FakeQuestionView> question = std::make_shared<FakeQuestionView>();
  int questionViewsMade = 0;
  std::vector<std::string> posted;
};

// A child as the service sends it.
inline nlohmann::json babyJSON(const std::string& id, const std::string& name,
                               const std::string& birthday, const std::string& stage = "0") {
  return {{"baby_id", id}, {"name", name}, {"birthday", birthday}, {"sex", "2"}, {"stage", stage}};
}

constexpr const char* kBabiesPath = "/account/v1/user/babies";

// The service's children as the add calls make them: each POST is cut before the service has
// it, or stored under the next id (`storing`); `late` are children of earlier calls that
// arrive later, listed once the test lets them in.
struct ChildrenService {
  // Answers the service's children calls for as long as the service lives.
  static std::shared_ptr<ChildrenService> on(platform::testing::FakeService& service) {
    auto self = std::make_shared<ChildrenService>();
    service.on("POST", kBabiesPath, [self](const platform::testing::RecordedRequest&) {
      std::lock_guard lock(self->mutex);
      if (!self->storing) return platform::testing::FakeAnswer::droppedMidBody("{}", 0);
      const std::string id = std::to_string(++self->nextId);
      self->children.push_back(babyJSON(id, "朵朵", "2022-01-10"));
      return platform::testing::FakeAnswer::json(
          {{"baby_info", self->children.back()}, {"need_qstnaire", 0}});
    });
    service.on("GET", kBabiesPath, [self](const platform::testing::RecordedRequest&) {
      std::lock_guard lock(self->mutex);
      return platform::testing::FakeAnswer::json(nlohmann::json(self->children));
    });
    service.on("DELETE", "/account/v1/user/babies/.*",
               [self](const platform::testing::RecordedRequest& request) {
                 const std::string id = request.path.substr(request.path.rfind('/') + 1);
                 std::lock_guard lock(self->mutex);
                 std::erase_if(self->children, [&](const nlohmann::json& child) {
                   return child.value("baby_id", "") == id;
                 });
                 return platform::testing::FakeAnswer::json(nlohmann::json::object());
               });
    return self;
  }
  // A cut call arrives late: the service stores it now.
  void arrives() {
    std::lock_guard lock(mutex);
    children.push_back(babyJSON(std::to_string(++nextId), "朵朵", "2022-01-10"));
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return children.size();
  }
  // The user deletes a child from elsewhere (another phone).
  void remove(const std::string& id) {
    std::lock_guard lock(mutex);
    std::erase_if(children,
                  [&](const nlohmann::json& child) { return child.value("baby_id", "") == id; });
  }
  void store() {
    std::lock_guard lock(mutex);
    storing = true;
  }
  std::mutex mutex;
  std::vector<nlohmann::json> children;
  bool storing = false;
  int nextId = 11;
};

}  // namespace babytest
