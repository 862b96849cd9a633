/*
 * Turns records into tagged JSON behind a fixed first line of text, and back. Writing runs through
 * encode and then archivedData; reading runs through unarchive, which checks that first line and
 * the "root" wrapper, and then decodeRecord, which finds the class's factory in a registry shared
 * by all threads. A class has to be registered before its records are read, though not before they
 * are written.
 */
#include "platform/base/Archiver.h"

#include <mutex>

#include "platform/base/JsonText.h"
#include "platform/base/Log.h"

namespace platform {

using nlohmann::json;

namespace {
constexpr const char* kMagic = "SYWARCHIVE1\n";
constexpr const char* kClassTag = "$class";
constexpr const char* kFieldsTag = "$fields";

std::mutex gMutex;
// The map sits inside the function so that it exists at first use, even when a class registers
// itself during static initialisation. Callers hold gMutex.
std::map<std::string, Archiver::Factory>& registry() {
  static std::map<std::string, Archiver::Factory> classes;
  return classes;
}
}  // namespace

void Archiver::registerClass(const std::string& className, Factory factory) {
  std::lock_guard lock(gMutex);
  // Registering a name again replaces its earlier factory.
  registry()[className] = std::move(factory);
}

json Archiver::encode(const ArchivablePtr& record) {
  if (!record) return nullptr;
  return json{{kClassTag, record->archiveClassName()}, {kFieldsTag, record->encodeFields()}};
}

json Archiver::encode(const std::vector<ArchivablePtr>& records) {
  json list = json::array();
  for (const auto& r : records) list.push_back(encode(r));
  return list;
}

ArchivablePtr Archiver::decodeRecord(const json& value) {
  if (!value.is_object() || !value.contains(kClassTag) || !value[kClassTag].is_string()) {
    return nullptr;
  }
  const auto name = value[kClassTag].get<std::string>();
  Factory factory;
  {
    // The lock covers the lookup alone and the factory is copied out, because decodeFields may
    // decode nested records and so come back here, which would deadlock on a mutex that is not
    // recursive.
    std::lock_guard lock(gMutex);
    auto it = registry().find(name);
    if (it != registry().end()) factory = it->second;
  }
  if (!factory) {
    Log::error("archive: unknown class " + name);
    return nullptr;
  }
  auto record = factory();
  // The fields are read where they are: a copy at every level of nested records would make a
  // restore grow with the square of its depth.
  static const json kNoFields = json::object();
  auto fields = value.find(kFieldsTag);
  // A record without "$fields" is decoded from an empty object; one whose fields are no object is
  // refused.
  const json& given = fields == value.end() ? kNoFields : *fields;
  if (!given.is_object()) {
    Log::error("archive: damaged fields of " + name);
    return nullptr;
  }
  record->decodeFields(given);
  if (record->isDamaged()) {
    Log::error("archive: damaged fields of " + name);
    return nullptr;
  }
  return record;
}

std::string Archiver::archivedData(const json& root) {
  // What the user typed is kept even where it is not valid text: a bad byte is replaced, never
  // a reason to lose the rest.
  return std::string(kMagic) +
         json{{"root", root}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string Archiver::archivedData(const ArchivablePtr& record) {
  return archivedData(encode(record));
}

std::string Archiver::archivedData(const std::vector<ArchivablePtr>& records) {
  return archivedData(encode(records));
}

std::optional<json> Archiver::unarchive(const std::string& bytes) {
  const std::string magic = kMagic;
  // Input shorter than the magic compares unequal too, so the substr below can't start past the
  // end.
  if (bytes.compare(0, magic.size(), magic) != 0) {
    Log::error("archive: not an archive (" + std::to_string(bytes.size()) + " bytes)");
    return std::nullopt;
  }
  auto parsed = JsonText::parse(std::string_view(bytes).substr(magic.size()));
  auto root = parsed.is_object() ? parsed.find("root") : parsed.end();
  if (root == parsed.end()) {
    Log::error("archive: damaged archive");
    return std::nullopt;
  }
  return std::move(*root);
}

ArchivablePtr Archiver::unarchiveRecord(const std::string& bytes) {
  auto root = unarchive(bytes);
  if (!root) return nullptr;
  return decodeRecord(*root);
}

std::optional<std::vector<ArchivablePtr>> Archiver::unarchiveRecordList(const std::string& bytes) {
  auto root = unarchive(bytes);
  if (!root) return std::nullopt;
  if (!root->is_array()) {
    Log::error("archive: expected a list");
    return std::nullopt;
  }
  std::vector<ArchivablePtr> out;
  for (const auto& item : *root) {
    auto record = decodeRecord(item);
    // One entry without a record, a JSON null included, voids the whole list rather than
    // shortening it.
    if (!record) return std::nullopt;
    out.push_back(std::move(record));
  }
  return out;
}

}  // namespace platform
