/*
 * Drives a photo viewer from opening to closing against a fake screen, a fake image service and a
 * main queue whose time the tests advance by hand. Opening asks PhotoSource for photos and builds
 * a window with one page per photo. A page may first show a thumbnail, then loads the full photo,
 * fits it and allows zooming; closing runs back to the thumbnail's place or fades. Steps that
 * animate are checked twice, right after the call and again after advancing 0.3 seconds, so the
 * order of checks and advances matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WidgetTestImages.h"
#include "platform/base/MainQueue.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageLoader.h"
#include "widgets/FCKPhotoView.h"

using platform::Color;
using platform::Image;
using platform::ImageLoader;
using platform::ImagePtr;
using platform::MainQueue;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::testing::FakeAnswer;
using platform::testing::FakeService;

namespace {

// A data source with one full photo and, optionally, one thumbnail photo per page.
class PhotoSource : public FCKPhotoViewDelegate {
 public:
  long numberPhotosForPhotoView(FCKPhotoView&) override { return static_cast<long>(full.size()); }
  // Both lookups write to the same log, so a test can see how thumbnail and photo requests
  // interleave. An index past the end throws here, while thumbPhotoForIndex answers null.
  FCKPhotoPtr photoForIndex(FCKPhotoView&, long index) override {
    asked.push_back("photo " + std::to_string(index));
    return full.at(static_cast<std::size_t>(index));
  }
  FCKPhotoPtr thumbPhotoForIndex(FCKPhotoView&, long index) override {
    asked.push_back("thumb " + std::to_string(index));
    return index < static_cast<long>(thumbs.size()) ? thumbs[static_cast<std::size_t>(index)]
                                                    : nullptr;
  }

  std::vector<FCKPhotoPtr> full;
  std::vector<FCKPhotoPtr> thumbs;
  std::vector<std::string> asked;
};

// A new object per call: comparing two ImagePtr values checks identity, so a test can tell whether
// a view still shows the very picture it was given.
ImagePtr picture(double width, double height) {
  return std::make_shared<Image>(Size{width, height}, 1, "picture");
}

class FCKPhotoViewTest : public ::testing::Test {
 protected:
  // The two pictures differ in size, so a test can tell from the decoded image which one arrived.
  // The missing address answers 404 to exercise the failure path.
  FCKPhotoViewTest() {
    service.on("GET", "/photos/big.png",
               FakeAnswer::text(encodedTestPicture(300, 400), 200, "image/png"));
    service.on("GET", "/photos/thumb.png",
               FakeAnswer::text(encodedTestPicture(30, 40), 200, "image/png"));
    service.on("GET", "/photos/missing.png", FakeAnswer::empty(404));
    source = std::make_shared<PhotoSource>();
  }

  ~FCKPhotoViewTest() override {
    // A viewer left open keeps itself alive; close what a test left open.
    for (auto& weak : made) {
      if (auto viewer = weak.lock()) viewer->dismiss();
    }
    // Lets the closing animations finish while the service, driver and home still exist; members
    // are destroyed only after this body has run.
    MainQueue::shared().advance(1);
  }

  // Keeps only a weak reference, so the fixture never prolongs a viewer's life and tests can check
  // that closing releases it. The list also grows by one per call, which one test uses to number
  // its addresses.
  std::shared_ptr<FCKPhotoView> make(const std::shared_ptr<PhotoSource>& from) {
    auto viewer = FCKPhotoView::initWithDelegate(from);
    made.push_back(viewer);
    return viewer;
  }

  // Opens a viewer on the source and forgets it, as the screens that show photos do.
  std::weak_ptr<FCKPhotoView> open(long index) {
    auto viewer = make(source);
    viewer->showWithImageIndex(index);
    // The local strong reference ends here, so a caller whose lock() succeeds has shown that the
    // viewer holds itself.
    return viewer;
  }

  // For loads through the service, whose end is a condition and not a known delay. Callers assert
  // the result, since the wait is limited and may end with the condition still false.
  bool waitFor(const std::function<bool()>& condition) {
    return MainQueue::shared().runUntil(condition, 10);
  }

  std::size_t requestsFor(const std::string& path) {
    std::size_t count = 0;
    // Compares the path without its query: requests for big.png?case=0 and big.png?case=1 both
    // count for /photos/big.png.
    for (const auto& request : service.requests()) count += request.path == path;
    return count;
  }

  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  FakeService service;
  std::shared_ptr<PhotoSource> source;
  std::vector<std::weak_ptr<FCKPhotoView>> made;
  // The thumbnail's place on screen, where a closing photo returns. An empty rectangle in its
  // stead means there is no such place.
  const Rect thumbRect{20, 100, 100, 75};
};

TEST_F(FCKPhotoViewTest, OpensAtTheTappedPageInAWindowAboveTheApplication) {
  for (int i = 0; i < 3; ++i) {
    source->full.push_back(FCKPhoto::initWithImage(picture(300, 400), thumbRect));
    source->thumbs.push_back(FCKPhoto::initWithImage(picture(100, 75), thumbRect));
  }
  auto weak = open(1);
  auto viewer = weak.lock();
  ASSERT_TRUE(viewer) << "the viewer keeps itself alive while shown";
  auto window = viewer->fckPhotoViewWindow();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isKeyWindow());
  EXPECT_EQ(window->windowLevel(), platform::WindowLevel::Alert);
  EXPECT_EQ(viewer->fckBackView()->superview(), window);
  EXPECT_EQ(viewer->fckBackView()->backgroundColor(), Color::black());
  EXPECT_EQ(viewer->superview(), viewer->fckBackView());
  EXPECT_EQ(viewer->frame(), (Rect{0, 0, 375, 667}));

  // Pages 20 pt apart, each as wide as the screen; the data source asked thumbnail first.
  auto scroll = viewer->fckScrollView();
  // The scroll view is 10 pt wider than the screen on both sides, so one paging step is 375 + 20 =
  // 395. Page i starts at i * 395 + 10 in the content; at offset 395, page 1 appears at -10 + 405
  // - 395 = 0, flush with the screen.
  EXPECT_EQ(scroll->frame(), (Rect{-10, 0, 395, 667}));
  EXPECT_TRUE(scroll->isPagingEnabled());
  EXPECT_EQ(scroll->contentSize(), (Size{1185, 667}));
  EXPECT_EQ(scroll->contentOffset(), (Point{395, 0}));
  ASSERT_EQ(viewer->pageViews().size(), 3u);
  for (long i = 0; i < 3; ++i) {
    auto& page = viewer->pageViews()[static_cast<std::size_t>(i)];
    EXPECT_EQ(page->frame(), (Rect{i * 395.0 + 10, 0, 375, 667}));
    EXPECT_EQ(page->pageIndex(), i);
    EXPECT_EQ(page->superview(), scroll);
    // True even though thumbnails are supplied, because these full photos are already in memory
    // and need no thumbnail step.
    EXPECT_TRUE(page->isBigImage()) << "every page starts loading at once";
  }
  EXPECT_EQ(source->asked, (std::vector<std::string>{"thumb 0", "photo 0", "thumb 1", "photo 1",
                                                     "thumb 2", "photo 2"}));
  EXPECT_EQ(viewer->pageControl()->numberOfPages(), 3);
  EXPECT_EQ(viewer->pageControl()->currentPage(), 1);
  EXPECT_TRUE(viewer->pageControl()->showsDots());
  EXPECT_EQ(viewer->pageControl()->frame(), (Rect{0, 623, 375, 24}));
}

TEST_F(FCKPhotoViewTest, OpensNothingWithoutPhotosOrWithoutItsDataSource) {
  // With no photos the viewer never takes hold of itself, so it is gone as soon as open() returns.
  auto empty = open(0);
  EXPECT_TRUE(empty.expired());

  source->full.push_back(FCKPhoto::initWithImage(picture(10, 10), {}));
  auto viewer = make(source);
  // Drops the last strong reference to the data source. The viewer does not own it, so showing
  // must cope with finding it gone.
  source.reset();
  viewer->showWithImageIndex(0);
  EXPECT_FALSE(viewer->fckPhotoViewWindow());
  EXPECT_TRUE(viewer->pageViews().empty());
  EXPECT_EQ(platform::Application::shared().windows().size(), 0u);
}

TEST_F(FCKPhotoViewTest, AnIndexOutOfRangeOpensTheFirstPage) {
  for (int i = 0; i < 3; ++i) {
    source->full.push_back(FCKPhoto::initWithImage(picture(300, 400), {}));
  }
  // 3 is the first index past the end of three photos; -1 and 99 cover the other side and a
  // distant value.
  for (long index : {-1L, 3L, 99L}) {
    auto viewer = make(source);
    viewer->showWithImageIndex(index);
    EXPECT_EQ(viewer->fckScrollView()->contentOffset(), (Point{0, 0})) << index;
    EXPECT_EQ(viewer->pageControl()->currentPage(), 0) << index;
    viewer->dismiss();
    // Completes the closing before the next viewer opens, so the rounds do not overlap.
    driver.advance(0.3);
  }
}

TEST_F(FCKPhotoViewTest, TheIndicatorFollowsThePageMoreThanHalfShown) {
  for (int i = 0; i < 3; ++i) {
    source->full.push_back(FCKPhoto::initWithImage(picture(300, 400), {}));
  }
  auto viewer = open(0).lock();
  auto scroll = viewer->fckScrollView();
  struct Case {
    double offset;
    int page;
  };
  // Half a step is 197.5, so the indicator changes between 197 and 198, and between 592 and 593
  // (395 + 197.5 = 592.5). Going from 790 back to 592 also checks the backward direction.
  for (Case c : {Case{197, 0}, Case{198, 1}, Case{790, 2}, Case{592, 1}, Case{593, 2}}) {
    scroll->setContentOffset({c.offset, 0});
    EXPECT_EQ(viewer->pageControl()->currentPage(), c.page) << c.offset;
  }
  // A swipe of more than half a page turns it; a shorter one springs back.
  scroll->setContentOffset({0, 0});
  scroll->drag({-250, 0});
  EXPECT_EQ(scroll->contentOffset(), (Point{395, 0}));
  EXPECT_EQ(viewer->pageControl()->currentPage(), 1);
  // From 395 this reaches 545, short of the 592.5 needed for page 2, so the view returns to 395.
  // The 250 pt drag before it passed 197.5 and turned the page.
  scroll->drag({-150, 0});
  EXPECT_EQ(scroll->contentOffset(), (Point{395, 0}));
  EXPECT_EQ(viewer->pageControl()->currentPage(), 1);
}

TEST_F(FCKPhotoViewTest, OnePhotoShowsNoPageDots) {
  source->full.push_back(FCKPhoto::initWithImage(picture(300, 400), {}));
  auto viewer = open(0).lock();
  EXPECT_EQ(viewer->pageControl()->numberOfPages(), 1);
  EXPECT_FALSE(viewer->pageControl()->showsDots());
}

TEST_F(FCKPhotoViewTest, TheThumbnailCentresThenTheFullPhotoLoadsWithItsRingAndFits) {
  auto thumbImage = picture(100, 75);
  source->full.push_back(FCKPhoto::initWithURL(service.url("/photos/big.png"), thumbRect));
  source->thumbs.push_back(FCKPhoto::initWithImage(thumbImage, thumbRect));
  auto viewer = open(0).lock();
  auto page = viewer->pageViews().at(0);
  auto imageView = page->imageView();

  // The thumbnail moves from its place on screen to the middle of the page.
  EXPECT_EQ(imageView->image(), thumbImage);
  // Centring 100 × 75 on 375 × 667 gives x = 137.5 and y = 296. The expected frame is widened to
  // whole points: 137.5 to 237.5 becomes 137 to 238, hence a width of 101.
  EXPECT_EQ(imageView->frame(), (Rect{137, 296, 101, 75}));
  EXPECT_FALSE(imageView->isUserInteractionEnabled());
  EXPECT_TRUE(page->progressView()->isHidden());
  EXPECT_FALSE(page->isBigImage());
  // The full photo is not requested while the thumbnail is still moving; the request belongs to
  // the end of that animation.
  EXPECT_EQ(service.requests().size(), 0u);

  // Once there, the full photo is asked for; the ring sits in the middle.
  driver.advance(0.3);
  EXPECT_TRUE(page->isBigImage());
  EXPECT_FALSE(page->progressView()->isHidden());
  // Unlike the picture's frame, the ring's is not rounded: (375 - 40) / 2 = 167.5 and (667 - 40) /
  // 2 = 313.5.
  EXPECT_EQ(page->progressView()->frame(), (Rect{167.5, 313.5, 40, 40}));
  EXPECT_TRUE(page->progressView()->roundedCorners());
  EXPECT_EQ(imageView->image(), thumbImage) << "the thumbnail stays while loading";
  EXPECT_EQ(page->minimumZoomScale(), 1);
  EXPECT_EQ(page->maximumZoomScale(), 1);
  page->pinch(2);
  EXPECT_EQ(page->zoomScale(), 1) << "no zooming before the photo is fitted";

  ASSERT_TRUE(waitFor([&] { return page->progressView()->isHidden(); }));
  EXPECT_EQ(requestsFor("/photos/big.png"), 1u);
  EXPECT_EQ(page->progressView()->progress(), 1);
  ASSERT_TRUE(imageView->image());
  EXPECT_EQ(imageView->image()->size(), (Size{300, 400}));
  // 300 × 400 at the page's width of 375 is 500 high, centred.
  EXPECT_EQ(imageView->frame(), (Rect{0, 83, 375, 501}));
  // The frame already holds its final value while the fitting animation runs, but scrolling, taps
  // and zooming are enabled only when it ends.
  EXPECT_FALSE(page->isScrollEnabled());

  driver.advance(0.3);
  EXPECT_TRUE(page->isScrollEnabled());
  EXPECT_TRUE(imageView->isUserInteractionEnabled());
  EXPECT_EQ(page->contentSize(), (Size{375, 501}));
  EXPECT_EQ(page->maximumZoomScale(), 3);
  EXPECT_EQ(page->minimumZoomScale(), 1);
  EXPECT_EQ(page->zoomScale(), 1);
}

TEST_F(FCKPhotoViewTest, AFittedPhotoZoomsByPinchBetweenOneAndThreeAndStaysCentred) {
  source->full.push_back(FCKPhoto::initWithImage(picture(300, 400), thumbRect));
  auto viewer = open(0).lock();
  auto page = viewer->pageViews().at(0);
  auto imageView = page->imageView();
  driver.advance(0.3);
  EXPECT_EQ(imageView->frame(), (Rect{0, 83, 375, 501}));

  // A pinch multiplies the current scale, then the result is limited. After this 2, another 2
  // would give 4 and stops at 3, and 0.1 would give 0.3 and stops at 1.
  EXPECT_TRUE(page->pinch(2));
  EXPECT_EQ(page->zoomScale(), 2);
  EXPECT_EQ(imageView->frame(), (Rect{0, 0, 750, 1002})) << "larger than the page: no margin";
  EXPECT_EQ(page->contentSize(), (Size{750, 1002}));
  page->pinch(2);
  EXPECT_EQ(page->zoomScale(), 3);
  page->pinch(0.1);
  EXPECT_EQ(page->zoomScale(), 1);
  // Back at scale 1 the picture is lower than the page again, so the margin (667 - 501) / 2 = 83
  // returns.
  EXPECT_EQ(imageView->frame(), (Rect{0, 83, 375, 501}));
  page->pinch(0.8);
  EXPECT_EQ(page->zoomScale(), 1);
}

TEST_F(FCKPhotoViewTest, APhotoInMemoryShowsWithoutARingAndAsksNothing) {
  source->full.push_back(FCKPhoto::initWithImage(picture(300, 400), thumbRect));
  // The thumbnail has an address on purpose: if the viewer touched it, a request would be recorded
  // and the last check would fail.
  source->thumbs.push_back(FCKPhoto::initWithURL(service.url("/photos/thumb.png"), thumbRect));
  auto viewer = open(0).lock();
  auto page = viewer->pageViews().at(0);
  EXPECT_TRUE(page->isBigImage());
  EXPECT_TRUE(page->progressView()->isHidden());
  EXPECT_EQ(page->imageView()->frame(), (Rect{0, 83, 375, 501}));
  driver.advance(0.3);
  EXPECT_EQ(page->maximumZoomScale(), 3);
  EXPECT_EQ(service.requests().size(), 0u);
}

TEST_F(FCKPhotoViewTest, AnAddressInTheDiskCacheSkipsTheThumbnail) {
  std::string big = service.url("/photos/big.png");
  // The data must be stored under exactly the address the photo carries, or the viewer would not
  // find it and would start with the thumbnail.
  ASSERT_TRUE(ImageLoader::shared().storeImageData(encodedTestPicture(300, 400), big));
  source->full.push_back(FCKPhoto::initWithURL(big, thumbRect));
  source->thumbs.push_back(FCKPhoto::initWithURL(service.url("/photos/thumb.png"), thumbRect));
  auto viewer = open(0).lock();
  auto page = viewer->pageViews().at(0);
  EXPECT_TRUE(page->isBigImage());
  EXPECT_TRUE(page->progressView()->isHidden());
  EXPECT_EQ(page->imageView()->frame(), (Rect{0, 83, 375, 501}));
  driver.advance(0.3);
  EXPECT_TRUE(page->isScrollEnabled());
  EXPECT_EQ(service.requests().size(), 0u) << "neither the thumbnail nor the photo is fetched";
}

TEST_F(FCKPhotoViewTest, ATinyThumbnailShowsAtOnceAtItsOwnSizeCentred) {
  struct Case {
    Rect originalRect;
    Size imageSize;
    Rect shown;
  };
  // All three places have a side below 10 pt or are empty, so there is nothing sensible to move
  // from. A 200 × 100 picture keeps its size: 87.5 and 283.5 widen to 87, 283, 201 × 101. One 750
  // wide is reduced to 375 × 150, and its span of 258.5 to 408.5 becomes 258 to 409.
  for (Case c : {Case{{40, 40, 5, 80}, {200, 100}, {87, 283, 201, 101}},
                 Case{{}, {200, 100}, {87, 283, 201, 101}},
                 Case{{40, 40, 80, 9}, {750, 300}, {0, 258, 375, 151}}}) {
    auto local = std::make_shared<PhotoSource>();
    // An address of its own for each case, so that none is in the cache yet.
    local->full.push_back(FCKPhoto::initWithURL(
        service.url("/photos/big.png?case=" + std::to_string(made.size())), c.originalRect));
    local->thumbs.push_back(
        FCKPhoto::initWithImage(picture(c.imageSize.width, c.imageSize.height), c.originalRect));
    auto viewer = make(local);
    viewer->showWithImageIndex(0);
    auto page = viewer->pageViews().at(0);
    EXPECT_EQ(page->imageView()->frame(), c.shown) << c.originalRect;
    EXPECT_TRUE(page->isBigImage()) << "the full photo is asked for without waiting";
    ASSERT_TRUE(waitFor([&] { return page->progressView()->isHidden(); }));
    EXPECT_EQ(page->imageView()->frame(), (Rect{0, 83, 375, 501}));
    viewer->dismiss();
    driver.advance(0.3);
  }
  // One request per case: the differing queries kept the cache from answering the later ones.
  EXPECT_EQ(requestsFor("/photos/big.png"), 3u);
}

TEST_F(FCKPhotoViewTest, TheFullPhotoIsStillLoadedWhenTheThumbnailStepYieldsNothing) {
  struct Case {
    const char* what;
    FCKPhotoPtr thumb;
  };
  // Three ways to end up without a thumbnail: the source has none, its download fails, or its
  // photo carries no address. None of them may stop the full photo from loading.
  for (Case c :
       {Case{"no thumbnail", nullptr},
        Case{"thumbnail fails",
             FCKPhoto::initWithURL(service.url("/photos/missing.png"), thumbRect)},
        Case{"thumbnail without address", FCKPhoto::initWithURL(std::nullopt, thumbRect)}}) {
    auto local = std::make_shared<PhotoSource>();
    local->full.push_back(FCKPhoto::initWithURL(service.url("/photos/big.png"), thumbRect));
    local->thumbs.push_back(c.thumb);
    auto viewer = make(local);
    viewer->showWithImageIndex(0);
    auto page = viewer->pageViews().at(0);
    // Both conditions are needed. The ring can also be hidden before the full photo has been asked
    // for, so waiting for it alone could end too early.
    ASSERT_TRUE(waitFor([&] { return page->isBigImage() && page->progressView()->isHidden(); }))
        << c.what;
    ASSERT_TRUE(page->imageView()->image()) << c.what;
    EXPECT_EQ(page->imageView()->image()->size(), (Size{300, 400})) << c.what;
    driver.advance(0.3);
    EXPECT_EQ(page->maximumZoomScale(), 3) << c.what;
    viewer->dismiss();
    driver.advance(0.3);
    // The cases share one photo address. Left in the cache, the first result would let the later
    // cases skip the thumbnail step they are meant to test.
    ImageLoader::shared().clearMemory();
    ImageLoader::shared().clearDisk();
    MainQueue::shared().runUntilIdle();
  }
}

TEST_F(FCKPhotoViewTest, AFullPhotoThatFailsLeavesTheThumbnailWithoutZoom) {
  auto thumbImage = picture(100, 75);
  source->full.push_back(FCKPhoto::initWithURL(service.url("/photos/missing.png"), thumbRect));
  source->thumbs.push_back(FCKPhoto::initWithImage(thumbImage, thumbRect));
  auto viewer = open(0).lock();
  auto page = viewer->pageViews().at(0);
  driver.advance(0.3);
  // The ring disappears after a failure too, so its hiding says that loading ended, not that it
  // succeeded; the picture's identity tells which.
  ASSERT_TRUE(waitFor([&] { return page->progressView()->isHidden(); }));
  EXPECT_EQ(page->imageView()->image(), thumbImage);
  EXPECT_EQ(page->imageView()->frame(), (Rect{137, 296, 101, 75}));
  // Waits well past the 0.3 seconds a fitting takes, to show that zooming and scrolling are not
  // enabled late either.
  driver.advance(1);
  EXPECT_EQ(page->maximumZoomScale(), 1);
  EXPECT_FALSE(page->isScrollEnabled());
}

TEST_F(FCKPhotoViewTest, AVeryTallPictureIsFittedToTheWidthAndScrollsOverItsWholeHeight) {
  source->full.push_back(FCKPhoto::initWithImage(picture(100, 1000), {}));
  auto viewer = open(0).lock();
  auto page = viewer->pageViews().at(0);
  // Fitted to the width and centred: both ends lie beyond the page.
  EXPECT_EQ(page->imageView()->frame(), (Rect{0, -1542, 375, 3751}));
  driver.advance(0.3);
  EXPECT_EQ(page->contentSize(), (Size{375, 3751}));
  // Taller than the page, it starts at the top of the content, so every part can be scrolled to.
  EXPECT_EQ(page->imageView()->frame(), (Rect{0, 0, 375, 3751}));
  // The drag asks for more than there is; the offset stops at 3751 - 667 = 3084, where the
  // picture's bottom meets the page's.
  EXPECT_TRUE(page->drag({0, -4000}));
  EXPECT_EQ(page->contentOffset(), (Point{0, 3751 - 667}));
}

TEST_F(FCKPhotoViewTest, ATapClosesTheViewerIntoTheThumbnailEvenWhenZoomedIn) {
  source->full.push_back(FCKPhoto::initWithImage(picture(300, 400), thumbRect));
  source->thumbs.push_back(FCKPhoto::initWithImage(picture(100, 75), thumbRect));
  auto weak = open(0);
  driver.advance(0.3);
  {
    // The strong reference lives only in this block. Held any longer, it would keep the viewer
    // alive and the expiry check below would fail.
    auto viewer = weak.lock();
    auto page = viewer->pageViews().at(0);
    page->pinch(2.5);
    ASSERT_EQ(page->zoomScale(), 2.5);
    ASSERT_TRUE(driver.tap(page->imageView())) << driver.tap(page->imageView()).reason;
    EXPECT_EQ(viewer->fckBackView()->backgroundColor(), Color::clear());
    // The target is the thumbnail's place even at scale 2.5. Page and screen coordinates agree
    // here because the page fills the screen.
    EXPECT_EQ(page->imageView()->frame(), thumbRect);
    EXPECT_TRUE(viewer->fckPhotoViewWindow()->isVisible()) << "until the animation ends";
  }
  driver.advance(0.3);
  EXPECT_TRUE(weak.expired()) << "closing releases the viewer";
  EXPECT_EQ(platform::Application::shared().windows().size(), 0u);
}

TEST_F(FCKPhotoViewTest, APageWithoutAThumbnailPlaceFadesOut) {
  // The current page has no place to return to, while the second page has one, so the test also
  // shows that the choice depends on the current page.
  source->full.push_back(FCKPhoto::initWithImage(picture(300, 400), {}));
  source->full.push_back(FCKPhoto::initWithImage(picture(300, 400), thumbRect));
  source->thumbs.push_back(FCKPhoto::initWithImage(picture(100, 75), {}));
  source->thumbs.push_back(FCKPhoto::initWithImage(picture(100, 75), thumbRect));
  auto weak = open(0);
  driver.advance(0.3);
  auto viewer = weak.lock();
  auto page = viewer->pageViews().at(0);
  // Taken before closing, to show that a fading picture stays where it was.
  Rect fitted = page->imageView()->frame();
  viewer->dismiss();
  EXPECT_EQ(page->imageView()->alpha(), 0);
  EXPECT_EQ(page->imageView()->frame(), fitted);
  EXPECT_EQ(viewer->pageViews().at(1)->imageView()->alpha(), 1) << "only the current page";
  driver.advance(0.3);
  EXPECT_FALSE(viewer->fckPhotoViewWindow());
  // The viewer has left its window although the test still holds it; dropping that last reference
  // then frees it, even with the page still held here.
  EXPECT_FALSE(viewer->superview());
  viewer.reset();
  EXPECT_TRUE(weak.expired());
}

TEST_F(FCKPhotoViewTest, OpeningAgainBuildsNewPagesInANewWindow) {
  source->full.push_back(FCKPhoto::initWithImage(picture(300, 400), {}));
  source->full.push_back(FCKPhoto::initWithImage(picture(300, 400), {}));
  auto viewer = make(source);
  viewer->showWithImageIndex(0);
  // Strong references to the first window and page keep them inspectable after the second opening
  // has replaced them.
  auto firstWindow = viewer->fckPhotoViewWindow();
  auto firstPage = viewer->pageViews().at(0);
  // Opens again without closing first. The old window must go at once: no time is advanced before
  // the checks, and one window is expected at the end.
  viewer->showWithImageIndex(1);
  EXPECT_NE(viewer->fckPhotoViewWindow(), firstWindow);
  EXPECT_FALSE(firstWindow->isVisible());
  EXPECT_FALSE(firstPage->superview());
  EXPECT_EQ(viewer->pageViews().size(), 2u);
  EXPECT_EQ(viewer->pageControl()->currentPage(), 1);
  EXPECT_EQ(platform::Application::shared().windows().size(), 1u);
}

}  // namespace
