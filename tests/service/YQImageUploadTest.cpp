/*
 * Checks picture uploads end to end: the multipart request the fake service receives, the success
 * or failure callback, and the progress overlay and network indicator around them. A test creates
 * an upload for one kind of picture, attaches callbacks through watch, starts it and waits for the
 * shared Outcome to be filled. The callbacks must be attached before the start so that no result
 * is missed. Overlay checks need a key window, which the fixture sets up, and the main queue has
 * to be advanced before the overlay is expected to be gone.
 */
#include <gtest/gtest.h>

#include "ServiceTestSupport.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/Crypto.h"
#include "platform/base/NotificationCenter.h"
#include "platform/net/NetworkActivity.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "service/YQAccessToken.h"
#include "service/YQApiRuquest.h"
#include "service/YQImageUpload.h"

namespace yq_image_upload_test {

using nlohmann::json;
using platform::testing::FakeAnswer;

namespace {

// What one upload reported.
struct Outcome {
  // Both stay empty while the upload runs. They are kept apart so that a test can also check that
  // the other callback did not fire.
  std::optional<json> success;
  std::optional<platform::Error> failure;
  bool ended() const { return success || failure; }
};

// The fixture signs in a user and shows a window before each test. The window is kept as a member
// because the overlay is looked up through it.
class YQImageUploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Application::shared().resetForTesting();
    window = std::make_shared<platform::Window>(platform::Display::main().bounds());
    window->setRootViewController(std::make_shared<platform::ViewController>());
    window->makeKeyAndVisible();
    // Production mode selects the real service address, and one test below switches it on. Setting
    // it here sends each test to the fake service whatever ran before.
    YQGlobalConfig::setProductionMode(false);
    // The user id and the token together form the Authorization header, which is checked below as
    // the base64 of "1001:token-abc".
    YQGlobalConfig::saveUserId("1001");
    YQAccessToken::manager().save("token-abc");
  }
  void TearDown() override { platform::Application::shared().resetForTesting(); }

  // The red value makes pictures differ, so a swapped or repeated part would show up when the
  // bytes are compared.
  std::shared_ptr<YQPixelImage> picture(uint8_t red) {
    return YQPixelImage::filled(4, 3, red, 20, 30);
  }

  // Both callbacks share ownership of the outcome and do not hold the upload, so a test can
  // release the upload and still read how it ended.
  std::shared_ptr<Outcome> watch(const std::shared_ptr<YQImageUpload>& upload) {
    auto outcome = std::make_shared<Outcome>();
    upload->setSuccess([outcome](const json& object) { outcome->success = object; });
    upload->setFailure([outcome](const platform::Error& error) { outcome->failure = error; });
    return outcome;
  }

  // Gives an empty string both when there is no overlay and when it exists but is hidden.
  std::string hudText() {
    auto hud = platform::ProgressHUD::hudFor(window);
    return hud && hud->isShowing() ? hud->label()->text() : "";
  }

  servicetest::ServiceWorld world;
  std::shared_ptr<platform::Window> window;
};

}  // namespace

TEST_F(YQImageUploadTest, RecordPicturesGoUpAsNumberedPngParts) {
  // The short delay keeps the upload running while the overlay and the network indicator are
  // checked.
  world.service.on("POST", "/syw/v2/contents/images",
                   FakeAnswer::json({{"image_ids", {"7", "8", "9"}}}).after(0.1));
  const std::vector<std::shared_ptr<YQPixelImage>> pictures = {picture(1), picture(2), picture(3)};
  auto upload = YQImageUpload::initWithApi(YQImageUpload::kContentImages, pictures, std::nullopt);
  ASSERT_TRUE(upload);
  auto outcome = watch(upload);
  upload->start();
  EXPECT_EQ(hudText(), "图片上传中...");
  EXPECT_EQ(platform::ProgressHUD::hudFor(window)->offset().y, -100);
  EXPECT_EQ(upload->hud(), platform::ProgressHUD::hudFor(window));
  EXPECT_TRUE(platform::NetworkActivity::isIndicatorVisible());
  upload.reset();  // the upload keeps itself alive until its answer is handled

  ASSERT_TRUE(servicetest::waitFor([&] { return outcome->ended(); }));
  ASSERT_TRUE(outcome->success);
  EXPECT_EQ((*outcome->success)["image_ids"].size(), 3u);
  EXPECT_FALSE(platform::NetworkActivity::isIndicatorVisible());
  // The overlay may outlast the callback for a moment; moving the main queue on by one second lets
  // it finish hiding.
  platform::MainQueue::shared().advance(1);
  EXPECT_FALSE(platform::ProgressHUD::hudFor(window));

  auto request = world.service.lastRequest();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->method, "POST");
  EXPECT_EQ(request->header("X-YW-Client-Type"), "syw-ios");
  EXPECT_EQ(request->header("Authorization"),
            "YWAPI " + platform::Crypto::base64Encode("1001:token-abc"));
  // Finding the prefix at position 0 means the header starts with it. The boundary that follows is
  // not compared.
  EXPECT_EQ(request->header("Content-Type")->rfind("multipart/form-data; boundary=", 0), 0u);
  ASSERT_EQ(request->parts.size(), 3u);
  // Numbering starts at 0, so the second picture is contentImage_1 with the file name
  // content1.png. PNG is lossless, which is why the decoded pixels can be compared for equality.
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& part = request->parts[i];
    EXPECT_EQ(part.name, "contentImage_" + std::to_string(i));
    EXPECT_EQ(part.fileName, "content" + std::to_string(i) + ".png");
    EXPECT_EQ(part.contentType, "image/png");
    EXPECT_EQ(part.content, pictures[i]->pngData());
    auto decoded = YQPixelImage::fromData(part.content);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->rgba(), pictures[i]->rgba());
  }
}

