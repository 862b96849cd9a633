#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// The cloud video service's description of one video file (its file-stat answer's "data").
class YQTXYVideoPlayModel : public records::RecordOf<YQTXYVideoPlayModel> {
 public:
  records::Text title;
  records::Text desc;
  records::Text name;
  records::Number duration;  // whole seconds; null gives 0
  records::Text access_url;
  records::Text play_url_f0;
  records::Text play_url_f10;
  records::Text play_url_f20;
  records::Text play_url_f30;
  records::Text cover_url;

  static const records::RecordType& declaration();
};
