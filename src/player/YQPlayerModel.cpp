/*
 * Describes a playlist item's fields to the records library and builds such an item from a course
 * resource. initWithResource() copies the plain fields, passes the cover, audio, lyric and video
 * addresses through one common reading, and turns the resource's type and visibility into the
 * item's own values. Fields it does not set, such as share_url and playing, keep their defaults.
 */
#include "player/YQPlayerModel.h"

#include "records/Conversions.h"
#include "records/YQCourseResourceModel.h"

using records::Field;

namespace {

records::Text addressFrom(const nlohmann::json& value) { return records::Address::read(value); }

// Null stays null. Other text is wrapped as a JSON string, so that addresses held as text and
// those taken from JSON go through the same reading.
records::Text addressFrom(const records::Text& text) {
  if (!text) return std::nullopt;
  return addressFrom(nlohmann::json(*text));
}

}  // namespace

// Built once, on the first call, and shared afterwards. content_id is not among the identifying
// fields, so two items with different ids but the same title, type and flags count as equal.
const records::RecordType& YQPlayerModel::declaration() {
  static const auto type = records::RecordType::declare<YQPlayerModel>(
                               "YQPlayerModel",
                               {
                                   Field::local("content_id", &YQPlayerModel::content_id),
                                   Field::local("type", &YQPlayerModel::type),
                                   Field::local("title", &YQPlayerModel::title),
                                   Field::local("cover_url", &YQPlayerModel::cover_url),
                                   Field::local("audio_url", &YQPlayerModel::audio_url),
                                   Field::local("lrc_url", &YQPlayerModel::lrc_url),
                                   Field::local("video_url_f0", &YQPlayerModel::video_url_f0),
                                   Field::local("video_url_f10", &YQPlayerModel::video_url_f10),
                                   Field::local("video_url_f20", &YQPlayerModel::video_url_f20),
                                   Field::local("video_url_f30", &YQPlayerModel::video_url_f30),
                                   Field::local("duration", &YQPlayerModel::duration),
                                   Field::local("share_url", &YQPlayerModel::share_url),
                                   Field::local("invisible", &YQPlayerModel::invisible),
                                   Field::local("playing", &YQPlayerModel::playing),
                               })
                               .identifiedBy({"title", "type", "invisible", "playing"});
  return type;
}

std::shared_ptr<YQPlayerModel> YQPlayerModel::initWithResource(
    const YQCourseResourceModel& resource) {
  auto item = std::make_shared<YQPlayerModel>();
  item->content_id = resource.resource_id;
  item->title = resource.resource_name;
  item->cover_url = addressFrom(resource.resource_cover);
  // The resource's type is text and the item's a number: "2" becomes 2 and "3" becomes 3. Null or
  // other text leaves the default 0.
  if (resource.resource_type == "2") {
    item->type = static_cast<double>(Video);
  } else if (resource.resource_type == "3") {
    item->type = static_cast<double>(Audio);
  }
  const auto& urls = resource.video_play_url;
  // Gives null when the play addresses are not a JSON object or lack the key, so a resource with
  // only "f20" fills just that one field.
  const auto definition = [&urls](const char* key) -> records::Text {
    if (!urls.is_object() || !urls.contains(key)) return std::nullopt;
    return addressFrom(urls.at(key));
  };
  item->video_url_f10 = definition("f10");
  item->video_url_f20 = definition("f20");
  item->video_url_f30 = definition("f30");
  item->video_url_f0 = definition("f0");
  item->audio_url = addressFrom(resource.audio_url);
  item->lrc_url = addressFrom(resource.audio_lyric);
  item->duration = resource.duration;
  // The sense is reversed: visibility 0 gives true, 1 gives false, and a missing value also gives
  // false, so an unstated visibility does not lock the item.
  item->invisible = resource.is_visible && *resource.is_visible == 0;
  return item;
}
