#pragma once

#include <functional>
#include <memory>
#include <string>

class YQQuestionModel;

// What the child form asks of the reading-stage questionnaire pop-up (the course map's
// YQBabyQuestionView, through YQBabyQuestionPopup; tests hand in their own maker).
class YQBabyQuestionPresenting {
 public:
  using AnswerCallback = std::function<void(const std::string& qstKey, const std::string& option)>;
  using Maker = std::function<std::shared_ptr<YQBabyQuestionPresenting>()>;

  // Without a maker the form uses the course map's pop-up.
  static Maker& maker();
  static std::shared_ptr<YQBabyQuestionPresenting> make();

  virtual ~YQBabyQuestionPresenting() = default;
  // Shows this question with no option chosen.
  virtual void setQuestion(const std::shared_ptr<YQQuestionModel>& question) = 0;
  // Run by the submit control with the question's key and the chosen option.
  virtual void setDidSelectedAnswer(AnswerCallback callback) = 0;
  // Does nothing while the pop-up is already shown.
  virtual void show() = 0;
  virtual void dismiss() = 0;
};
