/*
 * Describes how the JSON of a course content fills the record and what makes two contents equal.
 * Entries without a conversion leave the reading to the library; ids and flags that may not arrive
 * as text name one.
 */
#include "records/YQCourseContentModel.h"

#include "records/Conversions.h"

using namespace records;

const RecordType& YQCourseContentModel::declaration() {
  using M = YQCourseContentModel;
  // `auto` without a reference gives the static its own value, so the reference returned below
  // does not depend on what the chained call returns. With `content_id` as the only key, "7" with
  // two different titles is still one content.
  static const auto type =
      RecordType::declare<M>(
          "YQCourseContentModel",
          {
              {"content_id", &M::content_id},
              {"title", &M::title},
              {"summary", &M::summary},
              {"cover", &M::cover},
              {"cover_middle", &M::cover_middle},
              {"user_id", &M::user_id, TextForm{}},
              {"content_type", &M::content_type},
              {"is_mvs", &M::is_mvs, TextForm{}},
              {"vid", &M::vid},
              {"resource_path", &M::resource_path},
              {"video_play_url", "mvs_video_info.video_play_url", &M::video_play_url},
              {"radio_url", &M::radio_url},
              {"radio_img", &M::radio_img},
              {"radio_lyric", &M::radio_lyric},
              {"radio_duration", &M::radio_duration},
              {"user_name", &M::user_name},
              {"share_url", &M::share_url},
              {"isbn_id", &M::isbn_id, TextForm{}},
              {"bookname", &M::bookname},
              // A null counts as 1 (open, read), any other value as its whole number.
              {"is_visible", &M::is_visible, Visibility{}},
              {"is_read", &M::is_read, Visibility{}},
          })
          .identifiedBy({"content_id"});
  return type;
}
