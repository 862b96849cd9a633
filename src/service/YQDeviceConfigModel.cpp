/*
 * Maps the device record's members to their JSON names and builds the body that is sent. The table
 * in declaration() drives reportBody(), so a field added there reaches the service unless it is
 * skipped by name. The names are part of the request format, and the push key comes from the
 * constant in the class.
 */
#include "service/YQDeviceConfigModel.h"

using namespace records;

const RecordType& YQDeviceConfigModel::declaration() {
  using M = YQDeviceConfigModel;
  // Built once, on the first call; later calls return the same object, so the reference stays
  // valid.
  static const auto type = RecordType::declare<M>(
      "YQDeviceConfigModel", {
                                 Field::local("userId", &M::userId),
                                 Field::local("model", &M::model),
                                 Field::local("system", &M::system),
                                 Field::local("screen", &M::screen),
                                 Field::local("app_version", &M::app_version),
                                 Field::local("gsm", &M::gsm),
                                 Field::local("is_gps", &M::is_gps),
                                 Field::local("coordinate", &M::coordinate),
                                 Field::local("is_microphone", &M::is_microphone),
                                 Field::local("is_camera", &M::is_camera),
                                 Field::local("is_album", &M::is_album),
                                 Field::local("is_notify", &M::is_notify),
                                 Field::local(kPushStatusKey, &M::is_push),
                             });
  return type;
}

nlohmann::json YQDeviceConfigModel::reportBody() const {
  nlohmann::json body = nlohmann::json::object();
  for (const auto& field : declaration().fields()) {
    if (field.name() == "userId") continue;
    // An absent value is written as null and its key is kept, so the body has the same twelve keys
    // however much of the record is filled.
    body[field.name()] = field.hasValue(*this) ? field.archived(*this) : nlohmann::json();
  }
  return body;
}