TEST_F(YQImageUploadTest, EachKindHasItsAddressAndPartName) {
  struct Kind {
    int api;
    const char* path;
    const char* part;
    const char* file;
  };
  // These kinds take one picture under a fixed name; the number in the part name belongs to
  // content images.
  const std::vector<Kind> kinds = {
      {YQImageUpload::kUserAvatar, "/account/v1/users/avatars", "avatar", "avatar.png"},
      {YQImageUpload::kBabyAvatar, "/account/v1/user/babies/avatars", "avatar", "avatar.png"},
      {YQImageUpload::kVideoCover, "/syw/v2/contents/cover", "cover", "cover.png"},
  };
  world.service.on("POST", ".*", FakeAnswer::json({{"avatar", "https://img.example/a.png"}}, 201));
  for (const auto& kind : kinds) {
    EXPECT_EQ(YQImageUpload::urlWithApi(kind.api), world.service.baseURL() + kind.path);
    auto upload = YQImageUpload::initWithApi(kind.api, {picture(9)}, std::nullopt);
    ASSERT_TRUE(upload);
    auto outcome = watch(upload);
    upload->start();
    ASSERT_TRUE(servicetest::waitFor([&] { return outcome->ended(); }));
    EXPECT_TRUE(outcome->success) << kind.path;  // 201 is success too
    auto request = world.service.lastRequest();
    EXPECT_EQ(request->path, kind.path);
    ASSERT_EQ(request->parts.size(), 1u);
    EXPECT_EQ(request->parts[0].name, kind.part);
    EXPECT_EQ(request->parts[0].fileName, kind.file);
  }
  // A number that stands for no kind gives no upload object and no address, so callers have to
  // check the result before using it.
  EXPECT_FALSE(YQImageUpload::initWithApi(4, {picture(1)}, std::nullopt));
  EXPECT_FALSE(YQImageUpload::urlWithApi(-1));

  // The address is worked out at the time of the call, so the switch takes effect at once. The
  // next SetUp turns it off again.
  YQGlobalConfig::setProductionMode(true);
  EXPECT_EQ(YQImageUpload::urlWithApi(YQImageUpload::kUserAvatar),
            platform::Config::shared().string("service.production") + "/account/v1/users/avatars");
}

TEST_F(YQImageUploadTest, FormFieldsComeBeforeThePictures) {
  world.service.on("POST", ".*", FakeAnswer::json(json::object()));
  // The json type keeps object keys sorted, so content_id comes before count whatever order they
  // are written in. The number 1 is sent as the text "1".
  auto upload = YQImageUpload::initWithApi(YQImageUpload::kContentImages, {picture(1)},
                                           json{{"content_id", "5"}, {"count", 1}});
  auto outcome = watch(upload);
  upload->start();
  ASSERT_TRUE(servicetest::waitFor([&] { return outcome->ended(); }));
  const auto parts = world.service.lastRequest()->parts;
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].name, "content_id");
  EXPECT_EQ(parts[0].content, "5");
  // A plain form field has no file name, which is how it differs from a picture part.
  EXPECT_FALSE(parts[0].fileName);
  EXPECT_EQ(parts[1].name, "count");
  EXPECT_EQ(parts[1].content, "1");
  EXPECT_EQ(parts[2].name, "contentImage_0");
}

