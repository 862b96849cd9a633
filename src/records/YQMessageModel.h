#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// One message of the user's message list: a like or a comment on one of the user's contents.
// Every field is text, taken as the service sends it.
class YQMessageModel : public records::RecordOf<YQMessageModel> {
 public:
  records::Text messageId;
  records::Text messageType;  // "2" a like, anything else a comment
  records::Text title;
  records::Text summary;
  records::Text content_id;
  records::Text content_type;
  records::Text cover_middle;
  records::Text cover_thumb;
  records::Text create_at;
  records::Text isRead;
  records::Text isColumnist;
  records::Text fromUserId;
  records::Text fromUserName;
  records::Text fromUserAvatarUrl;
  records::Text fromUserAvatarThumbUrl;
  records::Text toUserId;
  records::Text commentId;
  records::Text content;
  records::Text store_id;
  records::Text store_name;
  records::Text store_domain;
  records::Text store_logoUrl;

  static const records::RecordType& declaration();
};
