/*
 * Forwards each call to one question view, created with the pop-up and kept for its whole life, so
 * the question and callback can be set before show().
 */
#include "account/YQBabyQuestionPopup.h"

#include "coursemapviews/YQBabyQuestionView.h"
#include "records/YQQuestionModel.h"

YQBabyQuestionPopup::YQBabyQuestionPopup() : view_(std::make_shared<YQBabyQuestionView>()) {}

void YQBabyQuestionPopup::setQuestion(const std::shared_ptr<YQQuestionModel>& question) {
  view_->setQuestion(question);
}

void YQBabyQuestionPopup::setDidSelectedAnswer(AnswerCallback callback) {
  view_->didSelectedAnswer = std::move(callback);
}

void YQBabyQuestionPopup::show() { view_->show(); }

void YQBabyQuestionPopup::dismiss() { view_->dismiss(); }
