/*
 * Picks the questionnaire pop-up: a maker stored through maker() decides alone, and without one
 * each call builds a new YQBabyQuestionPopup.
 */
#include "account/YQBabyQuestionPresenting.h"

#include "account/YQBabyQuestionPopup.h"

YQBabyQuestionPresenting::Maker& YQBabyQuestionPresenting::maker() {
  static Maker made;
  return made;
}

std::shared_ptr<YQBabyQuestionPresenting> YQBabyQuestionPresenting::make() {
  if (auto& custom = maker()) return custom();
  return std::make_shared<YQBabyQuestionPopup>();
}
