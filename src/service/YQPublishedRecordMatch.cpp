/*
 * Decides whether a post in the user's time line is the record that was sent, in two stages.
 * `matches` filters the short list entries by type, cover key, text start and the ids known
 * beforehand; `compare` then weighs the full detail of an entry against what the call sent. Both
 * sides of each text comparison go through `comparable`, and stored objects are compared by the
 * key `objectKeyOf` takes from their address. setEarlierIds has to come before matches when the
 * record has no cover key, or nothing matches.
 */
#include "service/YQPublishedRecordMatch.h"

#include <algorithm>

#include "foundation/YQTool.h"
#include "records/YQContentDetailModel.h"
#include "records/YQUserArticleModel.h"

namespace {
// The text without its white space (the service may fold lines and spaces of the summary it
// makes) and without the ellipsis a shortened summary may end with.
std::string comparable(std::string text) {
  // The record's own text loses its closing dots here as well, so a sent "Wait..." and a shown
  // "Wait" both become "Wait".
  for (const char* ellipsis : {"...", "\xE2\x80\xA6"}) {
    const std::string end(ellipsis);
    while (text.ends_with(end)) text.erase(text.size() - end.size());
  }
  // U+3000 is three bytes in UTF-8, so it is compared as a sequence; the single-byte test below
  // would not find it.
  static const std::string ideographicSpace = "\xE3\x80\x80";
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    if (text.compare(at, ideographicSpace.size(), ideographicSpace) == 0) {
      at += ideographicSpace.size();
      continue;
    }
    const char c = text[at++];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') out += c;
  }
  return out;
}

// An empty key would be found in any address, so callers check that the key is not empty first.
bool holds(const std::optional<std::string>& address, const std::string& key) {
  return address && address->find(key) != std::string::npos;
}

// A value as the detail shows it: a JSON null (in a value read in its text form) is none.
std::string detailValue(const std::optional<std::string>& value) {
  return value == "(null)" ? std::string() : YQPublishedRecordMatch::chosen(value);
}
}  // namespace

std::string YQPublishedRecordMatch::chosen(const std::optional<std::string>& value) {
  return YQTool::isEmptyString(value) ? std::string() : *value;
}

YQPublishedRecordMatch YQPublishedRecordMatch::ofRecord(const YQContentDetailModel& record) {
  YQPublishedRecordMatch match;
  match.contentType_ = record.content_type.value_or("");
  match.text_ = comparable(record.content.value_or(""));
  match.coverKey_ = objectKeyOf(record.cover.value_or(""));
  return match;
}

YQPublishedRecordMatch YQPublishedRecordMatch::ofCall(
    const YQContentDetailModel& record, const std::optional<std::string>& isbn,
    const std::optional<std::vector<std::string>>& imageIds) {
  YQPublishedRecordMatch match = ofRecord(record);
  Sent sent;
  sent.isbn = chosen(isbn);
  sent.babyId = chosen(record.baby_id);
  sent.open = record.is_open.value_or("");
  const std::string type = record.content_type.value_or("");
  if (type == "3") sent.audioKey = objectKeyOf(record.radio_url.value_or(""));
  // For these types a missing list becomes an empty one, so pictures are still compared. For other
  // types imageIds stays unset and compare skips the pictures.
  if (type == "1" || type == "4") sent.imageIds = imageIds.value_or(std::vector<std::string>());
  match.sent_ = std::move(sent);
  return match;
}

std::string YQPublishedRecordMatch::objectKeyOf(const std::string& address) {
  // The query goes first, so a "://" inside it is not taken for the scheme. A path "/a/b.jpg?w=1"
  // gives "a/b.jpg", and a bare key "a/b.jpg" stays as it is.
  std::string rest = address.substr(0, address.find_first_of("?#"));
  const auto scheme = rest.find("://");
  if (scheme != std::string::npos) {
    const auto path = rest.find('/', scheme + 3);
    rest = path == std::string::npos ? std::string() : rest.substr(path);
  }
  const auto start = rest.find_first_not_of('/');
  return start == std::string::npos ? std::string() : rest.substr(start);
}

bool YQPublishedRecordMatch::isEarlier(const YQUserArticleModel& entry) const {
  // An entry without an id, or a list that was never set, counts as not earlier.
  return earlierIds_ && entry.content_id && earlierIds_->count(*entry.content_id) > 0;
}

bool YQPublishedRecordMatch::matches(const YQUserArticleModel& entry) const {
  if (!canTell() || isEarlier(entry) || entry.content_type.value_or("") != contentType_) {
    return false;
  }
  if (!coverKey_.empty() && !holds(entry.cover_middle, coverKey_) &&
      !holds(entry.cover_thumb, coverKey_)) {
    return false;
  }
  const std::string shown = comparable(
      entry.summary && !entry.summary->empty() ? *entry.summary : entry.title.value_or(""));
  // The shown text need only be a start of the sent one: "Hello wor..." becomes "Hellowor", which
  // begins "Helloworld". Every text starts with an empty one, so an entry showing nothing matches
  // only a record without text.
  return shown.empty() ? text_.empty() : text_.starts_with(shown);
}

YQPublishedRecordMatch::Detail YQPublishedRecordMatch::compare(
    const YQContentDetailModel& detail) const {
  if (!sent_) return Detail::Same;
  // Whatever differs for certain rules it out; what the detail lacks leaves it untold.
  bool untold = false;
  // The whole text: an entry shows only its start.
  if (detail.content) {
    if (comparable(*detail.content) != text_) return Detail::Other;
  } else if (!text_.empty()) {
    untold = true;
  }
  // Here absence counts as a value: a detail without a book differs from a call that sent one, and
  // the answer is Other, not CannotTell.
  if (detailValue(detail.isbn_id) != sent_->isbn || detailValue(detail.baby_id) != sent_->babyId) {
    return Detail::Other;
  }
  const std::string open = detailValue(detail.is_open);
  // The reader setting rules an entry out only when both sides have one.
  if (!open.empty() && !sent_->open.empty() && open != sent_->open) return Detail::Other;
  if (!sent_->audioKey.empty()) {
    // The detail names the audio by its address: the key is its path's end.
    const std::string shown = objectKeyOf(detail.radio_url.value_or(""));
    if (shown.empty()) {
      untold = true;
    } else if (shown != sent_->audioKey && !shown.ends_with("/" + sent_->audioKey)) {
      return Detail::Other;
    }
  }
  if (sent_->imageIds) {
    std::vector<std::string> mine = *sent_->imageIds;
    std::vector<std::string> shown;
    for (const auto& image : detail.images) {
      if (!image || YQTool::isEmptyString(image->image_id)) {
        untold = true;
        continue;
      }
      // A picture of another upload: another post.
      if (std::find(mine.begin(), mine.end(), *image->image_id) == mine.end()) {
        return Detail::Other;
      }
      shown.push_back(*image->image_id);
    }
    if (detail.images.empty()) untold = true;
    std::sort(mine.begin(), mine.end());
    std::sort(shown.begin(), shown.end());
    // Sorting makes the order of pictures irrelevant, while repeats still count. With 7 and 8
    // sent, a detail showing only 8 is Other; 8 beside a picture without an id is CannotTell,
    // since that one may be 7. An id that was not sent has already returned Other above, whatever
    // else is untold.
    if (!untold && shown != mine) return Detail::Other;
  }
  return untold ? Detail::CannotTell : Detail::Same;
}
