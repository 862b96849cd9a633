#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"
#include "records/YQOptionModel.h"

// One step of a child's reading-stage questionnaire: the next question with its options
// (under "qa"), or the stage found once `need_qstnaire` is no longer "1".
class YQQuestionModel : public records::RecordOf<YQQuestionModel> {
 public:
  records::Text baby_id;
  records::Text qst_key;
  records::Text question;
  records::Text stage;
  records::Text channel_name;
  records::Text need_qstnaire;  // "1" while a question remains
  records::RecordList<YQOptionModel> answers;

  static const records::RecordType& declaration();
};
