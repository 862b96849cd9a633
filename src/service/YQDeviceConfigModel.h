#pragma once

#include <nlohmann/json.hpp>

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// The device report: what the device is and what the user granted. Built on the device, never
// read from JSON.
class YQDeviceConfigModel : public records::RecordOf<YQDeviceConfigModel> {
 public:
  static constexpr const char* kPushStatusKey = "is_push";

  records::Text userId;  // kept with the record, not sent
  records::Text model;
  records::Text system;
  records::Text screen;
  records::Text app_version;
  records::Text gsm;
  records::Text is_gps;
  records::Text coordinate;
  records::Text is_microphone;
  records::Text is_camera;
  records::Text is_album;
  records::Text is_notify;
  records::Text is_push;  // "1" or "0" once the push client answered the alias

  // The report's body: every field but `userId`, absent ones as null.
  nlohmann::json reportBody() const;

  static const records::RecordType& declaration();
};
