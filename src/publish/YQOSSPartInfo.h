#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/base/Archiver.h"
#include "platform/net/ObjectStorageClient.h"

// One stored part of a multipart upload (number, entity tag, size), archived so that the
// upload queue can keep the parts of an unfinished upload across restarts.
class YQOSSPartInfo : public platform::ObjectStoragePart, public platform::Archivable {
 public:
  static constexpr const char* kClassName = "YQOSSPartInfo";

  YQOSSPartInfo();
  static std::shared_ptr<YQOSSPartInfo> partInfoWithPartNum(int partNum, std::string eTag,
                                                            std::int64_t size);

  // "YQOSSPartInfo__partNum:%zd,eTag:%@,size:%zd"
  std::string description() const;

  std::string archiveClassName() const override { return kClassName; }
  // "partNum", "eTag", "size".
  nlohmann::json encodeFields() const override;
  void decodeFields(const nlohmann::json& fields) override;

 private:
  static const bool registered_;
};

using YQOSSPartInfoPtr = std::shared_ptr<YQOSSPartInfo>;
