#pragma once

#include <memory>
#include <optional>
#include <string>

#include "records/RecordOf.h"
#include "records/RecordValues.h"
#include "store/YQAttachmentModel.h"

class YQContentModel;
class YQCourseContentModel;
class YQCourseSectionModel;
class YQCourseResourceModel;
class YQPlayerModel;

// One audio or video item kept for offline use: what the offline list shows for it, its
// offline key and its download state (`attach`). Made only by the initialisers below; the
// offline manager stores it and rewrites it whole.
class YQOfflineModel : public records::RecordOf<YQOfflineModel> {
 public:
  using Address = std::optional<std::string>;

  records::Text content_id;
  records::Text content_type;  // "2" video, "3" audio
  records::Text title;
  records::Text cover;
  records::Text cover_middle;
  records::Text user_id;
  records::Text user_name;
  records::Text is_mvs;
  records::Text vid;
  records::Text resource_path;
  records::Text audio_url;
  records::Text audio_lrc_url;
  std::shared_ptr<YQAttachmentModel> attach;
  records::Text offline_key;

  static std::shared_ptr<YQOfflineModel> initWithContent(const YQContentModel& content,
                                                         const Address& remoteURL);
  static std::shared_ptr<YQOfflineModel> initWithCourseContent(const YQCourseContentModel& content,
                                                               const Address& remoteURL);
  static std::shared_ptr<YQOfflineModel> initWithCourseSection(const YQCourseSectionModel& section,
                                                               const Address& remoteURL);
  static std::shared_ptr<YQOfflineModel> initWithCourseResource(
      const YQCourseResourceModel& resource, const Address& remoteURL);
  static std::shared_ptr<YQOfflineModel> initWithPlayerModel(const YQPlayerModel& item,
                                                             const Address& remoteURL);

  // A copy whose download state is its own (the record framework's copy shares `attach`).
  std::shared_ptr<YQOfflineModel> deepCopy() const;

  static const records::RecordType& declaration();

 private:
  // Fills the key and a fresh download state (waiting, 0 %, no task).
  void attachNew(const std::string& key, const Address& remoteURL);
};
