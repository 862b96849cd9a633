/*
 * Builds, describes and archives the record of one uploaded part, using the same three JSON keys
 * for writing and reading.
 */
#include "publish/YQOSSPartInfo.h"

#include "platform/base/Numbers.h"

using nlohmann::json;

// The lambda runs once, when this static member is initialised, so no caller has to register the
// class.
const bool YQOSSPartInfo::registered_ = [] {
  platform::Archiver::registerClass<YQOSSPartInfo>();
  return true;
}();

YQOSSPartInfo::YQOSSPartInfo() { (void)registered_; }

std::shared_ptr<YQOSSPartInfo> YQOSSPartInfo::partInfoWithPartNum(int partNum, std::string eTag,
                                                                  std::int64_t size) {
  auto info = std::make_shared<YQOSSPartInfo>();
  info->partNumber = partNum;
  info->eTag = std::move(eTag);
  info->size = size;
  return info;
}

std::string YQOSSPartInfo::description() const {
  return "YQOSSPartInfo__partNum:" + std::to_string(partNumber) + ",eTag:" + eTag +
         ",size:" + std::to_string(size);
}

json YQOSSPartInfo::encodeFields() const {
  return {{"partNum", partNumber}, {"eTag", eTag}, {"size", size}};
}

void YQOSSPartInfo::decodeFields(const json& fields) {
  // Cleared first, so that a missing field, or an eTag that is not a string, leaves 0 or empty
  // text instead of what the object held before.
  partNumber = 0;
  eTag.clear();
  size = 0;
  if (auto it = fields.find("partNum"); it != fields.end()) {
    // A value that does not convert to a whole number becomes 0 and does not fail the decoding.
    partNumber = platform::Numbers::whole<std::int32_t>(*it).value_or(0);
  }
  if (auto it = fields.find("eTag"); it != fields.end() && it->is_string()) {
    eTag = it->get<std::string>();
  }
  if (auto it = fields.find("size"); it != fields.end()) {
    size = platform::Numbers::whole<std::int64_t>(*it).value_or(0);
  }
}
