/*
 * Holds one question with its sounds and the pictures offered for it.
 */
#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"
#include "records/YQCourseTestSelectOfImagesOptionModel.h"

// One question of a select-of-images practice: the child picks `right_options` pictures.
class YQCourseTestSelectOfImagesModel : public records::RecordOf<YQCourseTestSelectOfImagesModel> {
 public:
  records::Text isc_id;
  records::Text question;
  records::Text question_audio_url;
  records::Text right_audio_url;
  records::Text wrong_audio_url;
  // Tells how many pictures to pick, not which; the right ones are marked by `is_right` in
  // `options`.
  records::Number right_options;
  records::RecordList<YQCourseTestSelectOfImagesOptionModel> options;

  static const records::RecordType& declaration();
};
