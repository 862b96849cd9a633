#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// The theory page of a channel: its video, description, book list and share.
class YQChannelTheoryModel : public records::RecordOf<YQChannelTheoryModel> {
 public:
  records::Text channel_id;
  records::Text channel_name;
  records::Text introduce;
  records::JsonObject video_play_url;  // addresses under "f10", "f20", "f30"
  records::Text video_cover;
  records::Text booklist_name;
  records::Text booklist_url;  // an address with scheme and host, or none
  records::Text booklist_cover;
  records::Text share_url;  // an address with scheme and host, or none

  static const records::RecordType& declaration();
};
