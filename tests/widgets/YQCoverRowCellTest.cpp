/*
 * Checks a row cell through a subclass that makes two of its calls public. One test picks the
 * media badge and the veil over the cover from a content type string; the other gives the row a
 * size, makes its constraints and compares the frames after layout.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/testing/TestHome.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "widgets/YQCoverRowCell.h"

namespace {

// The rows' own calls, made public.
class CoverRow : public YQCoverRowCell {
 public:
  CoverRow() : YQCoverRowCell(platform::TableViewCellStyle::Default, "row") {}
  using YQCoverRowCell::makeRowConstraints;
  using YQCoverRowCell::showMediaBadge;
};

TEST(YQCoverRowCellTest, BadgeByContentTypeAndTheVeilOnlyOverMedia) {
  platform::testing::TestHome home;
  const struct {
    std::optional<std::string> type;
    bool badge;
    const char* image;
  } cases[] = {{"3", true, "user-offline-audio"},
               {"2", true, "user-offline-video"},
               {"4", false, nullptr},
               {std::nullopt, false, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type.value_or("nil"));
    auto row = std::make_shared<CoverRow>();
    EXPECT_EQ(row->showMediaBadge(c.type), c.badge);
    EXPECT_EQ(row->coverMaskView()->isHidden(), !c.badge);
    if (c.image) {
      // Stops the test here if there is no image, since the next line dereferences it.
      ASSERT_TRUE(row->mediaTypeView()->image());
      EXPECT_EQ(row->mediaTypeView()->image()->name(), c.image);
    } else {
      EXPECT_FALSE(row->mediaTypeView()->image());
    }
  }
}

TEST(YQCoverRowCellTest, CoverLeadsAndTheLabelsFollowIt) {
  platform::testing::TestHome home;
  auto row = std::make_shared<CoverRow>();
  row->setFrame({0, 0, 375, 90});
  EXPECT_TRUE(row->makeRowConstraints());
  // The first call on a row reports true and a repeat false.
  EXPECT_FALSE(row->makeRowConstraints());
  row->titleLabel()->setText("标题");
  row->authorLabel()->setText("作者");
  row->layoutIfNeeded();
  EXPECT_EQ(row->coverView()->frame(), (platform::Rect{10, 9, 70, 70}));
  EXPECT_EQ(row->coverMaskView()->frame(), row->coverView()->frame());
  // The cover ends at 10 + 70 = 80, so the labels start 7 points after it; the title ends 10 short
  // of the row's 375.
  EXPECT_EQ(row->titleLabel()->frame().minX(), 87);
  EXPECT_EQ(row->titleLabel()->frame().minY(), 13);
  EXPECT_EQ(row->titleLabel()->frame().maxX(), 365);
  EXPECT_EQ(row->authorLabel()->frame().minX(), 87);
  EXPECT_EQ(row->authorLabel()->frame().maxY(), 78);
  EXPECT_EQ(row->titleLabel()->numberOfLines(), 3);
  const auto& views = row->contentView()->subviews();
  // The size is asserted first because the lines below index up to 4.
  ASSERT_EQ(views.size(), 5u);
  EXPECT_EQ(views[0], row->coverView());
  EXPECT_EQ(views[4], row->authorLabel());
}

}  // namespace