TEST_F(YQImageUploadTest, ARejectedTokenIsAPlainFailure) {
  // An upload reports a rejected token through its failure callback alone, so this count must stay
  // at zero. The caller finds the status and the decoded body in the error's userInfo.
  int notifications = 0;
  platform::NotificationCenter::defaultCenter().addObserver(YQApiRuquest::kInvalidTokenNotification,
                                                            [&](const auto&) { ++notifications; });
  world.service.on("POST", ".*",
                   FakeAnswer::json({{"code", "InvalidToken"}, {"message", "expired"}}, 401));
  auto upload = YQImageUpload::initWithApi(YQImageUpload::kVideoCover, {picture(1)}, std::nullopt);
  auto outcome = watch(upload);
  upload->startWithHudText("视频上传中...");
  EXPECT_EQ(hudText(), "视频上传中...");
  ASSERT_TRUE(servicetest::waitFor([&] { return outcome->ended(); }));
  ASSERT_TRUE(outcome->failure);
  EXPECT_FALSE(outcome->success);
  EXPECT_EQ(outcome->failure->userInfo()["statusCode"], 401);
  EXPECT_EQ(outcome->failure->userInfo()["response"]["code"], "InvalidToken");
  EXPECT_EQ(notifications, 0);
  platform::MainQueue::shared().advance(1);
  EXPECT_FALSE(platform::ProgressHUD::hudFor(window));
}

TEST_F(YQImageUploadTest, ServerErrorsAndLostConnectionsFail) {
  world.service.on("POST", "/syw/v2/contents/cover", FakeAnswer::text("oops", 500));
  auto upload = YQImageUpload::initWithApi(YQImageUpload::kVideoCover, {picture(1)}, std::nullopt);
  auto outcome = watch(upload);
  upload->start();
  ASSERT_TRUE(servicetest::waitFor([&] { return outcome->ended(); }));
  ASSERT_TRUE(outcome->failure);
  EXPECT_EQ(outcome->failure->userInfo()["statusCode"], 500);

  // Stopping the service has to come after the first half, which needs a real 500 answer. From
  // here on there is no status to report, so the error is told apart by its network domain.
  world.service.stop();
  auto unanswered =
      YQImageUpload::initWithApi(YQImageUpload::kVideoCover, {picture(1)}, std::nullopt);
  auto lost = watch(unanswered);
  unanswered->start();
  ASSERT_TRUE(servicetest::waitFor([&] { return lost->ended(); }));
  ASSERT_TRUE(lost->failure);
  EXPECT_EQ(lost->failure->domain(), platform::Error::kNetDomain);
  EXPECT_FALSE(platform::NetworkActivity::isIndicatorVisible());
}

TEST_F(YQImageUploadTest, CancellingBeforeOrAfterStart) {
  world.service.on("POST", ".*", FakeAnswer::noAnswer());
  auto running = YQImageUpload::initWithApi(YQImageUpload::kUserAvatar, {picture(1)}, std::nullopt);
  auto runningOutcome = watch(running);
  running->start();
  // The upload must have reached the service before it is cancelled, or this would test the same
  // case as the unsent one below.
  ASSERT_TRUE(servicetest::waitFor([&] { return world.service.requestCount() == 1; }));
  running->cancle();
  ASSERT_TRUE(servicetest::waitFor([&] { return runningOutcome->ended(); }));
  ASSERT_TRUE(runningOutcome->failure);
  EXPECT_EQ(runningOutcome->failure->code(), platform::Error::kCancelled);
  platform::MainQueue::shared().advance(1);
  EXPECT_FALSE(platform::ProgressHUD::hudFor(window));

  auto unsent = YQImageUpload::initWithApi(YQImageUpload::kUserAvatar, {picture(1)}, std::nullopt);
  auto unsentOutcome = watch(unsent);
  // Cancelling an upload that was never started still reports a cancelled failure, even though the
  // last outside reference is dropped right after. The request count stays at 1, which shows that
  // nothing was sent for it.
  unsent->cancle();
  unsent.reset();
  ASSERT_TRUE(servicetest::waitFor([&] { return unsentOutcome->ended(); }));
  ASSERT_TRUE(unsentOutcome->failure);
  EXPECT_EQ(unsentOutcome->failure->code(), platform::Error::kCancelled);
  EXPECT_EQ(world.service.requestCount(), 1u);
}

TEST_F(YQImageUploadTest, VersionIgnoresNil) {
  auto upload = YQImageUpload::initWithApi(YQImageUpload::kUserAvatar, {picture(1)}, std::nullopt);
  EXPECT_EQ(upload->version(), "v1");
  // An empty value leaves the earlier version in place instead of clearing it.
  upload->setVersion(std::nullopt);
  EXPECT_EQ(upload->version(), "v1");
  upload->setVersion("v2");
  EXPECT_EQ(upload->version(), "v2");
  // The overlay is created by starting, whereas the upload task is there as soon as the object is.
  EXPECT_FALSE(upload->hud());
  EXPECT_TRUE(upload->uploadTask());
}

}  // namespace yq_image_upload_test
