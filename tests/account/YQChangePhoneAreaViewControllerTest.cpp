/*
 * Drives the area picker screen and its list model with area files written for the test. A test
 * points the resource folder at its own area.json, shows the screen on a navigation stack, types
 * into the search bar and reads the table. The model turns the JSON into groups, which the screen
 * shows as sections, narrows by keyword and reports as one chosen area in a notification. The
 * resource folder and the notification centre outlive a single test, so changes to them have to be
 * undone.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "AccountTestWorld.h"
#include "account/YQAreaSearchController.h"
#include "account/YQAreaViewModel.h"
#include "account/YQChangePhoneAreaViewController.h"
#include "account/YQPhoneAreaCell.h"
#include "platform/base/Folders.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/SearchBar.h"

using accounttest::AccountWorld;
namespace fs = std::filesystem;

namespace {

// Flattens the groups into "title:name" strings, so one comparison covers order, grouping and
// content: 蒙古 in group M gives "M:蒙古". A group without areas adds no string, so an empty result
// means no areas, not necessarily no groups.
std::vector<std::string> names(const std::vector<std::shared_ptr<YQAreaViewModel>>& groups) {
  std::vector<std::string> out;
  for (const auto& g : groups) {
    for (const auto& a : g->areas) out.push_back(g->title + ":" + a->areaName.value_or("?"));
  }
  return out;
}

class AreaPickerTest : public ::testing::Test {
 protected:
  // The resource folder is set globally, so without this the next test would read area.json from
  // this test's folder.
  void TearDown() override { platform::Folders::setResources(shippedResources); }
  // A resource folder whose area file holds `text`.
  void useAreaFile(const std::string& text) {
    const auto folder = world.home.path() / "resources";
    fs::create_directories(folder);
    // The stream is a temporary that closes at the end of this statement, so the text is written
    // out before the folder is switched and the file is read.
    std::ofstream(folder / "area.json") << text;
    platform::Folders::setResources(folder);
  }
  std::shared_ptr<YQChangePhoneAreaViewController> showPicker() {
    world.show(std::make_shared<platform::ViewController>());
    picker = std::make_shared<YQChangePhoneAreaViewController>();
    world.push(picker);
    return picker;
  }
  void search(const std::string& text) {
    auto field = picker->searchController()->searchBar()->searchTextField();
    // Typing adds to what the field holds, so the old keyword has to go first: "xyz" typed after
    // "85" would otherwise search for "85xyz". An empty `text` just clears the field.
    if (!field->text().empty()) {
      ASSERT_TRUE(world.driver.clear(field));
    }
    if (!text.empty()) {
      ASSERT_TRUE(world.driver.type(field, text));
    }
  }

  // Members are initialised in this order, so the original folder is remembered before the world
  // is built and before a test body can change it.
  const fs::path shippedResources = platform::Folders::resources();
  AccountWorld world;
  std::shared_ptr<YQChangePhoneAreaViewController> picker;
};

// Three sections with one, two and three rows. The codes overlap on purpose for the searches: "85"
// is found in 852 and 853 but not in 86, while "6" is found in 61, 976 and 86, one in each
// section.
const char* kSmallList = R"([
  {"A": [{"val": "澳大利亚", "code": 61, "index": "A"}]},
  {"M": [{"val": "美国", "code": 1, "index": "M"}, {"val": "蒙古", "code": 976, "index": "M"}]},
  {"Z": [{"val": "中国", "code": 86, "index": "Z"}, {"val": "中国香港", "code": 852, "index": "Z"},
         {"val": "中国澳门", "code": 853, "index": "Z"}]}
])";

TEST_F(AreaPickerTest, TheShippedListHasTheCommonAreas) {
  const auto groups = YQAreaViewModel::areaGroups();
  ASSERT_GE(groups.size(), 10u);
  std::map<std::string, std::string> codes;
  for (const auto& g : groups) {
    for (const auto& a : g->areas) {
      codes[*a->areaName] = a->areaCodeText();
      EXPECT_EQ(a->groupIndex, g->title);
    }
  }
  // Looking up a missing name in the map yields an empty string, so an area absent from the list
  // fails here as a plain mismatch.
  EXPECT_EQ(codes["中国"], "86");
  EXPECT_EQ(codes["中国香港"], "852");
  EXPECT_EQ(codes["中国澳门"], "853");
  EXPECT_EQ(codes["中国台湾"], "886");
  EXPECT_EQ(codes["美国"], "1");
  EXPECT_EQ(codes["日本"], "81");
}

TEST_F(AreaPickerTest, ShowsGroupsWithHeadersAndIndex) {
  useAreaFile(kSmallList);
  showPicker();
  EXPECT_EQ(picker->title(), "选择国家/地区");
  auto table = picker->tableView();
  EXPECT_EQ(table->numberOfSections(), 3);
  EXPECT_EQ(table->sectionIndexTitles(), (std::vector<std::string>{"A", "M", "Z"}));
  auto cell = std::dynamic_pointer_cast<YQPhoneAreaCell>(
      table->cellForRowAtIndexPath(platform::IndexPath::forRow(1, 1)));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->nameLabel()->text(), "蒙古");
  EXPECT_EQ(cell->codeLabel()->text(), "976");
  EXPECT_EQ(picker->searchController()->searchBar()->placeholder(), "搜索");
}

TEST_F(AreaPickerTest, SearchMatchesNamesCodesAndIndexLetters) {
  useAreaFile(kSmallList);
  showPicker();
  EXPECT_EQ(names(picker->searchAreaWithKeyword("中国")),
            (std::vector<std::string>{"Z:中国", "Z:中国香港", "Z:中国澳门"}));
  EXPECT_EQ(names(picker->searchAreaWithKeyword("85")),
            (std::vector<std::string>{"Z:中国香港", "Z:中国澳门"}));
  EXPECT_EQ(names(picker->searchAreaWithKeyword("6")),
            (std::vector<std::string>{"A:澳大利亚", "M:蒙古", "Z:中国"}));
  EXPECT_EQ(names(picker->searchAreaWithKeyword("m")),
            (std::vector<std::string>{"M:美国", "M:蒙古"}));
  EXPECT_TRUE(picker->searchAreaWithKeyword("xyz").empty());

  search("85");
  auto table = picker->tableView();
  EXPECT_EQ(table->numberOfSections(), 1);
  EXPECT_EQ(table->numberOfRowsInSection(0), 2);
  search("   ");
  EXPECT_EQ(table->numberOfSections(), 3);  // only spaces: the whole list
  search("xyz");
  EXPECT_EQ(table->numberOfSections(), 0);
  // The index letters still come from the whole list while the table has no sections, so a tap on
  // "Z" asks for section 2 of none.
  EXPECT_EQ(table->sectionIndexTitles(), (std::vector<std::string>{"A", "M", "Z"}));
  const auto offset = table->contentOffset();
  table->tapSectionIndex(2);  // no section to go to: nothing happens
  EXPECT_EQ(table->contentOffset(), offset);
}

TEST_F(AreaPickerTest, ChoosingDuringASearchEndsItAndTellsEveryObserver) {
  useAreaFile(kSmallList);
  showPicker();
  std::vector<std::string> heard;
  platform::NotificationCenter::defaultCenter().addObserver(
      YQChangePhoneAreaViewController::kDidSelectCountryNotification,
      static_cast<const void*>(this), [&](const platform::Notification& note) {
        // The notification carries the area as a shared pointer to the model; the cast needs
        // exactly that type and throws for any other.
        auto area = std::any_cast<std::shared_ptr<YQAreaModel>>(note.object);
        heard.push_back(*area->areaName + " " + area->areaCodeText());
      });
  search("853");
  ASSERT_TRUE(world.driver.tap("中国澳门"));
  platform::NotificationCenter::defaultCenter().removeObserversOf(static_cast<const void*>(this));
  EXPECT_EQ(heard, std::vector<std::string>{"中国澳门 853"});
  EXPECT_FALSE(picker->searchController()->isActive());
  world.driver.advance(1);
  EXPECT_NE(world.top(), picker);
}

TEST_F(AreaPickerTest, DamagedFilesAndEntriesAreSkippedAndLogged) {
  const auto folder = world.home.path();
  auto groupsOf = [&](const std::string& text) {
    std::ofstream(folder / "area-test.json") << text;
    return names(YQAreaViewModel::areaGroupsFromFile(folder / "area-test.json"));
  };
  EXPECT_TRUE(names(YQAreaViewModel::areaGroupsFromFile(folder / "missing.json")).empty());
  EXPECT_TRUE(names(YQAreaViewModel::areaGroupsFromFile(folder)).empty());  // a folder
  EXPECT_TRUE(groupsOf("[{\"A\": [").empty());
  EXPECT_TRUE(groupsOf("{\"A\": []}").empty());
  // Just one area survives. The object with two keys is dropped whole, "B" is no object and the
  // value of "C" is no list. Inside "M" the code "1" is a string, the name 7 is a number and null
  // is no entry, yet 蒙古 after them is still read.
  EXPECT_EQ(groupsOf(R"([
      {"A": [{"val": "澳大利亚", "code": 61, "index": "A"}], "B": []},
      "B",
      {"C": "not a list"},
      {"M": [{"val": "美国", "code": "1", "index": "M"}, {"val": 7, "code": 7},
             {"val": "蒙古", "code": 976, "index": "M"}, null]}
    ])"),
            std::vector<std::string>{"M:蒙古"});
  EXPECT_TRUE(world.logMentions("area codes"));

  // The screen has to open and accept a search even when the file gives it no groups.
  useAreaFile("not json at all");
  showPicker();
  EXPECT_EQ(picker->tableView()->numberOfSections(), 0);
  search("中");
  EXPECT_EQ(picker->tableView()->numberOfSections(), 0);
}

}  // namespace
