/*
 * Times three stages over the same generated JSON list of content records: parsing the text,
 * parsing plus mapping to YQContentModel records, and mapping a list already parsed. The first two
 * differ only by the mapping, and the third times that mapping without the parse. Each one runs
 * with 20 and with 2000 records and builds its input before the timed loop, so generating the text
 * is not counted.
 */
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "records/YQContentModel.h"

// Goal: mapping a parsed list of content records costs no more than parsing its text.

namespace {

// Builds the list as JSON text. The values follow from the index alone, so every run and every
// benchmark gets identical input for a given count. Record 7, for example, has content_id "5007",
// content_type "3" (7 % 5 + 1) and is_mvs 1.
std::string contentListText(int count) {
  nlohmann::json items = nlohmann::json::array();
  for (int i = 0; i < count; ++i) {
    items.push_back({
        {"content_id", std::to_string(5000 + i)},
        {"content_type", std::to_string(i % 5 + 1)},
        {"title", "Brown Bear 朗读 " + std::to_string(i)},
        {"is_mvs", i % 2},
        {"vid", "vid-" + std::to_string(i)},
        {"resource_path", "video/diary/201703/" + std::to_string(i) + ".mp4"},
        {"mvs_video_info",
         {{"video_width", 720},
          {"video_height", 1280},
          {"video_play_url",
           {{"f0", "https://v.example.com/f0.mp4"}, {"f10", "https://v.example.com/f10.mp4"}}}}},
        {"cover", "https://img.example.com/c.jpg"},
        {"cover_middle", "https://img.example.com/c_m.jpg"},
        {"cover_thumb", "https://img.example.com/c_t.jpg"},
        {"created_at", 1489000000 + i},
        {"pub_time", "2017-03-09"},
        {"summary", "第一次读完整本书，孩子很开心。"},
        {"is_open", 1},
        {"is_html", 0},
        {"type", 2},
        {"user_id", "1001"},
        {"user_name", "妈妈"},
        {"avatar", "https://img.example.com/u.png"},
        {"images",
         {{{"image_id", "1"},
           {"image_url", "https://img.example.com/1.jpg"},
           {"thumb_image", "https://img.example.com/1_t.jpg"}},
          {{"image_id", "2"},
           {"image_url", "https://img.example.com/2.jpg"},
           {"thumb_image", "https://img.example.com/2_t.jpg"}}}},
        {"image_count", 2},
        {"baby_id", "31"},
        {"age", "4岁"},
        {"praise", 12},
        {"click", 340},
        {"comment_count", "7"},
        {"is_columnist", 0},
        {"friend_status", 3},
        {"praise_status", 0},
        {"collection_status", 1},
    });
  }
  return items.dump();
}

void BM_ParseContentList(benchmark::State& state) {
  const std::string text = contentListText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto parsed = nlohmann::json::parse(text);
    // Keeps the compiler from dropping a parse whose result is not otherwise used.
    benchmark::DoNotOptimize(parsed);
  }
  // One item is one record, so items_per_second compares directly between the 20 and 2000 sizes
  // and among the three benchmarks.
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_ParseAndMapContentList(benchmark::State& state) {
  const std::string text = contentListText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The parsed document is a temporary, so its destruction falls inside the timed loop too, as
    // it does in the parse-only benchmark.
    auto list = YQContentModel::listFromJSON(nlohmann::json::parse(text));
    if (!list) state.SkipWithError("mapping failed");
    benchmark::DoNotOptimize(list);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_MapParsedContentList(benchmark::State& state) {
  // Parsed once outside the loop and reused by every iteration. No byte rate is reported here
  // because the loop reads no text.
  const auto parsed = nlohmann::json::parse(contentListText(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    auto list = YQContentModel::listFromJSON(parsed);
    benchmark::DoNotOptimize(list);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_ParseContentList)->Arg(20)->Arg(2000);
BENCHMARK(BM_ParseAndMapContentList)->Arg(20)->Arg(2000);
BENCHMARK(BM_MapParsedContentList)->Arg(20)->Arg(2000);
