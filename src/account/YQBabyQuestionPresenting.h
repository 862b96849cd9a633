#pragma once

#include <functional>
#include <memory>
#include <string>

class YQQuestionModel;

// What the child form asks of the reading-stage questionnaire pop-up, which the course map
// owns: the application hands a maker over at start-up (YQAccountScreenMakers).
class YQBabyQuestionPresenting {
 public:
  using AnswerCallback = std::function<void(const std::string& qstKey, const std::string& option)>;

  virtual ~YQBabyQuestionPresenting() = default;
  // Shows this question with no option chosen.
  virtual void setQuestion(const std::shared_ptr<YQQuestionModel>& question) = 0;
  // Run by the submit control with the question's key and the chosen option.
  virtual void setDidSelectedAnswer(AnswerCallback callback) = 0;
  // Does nothing while the pop-up is already shown.
  virtual void show() = 0;
  virtual void dismiss() = 0;
};
