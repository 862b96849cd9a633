#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

class YQBabyApi;
class YQBabyQuestionView;
class YQQuestionModel;
namespace platform {
class AlertController;
class ViewController;
}  // namespace platform

// The reading-stage questionnaire of a child, as the course map and the classroom home run it:
// the offer of the test, then the child's questions one at a time in one pop-up, until the
// service names the child's stage. Every answer goes to the child the questions were asked for,
// and whatever the service answers once another child is chosen is dropped, the pop-up with it.
class YQBabyQuestionnaire : public std::enable_shared_from_this<YQBabyQuestionnaire> {
 public:
  static constexpr const char* kOfferTitle = "宝宝需要完成测试才能开始学习";
  static constexpr const char* kOfferAction = "立即测试";
  static constexpr const char* kStageTitle = "适合宝宝的学习阶段为";
  static constexpr const char* kStageAction = "确定";
  static constexpr const char* kServiceError = "服务异常，请稍后尝试";
  static constexpr const char* kServerBusy = "额，服务器忙，请稍后再试！";

  // What the questionnaire needs of the screen that runs it; the screen is held weakly.
  struct Owner {
    std::weak_ptr<platform::ViewController> screen;  // presents the alerts
    // The child the screen shows now (none: no child).
    std::function<std::optional<std::string>()> chosenBabyId;
    // Run by the stage alert's button.
    std::function<void()> stageConfirmed;
    // The stage alert's message when the reply names no stage.
    std::optional<std::string> missingStageName;
  };

  static std::shared_ptr<YQBabyQuestionnaire> make(Owner owner);
  explicit YQBabyQuestionnaire(Owner owner);
  ~YQBabyQuestionnaire();

  // The alert that offers the test to a child without a reading stage; its button asks the
  // child's first question while the child is still the chosen one.
  void offerTest(const std::optional<std::string>& babyId);
  // Asks the child's first question and shows it.
  void loadQuestion(const std::optional<std::string>& babyId);
  // Sends an answer to the question shown, for the child it was asked for.
  void commitAnswer(const std::string& key, const std::string& option);

  // Another child is chosen: the alert shown (the offer of the test or the stage) goes, and so
  // does a first question still on its way, as they were for the child before. (The questions
  // shown go when their answer's reply comes back.)
  void withdraw();

  const std::shared_ptr<YQBabyQuestionView>& questionView();
  // The child whose questions the pop-up holds.
  const std::optional<std::string>& babyId() const { return babyId_; }

 private:
  bool isChosen(const std::optional<std::string>& babyId) const;
  void showQuestion(const std::shared_ptr<YQQuestionModel>& question);
  // Takes the pop-up down when it holds questions of a child no longer chosen.
  void dropQuestions();
  void showStage(const std::shared_ptr<YQQuestionModel>& reply);
  void present(const std::shared_ptr<platform::AlertController>& alert);
  YQBabyApi& api();

  Owner owner_;
  std::unique_ptr<YQBabyApi> api_;
  std::shared_ptr<YQBabyQuestionView> questionView_;
  std::optional<std::string> babyId_;
  // The latest alert presented, until it goes.
  std::weak_ptr<platform::AlertController> alert_;
  unsigned long long load_ = 0;  // the latest first-question load
  bool committing_ = false;
};
