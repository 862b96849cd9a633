#include "service/YQPublishedRecordMatch.h"

#include "records/YQContentDetailModel.h"
#include "records/YQUserArticleModel.h"

namespace {
// The text without its white space (the service may fold lines and spaces of the summary it
// makes) and without the ellipsis a shortened summary may end with.
std::string comparable(std::string text) {
  for (const char* ellipsis : {"...", "\xE2\x80\xA6"}) {
    const std::string end(ellipsis);
    while (text.ends_with(end)) text.erase(text.size() - end.size());
  }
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

bool holds(const std::optional<std::string>& address, const std::string& key) {
  return address && address->find(key) != std::string::npos;
}
}  // namespace

YQPublishedRecordMatch YQPublishedRecordMatch::ofRecord(const YQContentDetailModel& record) {
  YQPublishedRecordMatch match;
  match.contentType_ = record.content_type.value_or("");
  match.text_ = comparable(record.content.value_or(""));
  match.coverKey_ = objectKeyOf(record.cover.value_or(""));
  return match;
}

std::string YQPublishedRecordMatch::objectKeyOf(const std::string& address) {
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
  return shown.empty() ? text_.empty() : text_.starts_with(shown);
}
