#pragma once

#include <memory>

#include "account/YQBabyQuestionPresenting.h"

class YQBabyQuestionView;

// The child form's questionnaire: the course map's pop-up, seen through what the form asks.
class YQBabyQuestionPopup : public YQBabyQuestionPresenting {
 public:
  YQBabyQuestionPopup();

  void setQuestion(const std::shared_ptr<YQQuestionModel>& question) override;
  void setDidSelectedAnswer(AnswerCallback callback) override;
  void show() override;
  void dismiss() override;

 private:
  std::shared_ptr<YQBabyQuestionView> view_;
};
