/*
 * Declares the picture record that a content holds in a list through shared pointers.
 */
#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// One picture of a content.
class YQContentImageModel : public records::RecordOf<YQContentImageModel> {
 public:
  records::Text image_id;
  records::Text image_url;
  records::Text thumb_image;

  static const records::RecordType& declaration();
};
