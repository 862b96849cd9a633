#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// One favourite ("collection") of the user: the collected content and its store.
class YQFavoriteModel : public records::RecordOf<YQFavoriteModel> {
 public:
  records::Text collection_id;  // what a deletion sends
  records::Text user_name;
  records::Text content_id;
  records::Text content_type;
  records::Text created_at;
  records::Text title;
  records::Text cover_middle;
  records::Text cover_thumb;
  records::Text store_id;
  records::Text store_name;
  records::Text store_domain;
  records::Text store_logo;

  // A collection id the service can delete by: present, not empty, not the text of a null.
  bool hasUsableCollectionId() const;

  static const records::RecordType& declaration();
};
