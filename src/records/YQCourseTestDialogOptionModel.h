#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// One line of a read-aloud dialog.
class YQCourseTestDialogOptionModel : public records::RecordOf<YQCourseTestDialogOptionModel> {
 public:
  records::Text sentence;  // the text to read
  records::Text sentence_audio_url;
  records::Text user_audio_url;    // never filled
  records::Number trigger_second;  // the video position at which the line is asked for
  records::Number evaluate_score;  // written by the practice

  static const records::RecordType& declaration();
};
