/*
 * Checks what liking, favouriting, changing visibility, deleting and keeping offline do to a
 * content record, and how a record fills the share sheets. An action test sets the service's
 * answer and the record, calls the action, then waits with answer() or a settle before it reads
 * the requests, the record, the reload count and the messages. The share tests send nothing: they
 * hand a record to the setup functions and read the sheet's fields. Cases in a table each get a
 * fresh world when they run an action, so counts start from zero.
 */
#include <gtest/gtest.h>

#include "../share/ShareTestWorld.h"
#include "content/YQContentActions.h"
#include "content/YQContentShareSetup.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/Config.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "records/YQUserModel.h"
#include "service/YQAccessToken.h"
#include "service/YQRequest.h"
#include "share/YQShareAppView.h"
#include "share/YQShareContentView.h"
#include "store/YQOfflineManager.h"

namespace {
using platform::testing::FakeAnswer;
using platform::testing::ServiceAnswers;
using Rule = YQContentActions::OfflineSourceRule;

// The 7 in these two paths has to match the content_id that ActionsWorld gives its record. The
// collections path carries no id; there the id travels in the request body.
const std::string kPraises = "/syw/v2/contents/7/praises";
const std::string kContent = "/syw/v2/contents/7";
const std::string kCollections = "/syw/v2/user/collections";

// A content screen pushed over a root screen, with the actions on its loaded content.
struct ActionsWorld : sharetest::ShareWorld {
  std::shared_ptr<YQContentDetailModel> content = std::make_shared<YQContentDetailModel>();
  std::shared_ptr<platform::ViewController> screen = std::make_shared<platform::ViewController>();
  // Raised by the host callback, so it counts how often the actions asked for the content section
  // to be drawn again.
  int reloads = 0;
  // Declared last and therefore destroyed first: the host callbacks inside it capture this world
  // and use content and reloads.
  std::unique_ptr<YQContentActions> actions;

