/*
 * Maps one step of the questionnaire, drawing on two levels of the JSON: the dotted keys reach
 * into the nested "qa" object, the others are read from the top.
 */
#include "records/YQQuestionModel.h"

#include "records/Conversions.h"
#include "records/RecordListOf.h"

using namespace records;

const RecordType& YQQuestionModel::declaration() {
  // TextForm turns a `need_qstnaire` of 1 into "1", the form the record is compared in. Failures
  // in reading the answers are kept out of the log.
  static const auto type = RecordType::declare<YQQuestionModel>(
      "YQQuestionModel", {
                             {"baby_id", &YQQuestionModel::baby_id, TextForm{}},
                             {"qst_key", "qa.qst_key", &YQQuestionModel::qst_key},
                             {"question", "qa.question", &YQQuestionModel::question},
                             {"stage", &YQQuestionModel::stage, TextForm{}},
                             {"channel_name", &YQQuestionModel::channel_name},
                             {"need_qstnaire", &YQQuestionModel::need_qstnaire, TextForm{}},
                             {"answers", "qa.answers", &YQQuestionModel::answers,
                              RecordListOf<YQOptionModel>{.logsFailures = false}},
                         });
  return type;
}
