#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// A picture book, or a group of books (a goods item that holds several), as the bookshelf,
// the scan lookup, the goods books and the book detail describe it.
class YQBookOfBookshelfModel : public records::RecordOf<YQBookOfBookshelfModel> {
 public:
  records::Text shelf_id;  // the entry on the user's bookshelf
  records::Text goods_id;
  records::Text goods_name;
  records::Text isbn_id;  // names the book in the book paths
  records::Text bookname;
  records::Text book_brief;
  records::Text bookshelf_img;  // may carry the image size as "w" and "h"
  records::Text author_name;
  records::Text drawer_name;
  records::Text is_added;  // "1": on the user's bookshelf
  records::Text is_read;
  records::Flag is_group = false;  // `books` holds the group's members
  records::Flag is_locked = false;
  records::Text created_at;
  records::Text shop_url;
  records::Text share_url;
  records::Flag is_content = false;
  records::Flag is_video = false;
  records::Flag is_audio = false;
  records::Flag is_course = false;
  records::RecordList<YQBookOfBookshelfModel> books;

  static const records::RecordType& declaration();
};