  ActionsWorld() {
    YQGlobalConfig::setProductionMode(false);
    // Points requests at the local fake service; it is set before any action can send one.
    platform::Config::shared().set("service.test", service.baseURL());
    YQAccessToken::manager().save(std::string("token"));
    content->content_id = "7";
    // Pushed over a root screen, so a deletion has something to pop back to.
    shown.navigation()->pushViewController(screen, false);
    driver.settle();
    YQContentActions::Host host;
    host.screen = screen;
    // Looks the record up at each call instead of holding a copy, so changes a test makes to it
    // after construction are seen.
    host.content = [this] { return content; };
    host.reloadContentSection = [this] { ++reloads; };
    actions = std::make_unique<YQContentActions>(std::move(host));
  }
  // First waits for the service's answers, then settles the screen, so that whatever an answer set
  // going on the screen is done before a test looks.
  void answer() {
    ServiceAnswers::wait();
    driver.settle();
  }
  std::vector<std::string> messages() { return driver.messages().texts(); }
};

TEST(YQContentActions, LikesMoveTheCountAndTheRowByOne) {
  struct Case {
    std::optional<double> status;
    std::optional<double> praise;
    std::string method;
    double statusAfter;
    double praiseAfter;
  };
  // An unset count starts from 0, so a like gives 1. Any status other than 0 counts as liked, as
  // the 2 shows. A fractional count loses its fraction first: 5.7 becomes 5, and taking the like
  // back leaves 4.
  const std::vector<Case> cases = {
      // No status counts as not liked: the tap likes, as the row shows.
      {std::nullopt, 3, "PUT", 1, 4},
      {0, 3, "PUT", 1, 4},
      {0, std::nullopt, "PUT", 1, 1},
      {1, 3, "DELETE", 0, 2},
      {2, 5.7, "DELETE", 0, 4},
      // Never below nothing.
      {1, 0, "DELETE", 0, 0},
  };
  for (const auto& c : cases) {
    ActionsWorld world;
    // The answer is an empty object, so the new status and count can only come from the record's
    // own values, not from the service.
    world.service.on(c.method, kPraises, FakeAnswer::json(nlohmann::json::object()));
    world.content->praise_status = c.status;
    world.content->praise = c.praise;
    world.actions->likeAction();
    world.answer();
    ASSERT_EQ(world.service.requests().size(), 1u);
    EXPECT_EQ(world.service.requests()[0].method, c.method);
    EXPECT_EQ(world.content->praise_status, c.statusAfter);
    EXPECT_EQ(world.content->praise, c.praiseAfter);
    EXPECT_EQ(world.reloads, 1);
  }
  // A refused like leaves the record as it was: the count stays 3 and the status stays unset
  // instead of turning into 0.
  ActionsWorld world;
  world.service.on("PUT", kPraises, FakeAnswer::empty(500));
  world.content->praise = 3;
  world.actions->likeAction();
  world.answer();
  EXPECT_EQ(world.messages(), std::vector<std::string>{"额，服务器在忙~~"});
  EXPECT_EQ(world.content->praise, 3);
  EXPECT_FALSE(world.content->praise_status);
  EXPECT_EQ(world.reloads, 0);
}

TEST(YQContentActions, FavouritesAddAndRemoveWithTheirMessagesOneRequestAtATime) {
  ActionsWorld world;
  // The 0.2 second delay keeps the first request open while the second tap comes in; without it
  // the second tap might find nothing running.
  world.service.on("PUT", kCollections, FakeAnswer::json({{"collection_id", "3"}}).after(0.2));
  world.service.on("DELETE", kCollections, FakeAnswer::empty(200));
  world.actions->favoriteAction();
  world.actions->favoriteAction();
  EXPECT_TRUE(world.actions->isFavoriteRunning());
  world.answer();
  ASSERT_EQ(world.service.requests().size(), 1u) << "a second tap while it runs sends nothing";
  EXPECT_EQ(world.service.requests()[0].json()["content_id"], "7");
  // The record started without a collection status, which counts as not favourited, hence the PUT.
  // The new status is a string, "1" or "0", unlike the numeric praise status.
  EXPECT_EQ(world.content->collection_status, "1");
  EXPECT_EQ(world.reloads, 1);
  EXPECT_EQ(world.messages(), std::vector<std::string>{"已成功收藏"});
  world.driver.advance(2);

  // Drops the recorded "已成功收藏", so the check below sees the removal's message alone.
  world.driver.messages().clear();
  world.actions->favoriteAction();
  world.answer();
  ASSERT_EQ(world.service.requests().size(), 2u);
  EXPECT_EQ(world.service.requests()[1].method, "DELETE");
  EXPECT_EQ(world.content->collection_status, "0");
  EXPECT_EQ(world.reloads, 2);
  EXPECT_EQ(world.messages(), std::vector<std::string>{"已取消收藏"});
  world.driver.advance(2);

  // Refused either way: the busy message, nothing changes; the next tap sends again.
  for (const std::string status : {"0", "1"}) {
    ActionsWorld failing;
    // Both methods refuse, as the status picks which one is sent: "0" leads to PUT and "1" to
    // DELETE.
    failing.service.on("PUT", kCollections, FakeAnswer::empty(500));
    failing.service.on("DELETE", kCollections, FakeAnswer::empty(500));
    failing.content->collection_status = status;
    failing.actions->favoriteAction();
    failing.answer();
    // The second tap proves that a failure ends the running state. If it did not, this tap would
    // be ignored and the request count would stay at 1.
    failing.actions->favoriteAction();
    failing.answer();
    EXPECT_EQ(failing.service.requests().size(), 2u);
    EXPECT_EQ(failing.content->collection_status, status);
    EXPECT_EQ(failing.reloads, 0);
    EXPECT_EQ(failing.messages().front(), "额，服务器在忙~~");
  }
}

TEST(YQContentActions, VisibilityFlipsWithoutAReload) {
  // Covers the three starting states: "1" turns into "0", while "0" and an unset value both turn
  // into "1".
  for (const std::optional<std::string>& open :
       {std::optional<std::string>("1"), std::optional<std::string>("0"),
        std::optional<std::string>()}) {
    ActionsWorld world;
    world.service.on("PUT", kContent, FakeAnswer::json(nlohmann::json::object()).after(0.2));
    world.content->is_open = open;
    world.actions->updateVisibleState();
    // Comes while the first request is still open and must be ignored; if it were sent, two
    // requests would be counted.
    world.actions->updateVisibleState();
    world.answer();
    ASSERT_EQ(world.service.requests().size(), 1u);
    // An empty optional never equals "1", so an unset value falls on the "1" side here, as it does
    // in the action.
    const std::string sent = open == "1" ? "0" : "1";
    EXPECT_EQ(world.service.requests()[0].json()["is_open"], sent);
    EXPECT_EQ(world.content->is_open, sent);
    EXPECT_EQ(world.reloads, 0);
    EXPECT_EQ(world.messages(), std::vector<std::string>{"状态更新成功"});
  }
  ActionsWorld world;
  world.service.on("PUT", kContent, FakeAnswer::empty(500));
  world.content->is_open = "1";
  world.actions->updateVisibleState();
  world.answer();
  EXPECT_EQ(world.content->is_open, "1");
  // Not the same text as for a refused like or favourite, which reads "额，服务器在忙~~". Visibility and
  // deletion use this one without "在".
  EXPECT_EQ(world.messages(), std::vector<std::string>{"额，服务器忙~~"});
}

TEST(YQContentActions, DeletionTellsThenShowsThenPopsOnce) {
  ActionsWorld world;
  world.service.on("DELETE", kContent, FakeAnswer::json(nlohmann::json::object()).after(0.2));
  // Holds the number of messages shown at the moment of each notice. One entry of 0 therefore says
  // two things: the notice was posted once, and before the success message.
  std::vector<std::size_t> messagesAtNotice;
  platform::NotificationCenter::defaultCenter().addObserver(
      YQContentActions::kContentChangedNotification,
      [&](const platform::Notification&) { messagesAtNotice.push_back(world.messages().size()); });
  world.actions->deleteContent();
  world.actions->deleteContent();
  world.answer();
  ASSERT_EQ(world.service.requests().size(), 1u);
  EXPECT_EQ(messagesAtNotice, std::vector<std::size_t>{0}) << "the notice comes first";
  EXPECT_EQ(world.messages(), std::vector<std::string>{"内容删除成功"});
  // The pop waits for the message: at 1.4 seconds the screen is still on top, and one second later
  // it is gone.
  world.driver.advance(1.4);
  EXPECT_EQ(world.shown.navigation()->topViewController(), world.screen);
  // Falls between the successful answer and the pop. It must send no second DELETE and cause no
  // second pop, so the deletion stays closed to new calls even after its request has ended.
  world.actions->deleteContent();
  world.driver.advance(1);
  EXPECT_EQ(world.shown.navigation()->topViewController(), world.presenter);
  EXPECT_EQ(world.service.requests().size(), 1u);
  EXPECT_EQ(world.shown.navigation()->viewControllers().size(), 1u) << "popped once";

  ActionsWorld failing;
  failing.service.on("DELETE", kContent, FakeAnswer::empty(403));
  failing.actions->deleteContent();
  failing.answer();
  // More time than the success case needed at its first check, to show that a refusal does not pop
  // the screen later on.
  failing.driver.advance(2);
  EXPECT_EQ(failing.messages(), std::vector<std::string>{"额，服务器忙~~"});
  EXPECT_EQ(failing.shown.navigation()->topViewController(), failing.screen);
}

TEST(YQContentActions, AudioOfflineCopyOnceWithItsMessage) {
  ActionsWorld world;
  world.service.serveFile("/media/a.mp3", std::string(2048, 'a'));
  world.content->content_type = "3";
  // An address made of blanks counts as none: no message appears and nothing is kept.
  world.content->radio_url = " ";
  world.actions->addAudioOffline();
  world.driver.settle();
  EXPECT_TRUE(world.messages().empty()) << "no audio address: nothing";
  EXPECT_FALSE(YQContentActions::isContentOfflined(*world.content));

  world.content->radio_url = world.service.url("/media/a.mp3");
  // The second round adds a copy that is already there. It shows the same message and reloads the
  // row again, but the store still holds one object at the end.
  for (int i = 1; i <= 2; ++i) {
    world.actions->addAudioOffline();
    // The reload is put on the queue instead of running inside the call, so right after the call
    // the count is one behind: 0 in the first round, 1 in the second.
    EXPECT_EQ(world.reloads, i - 1) << "the row reloads after the queue";
    world.driver.settle();
    EXPECT_EQ(world.reloads, i);
    EXPECT_TRUE(YQContentActions::isContentOfflined(*world.content));
    EXPECT_EQ(world.messages().size(), static_cast<std::size_t>(i));
    EXPECT_EQ(world.messages().back(), "已加入离线列表");
    world.driver.advance(2);
  }
  EXPECT_EQ(YQOfflineManager::manager().allObjects().size(), 1u);
  // The store is shared by the whole process, so the test empties it for those that follow.
  YQOfflineManager::manager().removeAllObjects();
}

TEST(YQContentActions, VideoOfflineCopyTakesTheSourceItsRuleNames) {
  // Builds a source with a bare path. The service's address is known only once a world exists, so
  // the loop below completes it.
  const auto source = [](std::int64_t level, const std::string& label, const std::string& url) {
    return DUDurodiVideoModel{level, label, url};
  };
  struct Case {
    std::vector<DUDurodiVideoModel> sources;
    Rule rule;
    std::optional<std::string> taken;
  };
  // OriginalOrHigh passes over levels 10 and 30, so a list of just these keeps nothing, while
  // level 20 is taken even from second place. OriginalHighOrAnyAddress accepts the first source
  // that has an address, so /a10.mp4 wins although level 20 is also in the list.
  const std::vector<Case> cases = {
      {{source(10, "标清", "/a10.mp4"), source(30, "超清", "/a30.mp4")},
       Rule::OriginalOrHigh,
       std::nullopt},
      {{source(10, "标清", "/a10.mp4"), source(20, "高清", "/a20.mp4")},
       Rule::OriginalOrHigh,
       "/a20.mp4"},
      {{source(10, "标清", "/a10.mp4"), source(20, "高清", "/a20.mp4"),
        source(30, "超清", "/a30.mp4")},
       Rule::OriginalHighOrAnyAddress,
       "/a10.mp4"},
      {{}, Rule::OriginalHighOrAnyAddress, std::nullopt},
  };
  for (const auto& c : cases) {
    ActionsWorld world;
    for (const auto* path : {"/a10.mp4", "/a20.mp4", "/a30.mp4"}) {
      world.service.serveFile(path, std::string(1024, 'v'));
    }
    // A copy, because the table is const and its paths are turned into full addresses here. The
    // dereference below relies on every source in the table having a path.
    auto sources = c.sources;
    for (auto& s : sources) s.sourceURL = world.service.url(*s.sourceURL);
    world.content->content_type = "2";
    world.actions->addVideoOffline(sources, c.rule);
    world.driver.settle();
    const auto stored = YQOfflineManager::manager().allObjects();
    if (!c.taken) {
      EXPECT_TRUE(stored.empty());
      EXPECT_TRUE(world.messages().empty());
      continue;
    }
    ASSERT_EQ(stored.size(), 1u);
    // The key is "content" followed by the content id, here 7.
    EXPECT_EQ(stored[0]->offline_key, "content7");
    EXPECT_TRUE(YQContentActions::isContentOfflined(*world.content));
    EXPECT_EQ(world.messages(), std::vector<std::string>{"已加入离线列表"});
    YQOfflineManager::manager().removeAllObjects();
  }
}

TEST(YQContentShareSetup, FlagsFollowTheOwnerAndTheColumnist) {
  struct Case {
    std::optional<std::string> owner;
    std::string columnist;
    std::string type;
    std::string isHtml;
    bool currentUser, isColumnist, canDelete;
  };
  // The signed-in user is "9", so owner "9" is the user's own content. Deletion is refused just
  // for the pair type "1" and HTML "1": type "1" without HTML and type "2" with HTML can both be
  // deleted.
  const std::vector<Case> cases = {
      {"9", "0", "1", "1", true, false, false},
      {"9", "0", "1", "0", true, false, true},
      {"9", "1", "2", "1", true, true, true},
      // Someone else's: the two owner flags keep what they were (set before to true).
      {"8", "0", "2", "0", false, true, true},
      {std::nullopt, "0", "2", "0", false, true, true},
  };
  for (const auto& c : cases) {
    sharetest::ShareWorld world;
    YQGlobalConfig::saveUserId(std::string("9"));
    auto user = std::make_shared<YQUserModel>();
    user->is_columnist = c.columnist;
    YQGlobalConfig::saveUser(user);
    YQContentDetailModel content;
    content.user_id = c.owner;
    content.type = c.type;
    content.is_html = c.isHtml;
    content.collection_status = "1";
    content.is_open = "0";
    YQShareContentView sheet(world.presenter);
    // Both start as true so that a skipped setter shows: for someone else's content they must
    // still be true afterwards, while the owner's first case has to turn both to false.
    sheet.setIsColumnist(true);
    sheet.setIsCanDelete(true);
    YQContentShareSetup::setOwnerFlags(sheet, content);
    EXPECT_EQ(sheet.isCurrentUser(), c.currentUser);
    EXPECT_EQ(sheet.isColumnist(), c.isColumnist);
    EXPECT_EQ(sheet.isCanDelete(), c.canDelete);
    EXPECT_TRUE(sheet.isFavorited());
    EXPECT_FALSE(sheet.isReadClubVisible());
  }
}

TEST(YQContentShareSetup, LinkAndPictureFallbackForPicturesAndArticlesOnly) {
  sharetest::ShareWorld world;
  YQContentDetailModel content;
  content.content_id = "7";
  content.content_type = "1";
  // The address already has a query, so the app link is joined on with "&" and not "?".
  content.share_url = "https://web.example/c?id=7";
  content.summary = "Summary";
  content.title = "";
  auto picture = std::make_shared<YQContentImageModel>();
  picture->thumb_image = "https://img.example/t1.png";
  content.images = {picture};
  YQShareAppView panel(world.presenter);
  YQContentShareSetup::setShareFields(panel, content,
                                      YQContentShareSetup::ImageRule::ShareImageOrFirstPicture);
  // The type is the record's content_type. The whole app link is encoded before it is added, so
  // its own "?" and "&" cannot break up the outer query.
  const std::string app = "syw://yw/content/detail?id=7&type=1";
  EXPECT_EQ(panel.shareUrl,
            "https://web.example/c?id=7&appurl=" + *YQRequest::encodeUrlString(app));
  EXPECT_EQ(panel.shareText, "Summary");
  EXPECT_EQ(panel.shareTitle, "阅读分享");

  struct Case {
    std::string contentType;  // service type: "1" pictures, "4" article, "3" audio, "2" video
    std::optional<std::string> shareImage;
    YQContentShareSetup::ImageRule rule;
    std::optional<std::string> image;
  };
  using R = YQContentShareSetup::ImageRule;
  const std::vector<Case> cases = {
      {"1", std::nullopt, R::ShareImageOrFirstPicture, "https://img.example/t1.png"},
      {"4", "not an address", R::ShareImageOrFirstPicture, "https://img.example/t1.png"},
      {"1", "https://img.example/s.png", R::ShareImageOrFirstPicture, "https://img.example/s.png"},
      // Other record types keep what was set before.
      {"3", std::nullopt, R::ShareImageOrFirstPicture, "https://before.example/b.png"},
      {"2", std::nullopt, R::ShareImageOrFirstPicture, "https://before.example/b.png"},
      // The video screen takes the share image alone.
      {"1", std::nullopt, R::ShareImageOnly, std::nullopt},
  };
  for (const auto& c : cases) {
    content.content_type = c.contentType;
    content.share_img = c.shareImage;
    // Set again before each case, to tell a kept image from a cleared one: audio and video records
    // leave this address in place, while ShareImageOnly without a share image empties it.
    panel.setShareImageUrl(std::string("https://before.example/b.png"));
    YQContentShareSetup::setShareFields(panel, content, c.rule);
    EXPECT_EQ(panel.shareImageUrl, c.image) << c.contentType;
  }
}

}  // namespace
