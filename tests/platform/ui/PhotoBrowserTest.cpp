/*
 * Checks a paged photo viewer pushed onto a navigation controller in a shown window. The fixture
 * feeds it three named images from an in-memory source, and the tests read back the index, the
 * counter text, the image name and the scroll geometry. Changes to the source reach the browser
 * through reloadData, and a layout pass follows before the screen is read. The source must be kept
 * alive by its owner, which the last test shows by letting one go.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PhotoBrowser.h"
#include "platform/ui/Window.h"

using namespace platform;
using platform::testing::ScreenDriver;

namespace {

class Photos : public PhotoBrowserDataSource {
 public:
  std::vector<std::string> names{"a", "b", "c"};
  long numberOfPhotosInPhotoBrowser(PhotoBrowser&) override {
    return static_cast<long>(names.size());
  }
  ImagePtr photoAtIndex(PhotoBrowser&, long index) override {
    if (index < 0 || index >= static_cast<long>(names.size())) return nullptr;
    // The image carries its source name, so a test can tell which photo a page really holds and
    // not just which index is current.
    return std::make_shared<Image>(Size{40, 30}, 1, names[static_cast<std::size_t>(index)]);
  }
};

class PhotoBrowserTest : public ::testing::Test {
 protected:
  PhotoBrowserTest() {
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    // Set before the push, so the first layout already opens on the second photo.
    browser->setCurrentPhotoIndex(1);
    deleteItem = BarButtonItem::withTitle("Delete", BarButtonItemStyle::Plain,
                                          [this](BarButtonItem&) { ++deletes; });
    browser->navigationItem()->setRightBarButtonItem(deleteItem);
    navigation->pushViewController(browser, false);
    driver.layout();
  }
  std::string shownPhoto() {
    auto index = static_cast<std::size_t>(browser->currentIndex());
    auto image = browser->photoViews().at(index)->image();
    return image && image->name() ? *image->name() : "";
  }

  platform::testing::TestHome home;
  ScreenDriver driver;
  // Held here for the whole test because the browser does not keep its source alive. It is
  // declared before browser, whose initializer uses it.
  std::shared_ptr<Photos> photos = std::make_shared<Photos>();
  std::shared_ptr<PhotoBrowser> browser = std::make_shared<PhotoBrowser>(photos);
  std::shared_ptr<NavigationController> navigation =
      NavigationController::make(std::make_shared<ViewController>());
  WindowPtr window = std::make_shared<Window>();
  std::shared_ptr<BarButtonItem> deleteItem;
  int deletes = 0;
};

TEST_F(PhotoBrowserTest, OpensAtTheAskedPhotoWithItsOwnersBarItem) {
  EXPECT_EQ(navigation->visibleViewController(), browser);
  EXPECT_EQ(browser->numberOfPhotos(), 3);
  EXPECT_EQ(browser->currentIndex(), 1);
  EXPECT_EQ(shownPhoto(), "b");
  EXPECT_TRUE(driver.findText("2 / 3"));
  auto scroll = browser->scrollView();
  // A page is the 375-point screen plus 10 points on either side, 395 wide. Page 1 therefore
  // starts at 395, and its photo sits 10 further in, at 405.
  EXPECT_EQ(scroll->frame(), (Rect{-10, 0, 395, 667}));
  EXPECT_EQ(scroll->contentOffset(), (Point{395, 0}));
  EXPECT_EQ(browser->photoViews()[1]->frame(), (Rect{405, 0, 375, 667}));
  ASSERT_TRUE(driver.tap("Delete"));
  EXPECT_EQ(deletes, 1);
  // Nothing but the owner's button: no action button, no grid.
  EXPECT_EQ(browser->navigationItem()->rightBarButtonItems().size(), 1u);
}

TEST_F(PhotoBrowserTest, SwipesPageThroughThePhotosAndStopAtTheEnds) {
  auto scroll = browser->scrollView();
  ASSERT_TRUE(driver.scroll(scroll, {395, 0}));
  EXPECT_EQ(browser->currentIndex(), 2);
  EXPECT_EQ(shownPhoto(), "c");
  EXPECT_TRUE(driver.findText("3 / 3"));
  driver.scroll(scroll, {395, 0});
  EXPECT_EQ(browser->currentIndex(), 2) << "no page after the last";
  // Two pages back from the last one: offset 790 returns to 0.
  ASSERT_TRUE(driver.scroll(scroll, {-2 * 395, 0}));
  EXPECT_EQ(browser->currentIndex(), 0);
  EXPECT_TRUE(driver.findText("1 / 3"));
}

TEST_F(PhotoBrowserTest, ReloadAfterADeleteKeepsTheIndexWithinThePhotos) {
  // The owner moves on to the next photo, removes the shown one, then reloads.
  browser->setCurrentPhotoIndex(2);
  // Removes "c" while index 2 is current. The reload must pull the index back to 1, the last of
  // the two left.
  photos->names.erase(photos->names.begin() + 2);
  browser->reloadData();
  driver.layout();
  EXPECT_EQ(browser->numberOfPhotos(), 2);
  EXPECT_EQ(browser->currentIndex(), 1);
  EXPECT_EQ(shownPhoto(), "b");
  EXPECT_TRUE(driver.findText("2 / 2"));
  // Two pages of 395 points.
  EXPECT_EQ(browser->scrollView()->contentSize(), (Size{790, 667}));
  EXPECT_FALSE(driver.findImage("c"));

  photos->names.clear();
  browser->reloadData();
  driver.layout();
  EXPECT_EQ(browser->numberOfPhotos(), 0);
  EXPECT_EQ(browser->currentIndex(), 0);
  EXPECT_FALSE(driver.findText("2 / 2"));
  EXPECT_EQ(browser->title(), std::nullopt);
}

TEST_F(PhotoBrowserTest, ASourceThatIsGoneShowsNothing) {
  // The temporary pointer is the sole owner of this source, so it is destroyed before the view
  // loads. A browser that kept it would report 3 photos.
  auto lost = std::make_shared<PhotoBrowser>(std::make_shared<Photos>());
  lost->view();
  EXPECT_EQ(lost->numberOfPhotos(), 0);
  EXPECT_EQ(lost->currentIndex(), 0);
}

}  // namespace
