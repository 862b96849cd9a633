/*
 * Drives the record composer through a ComposeFixture, whose driver types, taps and answers
 * alerts, and compares the composer's public state with what its screen shows. A typical test
 * opens a composer for a record type (0 text, 1 photo, 2 video, 3 audio), fetches a row from its
 * table, acts on it and lets the fixture settle before looking again. Rows are fetched anew after
 * changes that may rebuild the table. Three tests call static helpers of the controller without
 * opening a composer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

#include "ComposeFixture.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQPixelImage.h"
#include "platform/base/Permissions.h"
#include "platform/draw/Renderer.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PhotoBrowser.h"
#include "platform/ui/PhotoPickerController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "publish/YQRecordVideoChangeCoverViewController.h"
#include "publish/YQRelateBookViewController.h"
#include "publish/YQWriteRecordBookCell.h"
#include "publish/YQWriteRecordNavView.h"
#include "publish/YQWriteRecordSwitchCell.h"
#include "publish/YQWriteRecordTextAndPhotoCell.h"
#include "publish/YQWriteRecordVideoCell.h"
#include "publish/YQWriteRecordViewController.h"
#include "records/YQUserModel.h"
#include "widgets/YQTextView.h"

namespace {

using Keys = std::vector<std::vector<std::string>>;

// Gives the cell as the table's base type. Callers cast it to the row class they expect, and the
// cast yields null when another kind of row sits there.
platform::TableViewCellPtr rowOf(YQWriteRecordViewController& composer, int row, int section) {
  return composer.tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(row, section));
}

double heightOf(YQWriteRecordViewController& composer, int row, int section) {
  return composer.tableView()
      ->rectForRowAtIndexPath(platform::IndexPath::forRow(row, section))
      .height();
}

TEST(YQWriteRecordViewController, EachKindHasItsTitleFirstRowAndHeights) {
  struct Case {
    long type;
    std::string title;
    std::string key;
  };
  // The inner vectors of keysArray are the table's sections and their strings the rows, so section
  // 0 holds the row of the record's kind, section 1 the two switches and section 2 the book.
  const std::vector<Case> cases = {
      {0, "写文字", "说说"}, {1, "照片", "图文"}, {2, "视频", "视频"}, {3, "音频", "音频"}};
  for (const auto& c : cases) {
    ComposeFixture f({375, 667}, 4);
    auto composer = f.openComposer(c.type);
    ASSERT_TRUE(composer) << c.type;
    EXPECT_EQ(composer->title(), c.title);
    EXPECT_EQ(composer->keysArray(), (Keys{{c.key}, {"关联宝宝", "阅读圈可见"}, {"相关书籍"}}));
    EXPECT_EQ(composer->tableView()->style(), platform::TableViewStyle::Grouped);
    EXPECT_EQ(heightOf(*composer, 0, 1), 52);
    EXPECT_EQ(heightOf(*composer, 0, 2), 52);
    EXPECT_EQ(composer->tableView()->rectForHeaderInSection(1).height(), 10);
    // The photo row grows with its photos and is measured in a test of its own, so the fixed 235
    // is checked for the other three kinds.
    if (c.type != 1) {
      EXPECT_EQ(heightOf(*composer, 0, 0), 235);
    }
    // Only a text record starts with "发表" disabled.
    EXPECT_EQ(composer->doneItem()->isEnabled(), c.type != 0);
    EXPECT_EQ(composer->navigationItem()->rightBarButtonItem()->title(), "发表");
  }
}

// Section 1 shrinks to one row for a columnist, yet bindReaderClub stays true: leaving out the
// switch must not turn the flag off.
TEST(YQWriteRecordViewController, AColumnistHasNoReadingCircleRow) {
  ComposeFixture f({375, 667}, 0);
  auto user = std::make_shared<YQUserModel>();
  user->is_columnist = "1";
  YQGlobalConfig::saveUser(user);
  auto composer = f.openComposer(0);
  ASSERT_TRUE(composer);
  EXPECT_EQ(composer->keysArray(), (Keys{{"说说"}, {"关联宝宝"}, {"相关书籍"}}));
  EXPECT_TRUE(composer->bindReaderClub);
}

TEST(YQWriteRecordViewController, ThePhotoRowIsMeasuredForItsPhotosAtEachWidth) {
  struct Case {
    platform::Size screen;
    int photos;
    double height;
  };
  // 160 + r·s + (r − 1)·12 + 1, at least 235.
  const std::vector<Case> cases = {{{375, 667}, 0, 239.75},
                                   {{320, 568}, 0, 235},
                                   {{375, 667}, 4, 330.5},
                                   {{375, 667}, 9, 421.25}};
  // Here r is the number of tile rows and s the side of a tile, 78.75 at a width of 375. No photo
  // still takes one row, 160 + 78.75 + 1 = 239.75; four take two, 160 + 157.5 + 12 + 1 = 330.5;
  // nine take three, 160 + 236.25 + 24 + 1 = 421.25. At 320 the sum falls below the floor, so 235
  // comes back.
  for (const auto& c : cases) {
    ComposeFixture f(c.screen, 10);
    const auto all = f.photos();
    EXPECT_DOUBLE_EQ(
        YQWriteRecordViewController::photoRowHeight(
            std::vector<platform::PhotoAsset>(all.begin(), all.begin() + c.photos), c.screen.width),
        c.height)
        << c.screen.width << " " << c.photos;
  }
}

// The input is not trimmed: three spaces count as text and enable the button, and clearing the
// field disables it again.
TEST(YQWriteRecordViewController, PublishFollowsTheTextEvenOfSpaces) {
  ComposeFixture f({375, 667}, 0);
  auto composer = f.openComposer(0);
  ASSERT_TRUE(composer);
  auto row = std::dynamic_pointer_cast<YQWriteRecordTextEntryCell>(rowOf(*composer, 0, 0));
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->textView()->isFirstResponder()) << "the text row takes the keyboard";
  EXPECT_FALSE(composer->doneItem()->isEnabled());
  f.driver.type(row->textView(), "   ");
  EXPECT_EQ(composer->twitter.get(), "   ");
  EXPECT_TRUE(composer->doneItem()->isEnabled());
  // The alpha is read from the normal state both times, so the title's colour itself has to change
  // along with isEnabled: 1 when enabled, 0.5 when not.
  EXPECT_EQ(composer->doneItem()
                ->titleTextAttributes(platform::ControlStateNormal)
                .foregroundColor->alpha,
            1);
  f.driver.clear(row->textView());
  EXPECT_FALSE(composer->doneItem()->isEnabled());
  EXPECT_EQ(composer->doneItem()
                ->titleTextAttributes(platform::ControlStateNormal)
                .foregroundColor->alpha,
            0.5);
}

TEST(YQWriteRecordViewController, DeletingInTheBrowserShowsTheNextPhotoAndTheLastClosesIt) {
  ComposeFixture f({375, 667}, 4);
  auto composer = f.openComposer(1);
  ASSERT_TRUE(composer);
  const auto photos = f.photos();
  // The fixture holds four photos but the composer starts with three of them, which leaves
  // photos[3] to be added at the end.
  ASSERT_EQ(composer->assets.get().size(), 3u);
  auto row = std::dynamic_pointer_cast<YQWriteRecordTextAndPhotoCell>(rowOf(*composer, 0, 0));
  ASSERT_TRUE(row);
  f.driver.tap(row->imageViews()[1]);
  f.settle();
  auto browser = composer->photoBroswer();
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->currentIndex(), 1);
  // Deleting takes two steps, the bar button and the alert's answer. The settle after each lets
  // the alert come up before it is answered and the browser move on before it is checked.
  auto deleteShown = [&] {
    composer->photoBroswer()->navigationItem()->rightBarButtonItem()->perform();
    f.settle();
    EXPECT_EQ(f.alertTitle(), "要删除这张照片吗？");
    f.driver.answerAlert("删除");
    f.settle();
  };
  deleteShown();
  // The second went; the third takes its place.
  EXPECT_EQ(composer->assets.get(), (std::vector<platform::PhotoAsset>{photos[0], photos[2]}));
  EXPECT_EQ(browser->currentIndex(), 1);
  const auto messages = f.driver.messages().texts();
  EXPECT_NE(std::find(messages.begin(), messages.end(), "已删除"), messages.end());
  // Index 1 is now the last of two photos, so no later one can move up and the index has to fall
  // back to 0.
  deleteShown();
  // After the last comes the first.
  EXPECT_EQ(composer->assets.get(), (std::vector<platform::PhotoAsset>{photos[0]}));
  EXPECT_EQ(browser->currentIndex(), 0);
  EXPECT_TRUE(composer->doneItem()->isEnabled());
  deleteShown();
  EXPECT_TRUE(composer->assets.get().empty());
  EXPECT_FALSE(composer->photoBroswer() && composer->photoBroswer()->navigationController());
  EXPECT_FALSE(composer->doneItem()->isEnabled());
  // The row offers the add tile alone again; adding enables "发表" again.
  f.settle();
  row = std::dynamic_pointer_cast<YQWriteRecordTextAndPhotoCell>(rowOf(*composer, 0, 0));
  EXPECT_TRUE(row->imageViews().empty());
  // Set directly, with no picker involved: the button has to follow the property itself and not
  // the way the photo came in.
  composer->assets = std::vector<platform::PhotoAsset>{photos[3]};
  EXPECT_TRUE(composer->doneItem()->isEnabled());
}

// A photo added from inside the composer, from the album or the camera: only the picker goes,
// the composer stays with its draft and the new photo.
TEST(YQWriteRecordViewController, APickerOpenedFromTheComposerClosesAloneAndAddsItsPhoto) {
  for (const std::string source : {"从相册选择", "相机"}) {
    ComposeFixture f({375, 667}, 6);
    platform::Permissions::shared().setCamera(platform::AuthorizationStatus::Authorized);
    auto composer = f.openComposer(1);
    ASSERT_TRUE(composer) << source;
    // The picker is presented on top of this controller. Closing must take away that upper layer
    // alone, so the same controller is asked later whether it still presents anything.
    auto shown = f.screen->presentedViewController();
    ASSERT_TRUE(f.driver.type(f.driver.findClass<YQTextView>(), "今天读了三本书")) << source;
    const auto draft = composer->twitter.get();
    ASSERT_TRUE(f.driver.tapName("添加照片按钮")) << source;
    f.settle();
    ASSERT_TRUE(f.driver.answerAlert(source)) << source;
    f.waitFor([&] { return shown->presentedViewController() != nullptr; });
    auto picked = shown->presentedViewController();
    ASSERT_TRUE(picked) << source;
    // The type of the presented controller decides how to work it: the album toggles one library
    // photo and finishes, the camera is handed a PNG. Either way one photo joins the three already
    // chosen, hence the wait for four.
    if (auto album = std::dynamic_pointer_cast<platform::PhotoPickerController>(picked)) {
      album->toggle(f.photos()[4].localIdentifier);
      album->finish();
    } else {
      auto camera = std::dynamic_pointer_cast<platform::ImagePickerController>(picked);
      ASSERT_TRUE(camera) << source;
      const auto shot = f.home.path() / "shot.png";
      platform::testing::MediaFixtures::writePng(shot, 20, 20,
                                                 std::vector<std::uint8_t>(20 * 20 * 3, 200));
      ASSERT_TRUE(camera->pick(shot));
    }
    f.waitFor([&] { return composer->assets.get().size() == 4; });
    EXPECT_EQ(composer->assets.get().size(), 4u) << source;
    EXPECT_FALSE(shown->presentedViewController()) << source;
    EXPECT_EQ(f.composer(), composer) << source;
    EXPECT_EQ(f.driver.visibleScreen(), composer) << source;
    EXPECT_TRUE(composer->view()->window()) << source;
    EXPECT_EQ(composer->twitter.get(), draft) << source;
    EXPECT_EQ(draft, std::optional<std::string>("今天读了三本书")) << source;
    EXPECT_TRUE(f.driver.findName("照片4")) << source;
  }
}

TEST(YQWriteRecordViewController, SwitchesSetTheirOwnFlagsAndKeepTheirLookOnReload) {
  ComposeFixture f({375, 667}, 0);
  auto composer = f.openComposer(0);
  ASSERT_TRUE(composer);
  auto baby = std::dynamic_pointer_cast<YQWriteRecordSwitchCell>(rowOf(*composer, 0, 1));
  auto circle = std::dynamic_pointer_cast<YQWriteRecordSwitchCell>(rowOf(*composer, 1, 1));
  ASSERT_TRUE(baby && circle);
  EXPECT_TRUE(baby->switchUI()->isOn() && circle->switchUI()->isOn());
  // Each switch is reached by its name, as a person reaches it by its row's title.
  const auto tapped = f.driver.tapName("阅读圈可见开关");
  ASSERT_TRUE(tapped) << tapped.reason;
  f.settle();
  EXPECT_FALSE(composer->bindReaderClub);
  EXPECT_TRUE(composer->bindBaby);
  // A reload may hand out other cells, so the switch and the title colour have to come from the
  // composer's flags: dark text for on, light for off.
  composer->tableView()->reloadData();
  f.settle();
  baby = std::dynamic_pointer_cast<YQWriteRecordSwitchCell>(rowOf(*composer, 0, 1));
  circle = std::dynamic_pointer_cast<YQWriteRecordSwitchCell>(rowOf(*composer, 1, 1));
  EXPECT_TRUE(baby->switchUI()->isOn());
  EXPECT_EQ(baby->textLabel()->textColor(), platform::Color::rgb(0x3E, 0x3E, 0x3E));
  EXPECT_FALSE(circle->switchUI()->isOn());
  EXPECT_EQ(circle->textLabel()->textColor(), platform::Color::rgb(0xBE, 0xBE, 0xBE));
  ASSERT_TRUE(f.driver.tapName("关联宝宝开关"));
  f.settle();
  EXPECT_FALSE(composer->bindBaby);
}

TEST(YQWriteRecordViewController, AChosenBookReplacesTheMenusAtOnce) {
  ComposeFixture f({375, 667}, 0);
  f.menu->setIsbn_id("old");
  f.menu->setBookname("Old Book");
  auto composer = f.openComposer(0);
  ASSERT_TRUE(composer);
  auto row = std::dynamic_pointer_cast<YQWriteRecordBookCell>(rowOf(*composer, 0, 2));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->textField()->text(), "Old Book");
  // The field only displays the name. It is disabled and takes no typing, and a tap on the row
  // opens the picker instead.
  EXPECT_FALSE(row->textField()->isEnabled());
  f.driver.tap(row);
  f.settle();
  auto picker = std::dynamic_pointer_cast<YQRelateBookViewController>(
      composer->navigationController()->topViewController());
  ASSERT_TRUE(picker);
  // Calls the composer's callback as the picker would, so no book list has to be loaded. The row
  // is then read with no settle in between, because the new name must be there at once.
  composer->relateBookViewController(*picker, {{"bookname", "New Book"}, {"isbn_id", "new"}});
  EXPECT_EQ(composer->isbn_id, "new");
  row = std::dynamic_pointer_cast<YQWriteRecordBookCell>(rowOf(*composer, 0, 2));
  EXPECT_EQ(row->textField()->text(), "New Book");
}

TEST(YQWriteRecordViewController, KeepEditingKeepsEverythingAndAbandonClosesQuietly) {
  ComposeFixture f({375, 667}, 0);
  auto composer = f.openComposer(0);
  ASSERT_TRUE(composer);
  auto row = std::dynamic_pointer_cast<YQWriteRecordTextEntryCell>(rowOf(*composer, 0, 0));
  f.driver.type(row->textView(), "hello");
  composer->cancelItem()->perform();
  f.settle();
  EXPECT_EQ(f.alertTitle(), "你确定要放弃本次编辑吗？");
  EXPECT_EQ(f.alertActions(), (std::vector<std::string>{"继续编辑", "放弃"}));
  f.driver.answerAlert("继续编辑");
  f.settle();
  EXPECT_EQ(f.composer(), composer);
  EXPECT_EQ(row->textView()->text(), "hello");
  EXPECT_EQ(composer->twitter.get(), "hello");
  // Emptied here so that the last check sees only what abandoning itself says.
  f.driver.messages().clear();
  composer->cancelItem()->perform();
  f.settle();
  f.driver.answerAlert("放弃");
  f.settle();
  EXPECT_FALSE(f.composer());
  EXPECT_TRUE(f.driver.messages().texts().empty());
}

// Seconds are rounded up before they are split into minutes, which is why 59.999 gives 01:00 and
// not 00:60. Whole hours are left out: 3665 is 1 h 1 min 5 s and shows 01:05, and 3665.2 becomes
// 3666 and shows 01:06.
TEST(YQWriteRecordViewController, VideoDurationDropsHoursAndRoundsUp) {
  const std::vector<std::pair<double, std::string>> cases = {
      {0, "00:00"}, {3.2, "00:04"}, {3665, "01:05"}, {3665.2, "01:06"}, {59.999, "01:00"}};
  for (const auto& [seconds, text] : cases) {
    EXPECT_EQ(YQWriteRecordViewController::videoDurationText(seconds), text) << seconds;
  }
}

TEST(YQWriteRecordViewController, TheCoverIsTurnedUprightByTheTracksTransform) {
  using O = platform::ImageOrientation;
  // The first four matrices are exact rotations with their own answers. The last one scales by 2,
  // matches none of them and gets Right, so Right is also the fallback and a scaled, unrotated
  // track does not count as Up.
  const std::vector<std::pair<platform::AffineTransform, O>> cases = {
      {{0, 1, -1, 0, 0, 0}, O::Right},
      {{0, -1, 1, 0, 0, 0}, O::Left},
      {{1, 0, 0, 1, 0, 0}, O::Up},
      {{-1, 0, 0, -1, 0, 0}, O::Down},
      {{2, 0, 0, 2, 0, 0}, O::Right}};
  for (const auto& [transform, orientation] : cases) {
    EXPECT_EQ(YQWriteRecordViewController::coverOrientation(transform), orientation);
  }
}

TEST(YQWriteRecordViewController,
     AVideoRecordShowsItsCoverAndDurationAndKeepsACoverWhenNoneIsPicked) {
  ComposeFixture f({375, 667}, 0);
  auto composer = f.openComposer(2);
  ASSERT_TRUE(composer);
  EXPECT_EQ(composer->durationFormat, "00:03");
  ASSERT_TRUE(composer->mediaCoverImage);
  auto row = std::dynamic_pointer_cast<YQWriteRecordVideoCell>(rowOf(*composer, 0, 0));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->dateLabel()->text(), "00:03");
  EXPECT_EQ(row->coverView()->image(), composer->mediaCoverImage);
  // The cover is drawn: a cover of a size alone showed nothing above the duration.
  {
    // The view is drawn with the cover and once more without it, and the two renderings are
    // compared. The image is put back afterwards because the steps below go on using the row.
    platform::Renderer renderer;
    const auto shown = renderer.drawView(*row->coverView(), 2);
    row->coverView()->setImage(nullptr);
    const auto bare = renderer.drawView(*row->coverView(), 2);
    row->coverView()->setImage(composer->mediaCoverImage);
    ASSERT_EQ(shown.pixels.size(), bare.pixels.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < shown.pixels.size(); i += 4) {
      differ += !std::equal(shown.pixels.begin() + i, shown.pixels.begin() + i + 4,
                            bare.pixels.begin() + i);
    }
    // differ counts pixels while the size counts bytes, so this asks for more than half of the
    // pixels: out of 100 pixels, or 400 bytes, at least 51 must differ.
    EXPECT_GT(differ * 4, shown.pixels.size() / 2) << "the cover's pixels are not drawn";
  }
  const auto cover = composer->mediaCoverImage;
  f.driver.tap(row->changeCoverLabel());
  f.settle();
  auto picker = std::dynamic_pointer_cast<YQRecordVideoChangeCoverViewController>(
      composer->navigationController()->topViewController());
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->videoURL, composer->fileUrl);
  // It opens on the cover shown here (the middle of the video), not on the first frame.
  EXPECT_EQ(picker->previewShown(), cover);
  // A picker that hands back no image leaves the cover as it was; a chosen frame replaces it.
  ASSERT_TRUE(picker->didSelectImage);
  picker->didSelectImage(nullptr);
  f.settle();
  EXPECT_EQ(composer->mediaCoverImage, cover);
  picker->didSelectImage(YQPixelImage::filled(8, 6, 10, 20, 30));
  f.settle();
  ASSERT_TRUE(composer->mediaCoverImage);
  EXPECT_NE(composer->mediaCoverImage, cover);
  // A width of 8 marks the new cover as the image just handed in, not merely a different one.
  EXPECT_EQ(composer->mediaCoverImage->size().width, 8);
}

}  // namespace
