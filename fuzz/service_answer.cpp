// Service answers: the runner's decoding, the text form and masking of the log, and the
// mapping of the records the screens read (with their archives read back).
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzHome.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/net/HttpResponse.h"
#include "records/YQBookOfBookshelfModel.h"
#include "records/YQContentDetailModel.h"
#include "records/YQContentModel.h"
#include "records/YQCourseMapModel.h"
#include "records/YQCourseTestModel.h"
#include "records/YQUserHomePageModel.h"
#include "records/YQVersionModel.h"
#include "service/YQApiError.h"
#include "service/YQApiRuquest.h"

namespace {

template <class T>
void mapEvery(const nlohmann::json& answer) {
  std::string error;
  if (auto record = T::fromJSON(answer, &error)) {
    (void)record->description();
    auto back = T::fromArchive(record->archivedData());
    if (!back || !(*back == *record)) __builtin_trap();
  }
  if (auto list = T::listFromJSON(answer, &error)) (void)T::archivedData(*list);
  if (answer.is_object()) {
    for (const auto& [key, value] : answer.items()) {
      (void)T::listFromJSON(value, &error);
      (void)T::fromJSON(value, &error);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::home();
  platform::HttpResponse response;
  response.statusCode = 200;
  response.headers.set("Content-Type", "application/json; charset=utf-8");
  const std::string body(reinterpret_cast<const char*>(data), size);
  const nlohmann::json answer = YQApiRuquest::decodeAnswer(response, body);
  (void)platform::Text::describe(platform::Log::masked(answer));
  (void)YQApiError(answer).message();
  mapEvery<YQContentModel>(answer);
  mapEvery<YQContentDetailModel>(answer);
  mapEvery<YQCourseMapModel>(answer);
  mapEvery<YQCourseTestModel>(answer);
  mapEvery<YQUserHomePageModel>(answer);
  mapEvery<YQBookOfBookshelfModel>(answer);
  mapEvery<YQVersionModel>(answer);
  return 0;
}
