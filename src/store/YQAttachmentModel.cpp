/*
 * Writes a download state to a JSON object for the archive and reads it back. Both directions use
 * the same key names, so a key changed on one side only would lose that field.
 */
#include "store/YQAttachmentModel.h"

#include "platform/base/Crypto.h"
#include "platform/base/Numbers.h"

using nlohmann::json;

// Runs while the program's statics are initialised, so the class is registered without an explicit
// call.
const bool YQAttachmentModel::registered_ = [] {
  platform::Archiver::registerClass<YQAttachmentModel>();
  return true;
}();

YQAttachmentModel::YQAttachmentModel() { (void)registered_; }

json YQAttachmentModel::encodeFields() const {
  // Empty optionals get no key at all, which lets decodeFields tell "nothing" from an empty text.
  json fields = json::object();
  if (offline_key) fields["offline_key"] = *offline_key;
  if (remoteURL) fields["remoteURL"] = *remoteURL;
  // Resume data are bytes: kept as Base64 text inside the archive.
  if (resumeData) fields["resumeData"] = platform::Crypto::base64Encode(*resumeData);
  if (localURL) fields["localURL"] = *localURL;
  if (precent) fields["precent"] = *precent;
  fields["taskIdentifier"] = taskIdentifier;
  fields["offlineState"] = offlineState;
  return fields;
}

void YQAttachmentModel::decodeFields(const json& fields) {
  *this = YQAttachmentModel();
  auto text = [&](const char* key) -> std::optional<std::string> {
    auto it = fields.find(key);
    if (it == fields.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  // A missing key is silent, while a value that is no whole number is passed to Numbers::ignored;
  // both give nothing.
  auto integer = [&](const char* key) -> std::optional<std::int64_t> {
    auto it = fields.find(key);
    if (it == fields.end()) return std::nullopt;
    auto number = platform::Numbers::whole<std::int64_t>(*it);
    if (!number) platform::Numbers::ignored(std::string("the offline record's ") + key, *it);
    return number;
  };
  offline_key = text("offline_key");
  remoteURL = text("remoteURL");
  if (auto data = text("resumeData")) resumeData = platform::Crypto::base64Decode(*data);
  localURL = text("localURL");
  precent = integer("precent");
  taskIdentifier = integer("taskIdentifier").value_or(0);
  offlineState = integer("offlineState").value_or(0);
}
