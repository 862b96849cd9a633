/*
 * Leads a child through the reading-stage test: an offer, then questions one after another, then
 * an alert naming the resulting stage. Each committed answer brings a reply that either holds the
 * next question or ends the test. Requests are asynchronous and the chosen child may change
 * meanwhile, so replies are checked against the owner's current choice before they are used. A
 * load counter discards outdated questions, and babyId_ ties answers to the child whose questions
 * are on screen. Instances must be held by a shared_ptr, as the callbacks use weak_from_this().
 */
#include "coursemapviews/YQBabyQuestionnaire.h"

#include "coursemapviews/YQBabyQuestionView.h"
#include "foundation/YQTool.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "records/YQQuestionModel.h"
#include "service/YQBabyApi.h"

std::shared_ptr<YQBabyQuestionnaire> YQBabyQuestionnaire::make(Owner owner) {
  return std::make_shared<YQBabyQuestionnaire>(std::move(owner));
}

YQBabyQuestionnaire::YQBabyQuestionnaire(Owner owner) : owner_(std::move(owner)) {}

YQBabyQuestionnaire::~YQBabyQuestionnaire() = default;

YQBabyApi& YQBabyQuestionnaire::api() {
  if (!api_) api_ = std::make_unique<YQBabyApi>();
  return *api_;
}

const std::shared_ptr<YQBabyQuestionView>& YQBabyQuestionnaire::questionView() {
  if (!questionView_) questionView_ = std::make_shared<YQBabyQuestionView>();
  return questionView_;
}

// Asks the owner anew on each call, so a reply that arrives after a switch of child is noticed.
// Without an id or a callback the answer is no.
bool YQBabyQuestionnaire::isChosen(const std::optional<std::string>& babyId) const {
  return babyId && owner_.chosenBabyId && owner_.chosenBabyId() == babyId;
}

void YQBabyQuestionnaire::offerTest(const std::optional<std::string>& babyId) {
  auto screen = owner_.screen.lock();
  if (!screen || !isChosen(babyId)) return;
  std::weak_ptr<YQBabyQuestionnaire> weak = weak_from_this();
  auto alert = platform::AlertController::make(kOfferTitle, std::nullopt);
  alert->addAction(platform::AlertAction::make(kOfferAction, platform::AlertActionStyle::Cancel,
                                               [weak, babyId](const platform::AlertAction&) {
                                                 if (auto self = weak.lock())
                                                   self->loadQuestion(babyId);
                                               }));
  present(alert);
}

void YQBabyQuestionnaire::present(const std::shared_ptr<platform::AlertController>& alert) {
  auto screen = owner_.screen.lock();
  if (!screen) return;
  // Remembered so that withdraw() can take this alert down later.
  alert_ = alert;
  screen->present(alert, true);
}

// Takes back an offer or stage alert and cancels a question still loading: if load 3 is pending,
// the counter moves to 4 and the reply to 3 is ignored. A question card already on screen stays.
void YQBabyQuestionnaire::withdraw() {
  ++load_;
  auto alert = alert_.lock();
  alert_.reset();
  if (alert && alert->presentingViewController()) alert->dismiss(false);
}

void YQBabyQuestionnaire::loadQuestion(const std::optional<std::string>& babyId) {
  if (!isChosen(babyId)) return;
  const auto load = ++load_;
  std::weak_ptr<YQBabyQuestionnaire> weak = weak_from_this();
  api().getSurveyWithBabyId(babyId,
                            [weak, load, babyId](std::shared_ptr<YQQuestionModel> question) {
                              auto self = weak.lock();
                              // A question counts only for the latest load and while its child is
                              // still chosen.
                              if (!self || load != self->load_ || !self->isChosen(babyId)) return;
                              if (!question) {
                                YQTool::showMessage(kServiceError);
                                return;
                              }
                              // Must be set before the question is shown, because commitAnswer()
                              // ignores answers while no child is recorded.
                              self->babyId_ = babyId;
                              self->showQuestion(question);
                            });
}

// Serves the first question and the later ones. For a later one the card is already up, so show()
// returns at once and only the content changes. The callback holds a weak pointer because this
// object owns the view that stores it.
void YQBabyQuestionnaire::showQuestion(const std::shared_ptr<YQQuestionModel>& question) {
  questionView()->setQuestion(question);
  std::weak_ptr<YQBabyQuestionnaire> weak = weak_from_this();
  questionView()->didSelectedAnswer = [weak](const std::string& key, const std::string& option) {
    if (auto self = weak.lock()) self->commitAnswer(key, option);
  };
  questionView()->show();
}

void YQBabyQuestionnaire::commitAnswer(const std::string& key, const std::string& option) {
  // Only the questions shown are answered, one answer at a time.
  if (committing_ || !babyId_) return;
  // A copy for the request, so the reply is judged by the child who answered even if babyId_
  // changes in between.
  const auto babyId = babyId_;
  committing_ = true;
  std::weak_ptr<YQBabyQuestionnaire> weak = weak_from_this();
  api().commitSurveyWithBabyId(babyId, key, option,
                               [weak, babyId](std::shared_ptr<YQQuestionModel> reply) {
                                 auto self = weak.lock();
                                 if (!self) return;
                                 // Cleared before any of the outcomes below, since after a failure
                                 // or a further question the next answer must be accepted.
                                 self->committing_ = false;
                                 if (!self->isChosen(babyId)) {
                                   self->dropQuestions();
                                   return;
                                 }
                                 // On failure the card stays open with its choice, so the same
                                 // answer can be submitted again.
                                 if (!reply) {
                                   YQTool::showMessage(kServerBusy);
                                   return;
                                 }
                                 // With "1" the reply is itself the next question; any other value
                                 // ends the test.
                                 if (reply->need_qstnaire == "1") {
                                   self->showQuestion(reply->copy());
                                   return;
                                 }
                                 self->questionView()->dismiss();
                                 // The card takes a moment to slide away. With no child recorded,
                                 // a tap on submit during that time is ignored.
                                 self->babyId_.reset();
                                 self->showStage(reply);
                               });
}

// Uses the member rather than questionView(), which would create a card just to close it.
void YQBabyQuestionnaire::dropQuestions() {
  if (questionView_ && questionView_->window()) questionView_->dismiss();
  babyId_.reset();
}

// Shows the channel name from the reply, or the owner's substitute when there is none. If the
// screen is gone, no alert appears and stageConfirmed is not called.
void YQBabyQuestionnaire::showStage(const std::shared_ptr<YQQuestionModel>& reply) {
  auto screen = owner_.screen.lock();
  if (!screen) return;
  auto stage = reply->channel_name ? reply->channel_name : owner_.missingStageName;
  auto alert = platform::AlertController::make(kStageTitle, stage);
  // Copied so that confirming still works if this object is destroyed while the alert is up.
  auto confirmed = owner_.stageConfirmed;
  alert->addAction(platform::AlertAction::make(kStageAction, platform::AlertActionStyle::Cancel,
                                               [confirmed](const platform::AlertAction&) {
                                                 if (confirmed) confirmed();
                                               }));
  present(alert);
}
