/*
 * Checks how a course resource record becomes a player item, and when two items count as equal.
 * Records are built from JSON the way a service would send them, with numbers sometimes given as
 * text and with fields left out. The equality test also covers the hash and a round trip through
 * the archive.
 */
#include <gtest/gtest.h>

#include "player/YQPlayerModel.h"
#include "records/YQCourseResourceModel.h"

namespace {

// The fields must make a valid record, because the callers dereference the result at once.
std::shared_ptr<YQCourseResourceModel> resource(nlohmann::json fields) {
  auto record = YQCourseResourceModel::fromJSON(fields);
  EXPECT_TRUE(record);
  return record;
}

TEST(YQPlayerModelTest, AnItemIsMadeFromACourseResource) {
  // The kind arrives as the text "2" and comes out as the number 2. A visibility of 0 turns into a
  // true invisible flag, and the f20 address, absent from the record, stays unset.
  auto item = YQPlayerModel::initWithResource(*resource({
      {"resource_id", "r1"},
      {"resource_name", "Brown Bear"},
      {"resource_type", "2"},
      {"resource_cover", "https://img.example/c.jpg"},
      {"audio_url", "https://cdn.example/a.mp3"},
      {"audio_lyric", "not an address"},
      {"duration", "03:20"},
      {"is_visible", 0},
      {"mvs_video_info",
       {{"video_play_url",
         {{"f10", "https://cdn.example/v.f10.mp4"},
          {"f30", "https://cdn.example/v.f30.mp4"},
          {"f0", "https://cdn.example/v.mp4"}}}}},
  }));
  EXPECT_EQ(item->content_id, "r1");
  EXPECT_EQ(item->title, "Brown Bear");
  EXPECT_EQ(item->type, 2.0);
  EXPECT_EQ(item->cover_url, "https://img.example/c.jpg");
  EXPECT_EQ(item->audio_url, "https://cdn.example/a.mp3");
  EXPECT_FALSE(item->lrc_url) << "a text the parser rejects gives nothing";
  EXPECT_EQ(item->video_url_f10, "https://cdn.example/v.f10.mp4");
  EXPECT_FALSE(item->video_url_f20);
  EXPECT_EQ(item->video_url_f30, "https://cdn.example/v.f30.mp4");
  EXPECT_EQ(item->video_url_f0, "https://cdn.example/v.mp4");
  EXPECT_EQ(item->duration, "03:20");
  EXPECT_TRUE(item->invisible);
  EXPECT_FALSE(item->isPlaying());
}

TEST(YQPlayerModelTest, KindsAndVisibility) {
  struct Case {
    nlohmann::json fields;
    double type;
    bool invisible;
  };
  // Kind "1" comes out as 0, while 2 and 3 are kept, whether sent as number or text. A record that
  // says nothing about visibility counts as visible, and "0" as text hides it just as the number
  // does.
  const std::vector<Case> cases = {
      {{{"resource_type", "1"}, {"resource_name", "x"}}, 0, false},
      {{{"resource_type", "3"}, {"is_visible", 1}}, 3, false},
      {{{"resource_type", 2}, {"is_visible", "0"}}, 2, true},
  };
  for (const auto& c : cases) {
    auto item = YQPlayerModel::initWithResource(*resource(c.fields));
    EXPECT_EQ(item->type, c.type) << c.fields.dump();
    EXPECT_EQ(item->invisible, c.invisible) << c.fields.dump();
  }
}

TEST(YQPlayerModelTest, ItemsAreEqualByTitleKindAndFlags) {
  auto a = YQPlayerModel::initWithResource(*resource(
      {{"resource_name", "Song"}, {"resource_type", "3"}, {"audio_url", "https://a/1.mp3"}}));
  auto b = YQPlayerModel::initWithResource(*resource(
      {{"resource_name", "Song"}, {"resource_type", "3"}, {"audio_url", "https://a/2.mp3"}}));
  EXPECT_EQ(*a, *b) << "addresses take no part";
  // Equal items must have equal hashes, so the addresses have to stay out of the hash too.
  EXPECT_EQ(a->hash(), b->hash());
  b->playing = true;
  EXPECT_FALSE(*a == *b);
  // Put back so that the next comparison differs in the invisible flag alone.
  b->playing = false;
  b->invisible = true;
  EXPECT_FALSE(*a == *b);
  auto untitled = std::make_shared<YQPlayerModel>();
  EXPECT_FALSE(*untitled == *std::make_shared<YQPlayerModel>()) << "no title equals nothing";
  auto restored = YQPlayerModel::fromArchive(a->archivedData());
  ASSERT_TRUE(restored);
  // The address is checked separately because equality ignores it, so comparing the two items
  // would not notice its loss.
  EXPECT_EQ(restored->audio_url, "https://a/1.mp3");
}

}  // namespace
