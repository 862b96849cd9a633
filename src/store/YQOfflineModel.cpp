/*
 * Builds offline records from contents, course contents, course sections, course resources and
 * player items, and declares the record's fields by name. Each factory copies what its source
 * offers into a new record, fills gaps with fixed texts, and ends with attachNew, which gives the
 * record its key and a fresh download state. The factories only build objects in memory; storing
 * and downloading are the manager's work. None of them sets audio_lrc_url.
 */
#include "store/YQOfflineModel.h"

#include "player/YQPlayerModel.h"
#include "records/YQContentModel.h"
#include "records/YQCourseContentModel.h"
#include "records/YQCourseResourceModel.h"
#include "records/YQCourseSectionModel.h"
#include "store/YQOfflineKeyManager.h"

using namespace records;
using Source = YQOfflineKeyManager::Source;

// The declaration is built on the first call and kept in a function static, so the returned
// reference stays valid across later calls. The names are separate literals: renaming a C++ member
// does not change its declared name.
const RecordType& YQOfflineModel::declaration() {
  static const auto type = RecordType::declare<YQOfflineModel>(
      "YQOfflineModel", {
                            Field::local("content_id", &YQOfflineModel::content_id),
                            Field::local("content_type", &YQOfflineModel::content_type),
                            Field::local("title", &YQOfflineModel::title),
                            Field::local("cover", &YQOfflineModel::cover),
                            Field::local("cover_middle", &YQOfflineModel::cover_middle),
                            Field::local("user_id", &YQOfflineModel::user_id),
                            Field::local("user_name", &YQOfflineModel::user_name),
                            Field::local("is_mvs", &YQOfflineModel::is_mvs),
                            Field::local("vid", &YQOfflineModel::vid),
                            Field::local("resource_path", &YQOfflineModel::resource_path),
                            Field::local("audio_url", &YQOfflineModel::audio_url),
                            Field::local("audio_lrc_url", &YQOfflineModel::audio_lrc_url),
                            Field::local("attach", &YQOfflineModel::attach),
                            Field::local("offline_key", &YQOfflineModel::offline_key),
                        });
  return type;
}

// Puts the record at the start of its download life. The key goes into both the record and the
// attachment, and the two must stay equal. A new attachment replaces any earlier one, so progress
// held there is dropped from this record. The address is stored unchecked; the manager's addObject
// is what refuses a record without one.
void YQOfflineModel::attachNew(const std::string& key, const Address& remoteURL) {
  offline_key = key;
  attach = std::make_shared<YQAttachmentModel>();
  attach->offline_key = key;
  attach->remoteURL = remoteURL;
  attach->precent = 0;
  // The manager keeps task identifiers as unsigned numbers, so -1 marks a record that has no task
  // yet.
  attach->taskIdentifier = -1;
  attach->offlineState = YQAttachmentModel::Waiting;
}

// The attachment is held by shared pointer, so it is copied separately; otherwise progress or
// state changed through one record would show in the other. A record without an attachment is
// copied without this step.
std::shared_ptr<YQOfflineModel> YQOfflineModel::deepCopy() const {
  auto out = copy();
  if (attach) out->attach = attach->copy();
  return out;
}

namespace {
// Contents and course contents carry the same fields.
template <class Content>
std::shared_ptr<YQOfflineModel> fromContent(const Content& content) {
  // The attachment is still unset on return, so each caller must go on to attachNew.
  auto record = std::make_shared<YQOfflineModel>();
  record->content_id = content.content_id;
  record->content_type = content.content_type;
  record->cover = content.cover;
  record->cover_middle = content.cover_middle;
  record->user_id = content.user_id;
  record->user_name = content.user_name;
  record->is_mvs = content.is_mvs;
  record->vid = content.vid;
  record->resource_path = content.resource_path;
  // The source calls this address radio_url, so the names differ here only.
  record->audio_url = content.radio_url;
  record->title = content.title;
  return record;
}
}  // namespace

std::shared_ptr<YQOfflineModel> YQOfflineModel::initWithContent(const YQContentModel& content,
                                                                const Address& remoteURL) {
  auto record = fromContent(content);
  // Course contents pass the same source and their own content_id, so equal ids ask for the same
  // key, and addObject leaves an already stored key unchanged.
  record->attachNew(YQOfflineKeyManager::keyWithSource(Source::Content, content.content_id),
                    remoteURL);
  return record;
}

std::shared_ptr<YQOfflineModel> YQOfflineModel::initWithCourseContent(
    const YQCourseContentModel& content, const Address& remoteURL) {
  auto record = fromContent(content);
  record->attachNew(YQOfflineKeyManager::keyWithSource(Source::Content, content.content_id),
                    remoteURL);
  return record;
}

std::shared_ptr<YQOfflineModel> YQOfflineModel::initWithCourseSection(
    const YQCourseSectionModel& section, const Address& remoteURL) {
  auto record = std::make_shared<YQOfflineModel>();
  record->content_id = section.resource_id;
  // A section has no type of its own here, so it gets "2", the value initWithPlayerModel gives to
  // video.
  record->content_type = "2";
  record->cover = section.cover;
  // There is one cover only, so it serves both sizes.
  record->cover_middle = section.cover;
  record->user_id = "";
  record->user_name = "";
  record->is_mvs = "0";
  record->vid = section.vid;
  record->resource_path = "";
  record->audio_url = "";
  record->title = section.section_name;
  // Sections and resources both use Source::Course with resource_id, so one resource reached
  // either way asks for the same key.
  record->attachNew(YQOfflineKeyManager::keyWithSource(Source::Course, section.resource_id),
                    remoteURL);
  return record;
}

std::shared_ptr<YQOfflineModel> YQOfflineModel::initWithCourseResource(
    const YQCourseResourceModel& resource, const Address& remoteURL) {
  auto record = std::make_shared<YQOfflineModel>();
  record->content_id = resource.resource_id;
  record->content_type = resource.resource_type;
  record->cover = resource.resource_cover;
  record->cover_middle = resource.resource_cover;
  record->user_id = "";
  record->user_name = "";
  record->is_mvs = "0";
  record->vid = "";
  record->resource_path = "";
  record->audio_url = resource.audio_url;
  record->title = resource.resource_name;
  record->attachNew(YQOfflineKeyManager::keyWithSource(Source::Course, resource.resource_id),
                    remoteURL);
  return record;
}

std::shared_ptr<YQOfflineModel> YQOfflineModel::initWithPlayerModel(const YQPlayerModel& item,
                                                                    const Address& remoteURL) {
  auto record = std::make_shared<YQOfflineModel>();
  record->content_id = item.content_id;
  // Audio becomes "3" and video "2"; an item of another type still yields a record, with an empty
  // content_type.
  if (item.type == YQPlayerModel::Audio) {
    record->content_type = "3";
  } else if (item.type == YQPlayerModel::Video) {
    record->content_type = "2";
  } else {
    record->content_type = "";
  }
  // An address that is absent gives an empty text.
  record->cover = item.cover_url.value_or("");
  record->cover_middle = item.cover_url.value_or("");
  record->user_id = "";
  record->user_name = "";
  // Empty here, while sections and resources store "0", so a reader of is_mvs has to expect both.
  record->is_mvs = "";
  record->vid = "";
  record->resource_path = "";
  record->audio_url = item.audio_url.value_or("");
  record->title = item.title;
  // The key is made with Source::Player, not Source::Content, even though the id is also a
  // content_id.
  record->attachNew(YQOfflineKeyManager::keyWithSource(Source::Player, item.content_id), remoteURL);
  return record;
}
