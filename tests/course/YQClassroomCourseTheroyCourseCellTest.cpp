/*
 * Checks how a theory course row sizes its picture from the address, which new courses it takes
 * over, and how tall its description is. The size cases call static functions under a simulated
 * screen width, while the row case feeds one cell a series of records built by course().
 */
#include <gtest/gtest.h>

#include "course/YQClassroomCourseTheroyCourseCell.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Display.h"

using Cell = YQClassroomCourseTheroyCourseCell;

namespace {
std::shared_ptr<YQChannelTheoryCourseModel> course(const std::string& id, const std::string& name,
                                                   const std::string& introduce = "intro") {
  auto record = std::make_shared<YQChannelTheoryCourseModel>();
  record->course_id = id;
  record->course_name = name;
  record->course_number = id;
  record->introduce = introduce;
  record->introduce_img = "https://img.example/c.png?w=400&h=300";
  return record;
}

// Sets the width when constructed and resets the display when destroyed, so one case's width does
// not leak into the next.
struct ScreenWidth {
  explicit ScreenWidth(double width) { platform::Display::main().setSize({width, 667}); }
  ~ScreenWidth() { platform::Display::main().reset(); }
};
}  // namespace

TEST(TheoryCourseCell, PictureSizesFollowTheScreenWidth) {
  struct Case {
    double screen;
    std::string address;
    YQTool::Size size;
  };
  // The longer side gets 261 at width 375 and 208 at width 320, and the other side follows the
  // ratio in the address: 261 * 300 / 400 = 195.75. An address without w and h gives a zero size.
  for (const auto& c : std::vector<Case>{
           {375, "https://i.example/a.png?w=400&h=300", {261, 195.75}},
           {375, "https://i.example/a.png?w=300&h=400", {195.75, 261}},
           {320, "https://i.example/a.png?w=400&h=300", {208, 156}},
           {320, "https://i.example/a.png?w=300&h=400", {156, 208}},
           {375, "https://i.example/a.png", {0, 0}},
       }) {
    ScreenWidth width(c.screen);
    EXPECT_EQ(Cell::pictureSize(c.address), c.size) << c.address << " at " << c.screen;
  }
}

TEST(TheoryCourseCell, AnEqualCourseChangesNothingAnotherNameRefreshes) {
  platform::testing::TestHome home;
  auto made =
      std::make_shared<Cell>(platform::TableViewCellStyle::Default, Cell::reuseIdentifier());
  auto& cell = *made;
  auto first = course("12", "Hello");
  cell.setCourse(first);
  EXPECT_EQ(cell.titleLabel()->text(), "Hello");
  EXPECT_EQ(cell.imageSize(), (YQTool::Size{261, 195.75}));
  cell.setCourse(course("12", "Hello", "another description"));
  // This compares pointers, so it fails if the cell swaps in the second record, although both have
  // the same id and name.
  EXPECT_EQ(cell.course(), first) << "same id and name: the row stays";
  cell.setCourse(course("12", "Bye"));
  EXPECT_EQ(cell.titleLabel()->text(), "Bye");
  cell.prepareForReuse();
  EXPECT_FALSE(cell.course());
  EXPECT_EQ(cell.imageSize(), (YQTool::Size{}));
}

TEST(TheoryCourseCell, AnEmptyDescriptionTakesPracticallyNoHeight) {
  EXPECT_LT(Cell::descriptionHeight(""), 1e-9);
  EXPECT_GT(Cell::descriptionHeight(std::string("A line of text")), 2);
}
