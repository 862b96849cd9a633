// Service answers: the runner's decoding, the text form and masking of the log, the mapping of
// the records the screens read (with their archives read back), and the user's own time line as
// the lookup of a sent record reads and matches it.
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
#include "records/YQUserArticleModel.h"
#include "records/YQUserHomePageModel.h"
#include "records/YQVersionModel.h"
#include "service/YQApiError.h"
#include "service/YQApiPage.h"
#include "service/YQApiRuquest.h"
#include "service/YQPublishedRecordMatch.h"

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

// The time-line page and each of its entries against a sent video record and a sent text.
void matchTimeline(const nlohmann::json& answer, const std::string& body) {
  static const YQApiOperation kTimeline{
      "getCurrentUserArticlesWithIndex:done:", YQApiOperation::Verb::Get,
      "syw/%@/user/contents?offset=%@", 1, true};
  (void)YQPublishedRecordMatch::objectKeyOf(body);
  auto page = YQApiPage<YQUserArticleModel>::ofReadableItemsList(kTimeline, answer);
  if (!page) return;
  YQContentDetailModel video;
  video.content_type = "2";
  video.content = "晚安 月亮";
  video.cover = "http://127.0.0.1:8080/media/uploads/1f2e.png?w=1&h=1";
  YQContentDetailModel text;
  text.content_type = "5";
  text.content = body;
  auto byCover = YQPublishedRecordMatch::ofRecord(video);
  auto byText = YQPublishedRecordMatch::ofRecord(text);
  byText.setEarlierIds({"1", "9001"});
  for (const auto& entry : page->items) {
    (void)byCover.matches(*entry);
    (void)byText.matches(*entry);
    (void)byText.isEarlier(*entry);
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
  matchTimeline(answer, body);
  return 0;
}
