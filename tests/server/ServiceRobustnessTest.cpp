// What the service does with bad input, missing tokens, unknown routes, oversized bodies and
// media requests, talking HTTP to it directly; and its command line.
#include <httplib.h>

#include <fstream>
#include <set>
#include <string>

#include "SampleServiceWorld.h"
#include "platform/base/Crypto.h"
#include "records/YQUserModel.h"
#include "server/RouteTable.h"
#include "server/ServiceOptions.h"

namespace servertest {
namespace {

using nlohmann::json;

// The requests go straight to HTTP through `client`, which keeps the port read when the fixture
// was built. A test that replaces the service has to reach the new one another way, as the reset
// test does through baseURL().
class ServiceRobustnessTest : public SampleServiceWorld {
 protected:
  // Runs as soon as the base class is constructed and before any SetUp, so the service must
  // already be listening by the end of the base constructor.
  ServiceRobustnessTest() : client("127.0.0.1", service->port()) {}

  // Signs in and joins user id and token as "id:token", base64 encoded after the scheme word. If
  // the sign-in answer holds no token, the header is still well formed but ends in a bare colon,
  // so the failure shows up later, in the calls that use it.
  httplib::Headers authorized() {
    json answer = signIn();
    const std::string credentials = std::string(kUserId) + ":" + answer.value("token", "");
    return {{"Authorization", "YWAPI " + platform::Crypto::base64Encode(credentials)}};
  }

  // Still answers a plain call after whatever came before.
  void expectServing() {
    // Sent without an Authorization header, so it works whatever became of the sign-in. The ASSERT
    // leaves only this helper, not the test that called it.
    auto result = client.Get("/syw/v2/app/versions");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
  }

  httplib::Client client;
};

// One sign-in serves all rows, so a row that gets 400 was judged on its input and not turned away
// for its token.
TEST_F(ServiceRobustnessTest, BadInputGetsA400NamingTheField) {
  const auto headers = authorized();
  struct Case {
    const char* method;
    const char* path;
    const char* body;
    const char* field;
  };
  // Each row breaks one thing, and the last column is the name the answer must blame. Text cut off
  // before its closing brace, or an array in place of an object, is blamed on "body". Province 1
  // with city 302 blames the city, while the unknown province 99 is blamed itself although a city
  // comes with it.
  const Case cases[] = {
      {"POST", "/account/v1/login", R"({"account": 5, "password": "x"})", "account"},
      {"POST", "/account/v1/login", R"({"password": "x"})", "account"},
      {"POST", "/account/v1/login", R"({"account": "sample")", "body"},
      {"POST", "/account/v1/login", R"(["sample"])", "body"},
      {"POST", "/account/v1/user/babies", R"({"name": "", "sex": "1"})", "name"},
      {"POST", "/account/v1/user/babies", R"({"name": "Ann", "birthday": "2020-13-40"})",
       "birthday"},
      {"POST", "/account/v1/user/babies", R"({"name": "Ann", "sex": "3"})", "sex"},
      {"PUT", "/syw/v2/babies/2001/courses/101/sections/1011/practices/10111", R"({"score": "80"})",
       "score"},
      {"PUT", "/syw/v2/babies/2001/courses/101/sections/1011/resources/10111", R"({})", "duration"},
      {"POST", "/syw/v2/contents", R"({"content_type": "9", "is_open": "1"})", "content_type"},
      {"DELETE", "/syw/v2/user/collections/batch", R"({"collection_ids": "1"})", "collection_ids"},
      {"GET", "/syw/v2/circle/contents?offset=abc", "", "offset"},
      {"GET", "/syw/v2/user/bookshelf?page=-1", "", "page"},
      {"POST", "/sms/v1/codes", R"({"mobile": "12ab", "type": "login", "sign": "x"})", "mobile"},
      {"POST", "/account/v1/users/avatars", "", "avatar"},
      {"PUT", "/account/v1/userinfo", R"({"province": "1", "city": "302"})", "city"},
      {"PUT", "/account/v1/userinfo", R"({"province": "99", "city": "101"})", "province"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path + " " + c.body);
    httplib::Request request;
    request.method = c.method;
    request.path = c.path;
    request.headers = headers;
    request.body = c.body;
    request.set_header("Content-Type", "application/json");
    auto result = client.send(request);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 400);
    // Parsing without exceptions turns an answer that is not JSON into a discarded value. value()
    // then throws, because it accepts only objects, so such an answer still fails the test.
    json answer = json::parse(result->body, nullptr, false);
    EXPECT_EQ(answer.value("code", ""), "ValidationError");
    EXPECT_EQ(answer.value("field", ""), c.field);
    // Asked after each row and inside its trace, so a row that leaves the service unable to answer
    // is the one named in the failure.
    expectServing();
  }
}

// Walks the service's own route table, so a route added with a required token is covered here
// without a new row.
TEST_F(ServiceRobustnessTest, EveryTokenRouteRefusesAMissingOrWrongToken) {
  const std::string wrongToken =
      "YWAPI " + platform::Crypto::base64Encode(std::string(kUserId) + ":not-the-token");
  // A real token from another account's sign-in, sent under kUserId. It is refused only if the
  // service checks that id and token belong together, not merely that the token exists.
  const std::string otherUsersToken = [&] {
    json answer = signIn("lily");
    return "YWAPI " +
           platform::Crypto::base64Encode(std::string(kUserId) + ":" + answer.value("token", ""));
  }();
  int checked = 0;
  const auto table = sywservice::RouteTable::all();
  for (const auto& route : table.routes()) {
    if (route.token != sywservice::Route::Token::Required) continue;
    std::string path;
    // Fills each named segment with 1 to get a path that can be requested: "/a/:id/b" copies
    // "/a/", adds "1", jumps to the next slash and copies "/b". A name at the end has no slash
    // after it, which puts `at` at the size and ends the loop.
    for (std::size_t at = 0; at < route.path.size();) {
      const auto colon = route.path.find(':', at);
      if (colon == std::string::npos) {
        path += route.path.substr(at);
        break;
      }
      path += route.path.substr(at, colon - at) + "1";
      const auto slash = route.path.find('/', colon);
      at = slash == std::string::npos ? route.path.size() : slash;
    }
    // The empty text stands for no header at all. The last two are a right scheme with something
    // that is not base64, and a scheme the service does not use.
    for (const std::string& authorization : {std::string(), wrongToken, otherUsersToken,
                                             std::string("YWAPI %%%"), std::string("Basic x")}) {
      SCOPED_TRACE(route.verb + " " + path + " [" + authorization + "]");
      httplib::Request request;
      request.method = route.verb;
      request.path = path;
      if (!authorization.empty()) request.set_header("Authorization", authorization);
      // With a valid token an empty object can earn a 400 for a missing field, as the resources
      // row above shows. The 401 expected here therefore means that the token is judged before the
      // body.
      request.body = "{}";
      request.set_header("Content-Type", "application/json");
      auto result = client.send(request);
      ASSERT_TRUE(result);
      EXPECT_EQ(result->status, 401);
      EXPECT_EQ(json::parse(result->body, nullptr, false).value("code", ""), "InvalidToken");
    }
    ++checked;
  }
  // Keeps the test from passing on nothing: if the filter above skipped every route, no request
  // would have been made and no expectation would have failed.
  EXPECT_GT(checked, 80);
  expectServing();
}

// The path that climbs out of the media folder is sent both plainly and with its dots
// percent-encoded, since a check made before decoding would miss the second form.
TEST_F(ServiceRobustnessTest, UnknownRoutesOversizedBodiesAndPathsOutsideTheMediaFolder) {
  for (const char* path : {"/", "/account/v1/nothing", "/syw/v9/app/versions", "/media/none.mp3",
                           "/media/../service.sqlite", "/media/%2e%2e/service.sqlite"}) {
    SCOPED_TRACE(path);
    auto result = client.Get(path);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 404);
    // An SQLite database file begins with the words "SQLite format 3", so finding the name in a
    // body would mean the database itself was handed out.
    EXPECT_EQ(result->body.find("SQLite"), std::string::npos);
  }
  // The path exists for GET. Verb and path are matched together, so a known path with another verb
  // is a 404 here and not a 405.
  auto unknownVerb = client.Patch("/syw/v2/app/versions", "{}", "application/json");
  ASSERT_TRUE(unknownVerb);
  EXPECT_EQ(unknownVerb->status, 404);

  // The text alone is 102400 bytes. The login body built around it must be refused for its size,
  // with 413, and not read as a wrong account.
  const std::string huge(100 * 1024, 'x');
  auto result =
      client.Post("/account/v1/login", "{\"account\": \"" + huge + "\"}", "application/json");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 413);
  expectServing();
}

TEST_F(ServiceRobustnessTest, MediaIsRealAndServedWithByteRanges) {
  auto whole = client.Get("/media/tone-a.mp3");
  ASSERT_TRUE(whole);
  ASSERT_EQ(whole->status, 200);
  // Makes sure the range asked for below lies well inside the file, so that a 206 with fewer bytes
  // cannot be excused by a short file.
  ASSERT_GT(whole->body.size(), 1000u);
  // An MPEG audio frame starts with eleven set bits.
  EXPECT_EQ(static_cast<unsigned char>(whole->body[0]), 0xFF);
  // Both ends of an HTTP range are included: 100-199 is 100 bytes, the same as substr(100, 100).
  auto part = client.Get("/media/tone-a.mp3", {{"Range", "bytes=100-199"}});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->body, whole->body.substr(100, 100));
  auto video = client.Get("/media/video-a.mp4", {{"Range", "bytes=0-15"}});
  ASSERT_TRUE(video);
  EXPECT_EQ(video->status, 206);
  // An MP4 file opens with a box whose first four bytes are its length and whose next four are its
  // type, hence the offset of 4.
  EXPECT_EQ(video->body.substr(4, 4), "ftyp");
  auto picture = client.Get("/media/cover-1.png");
  ASSERT_TRUE(picture);
  // The PNG signature has one byte that is not text before the letters, so the comparison starts
  // at 1.
  EXPECT_EQ(picture->body.substr(1, 3), "PNG");
}

// Ranges as HTTP reads them: a malformed header is ignored (the whole, 200), numbers too large
// for a length mean "to the end", and overlapping ranges are sent once.
TEST_F(ServiceRobustnessTest, MediaRangesAreReadAsHttpReadsThem) {
  auto whole = client.Get("/media/tone-a.mp3");
  ASSERT_TRUE(whole);
  // Refers into `whole`, which must therefore stay alive and unchanged until the last case has
  // been compared.
  const std::string& file = whole->body;
  const std::string size = std::to_string(file.size());
  // A thousand copies of 1-9, all inside 0-99. Merged they are one range, so the answer is a plain
  // 206 of 100 bytes and not a body that grows with the number of ranges asked for.
  std::string overlapping = "bytes=0-99";
  for (int i = 0; i < 1000; ++i) overlapping += ",1-9";
  // Twenty-one single bytes, 0, 10, 20 and so on to 200, which do not touch and so cannot be
  // merged. For this many separate ranges the service sends the whole file with 200.
  std::string many = "bytes=0-0";
  for (int i = 1; i <= 20; ++i) many += "," + std::to_string(10 * i) + "-" + std::to_string(10 * i);
  struct Case {
    std::string range;
    int status;
    std::string body;
    std::string contentRange;
  };
  // 99999999999999999999 does not fit in 64 bits. As a last byte it means the end of the file, but
  // as a first byte it lies past the end and gives 416. The ranges 0-9 and 5-19 overlap and come
  // back as the 20 bytes of 0-19.
  const std::vector<Case> cases = {
      {"bytes=abc", 200, file, ""},
      {"bytes=5-3", 200, file, ""},
      {"bytes=", 200, file, ""},
      {"items=0-9", 200, file, ""},
      {"bytes=0-99999999999999999999", 206, file,
       "bytes 0-" + std::to_string(file.size() - 1) + "/" + size},
      {"bytes=100-199999999999999999999", 206, file.substr(100),
       "bytes 100-" + std::to_string(file.size() - 1) + "/" + size},
      {"bytes=99999999999999999999-", 416, "", "bytes */" + size},
      {"bytes=0-9, 5-19", 206, file.substr(0, 20), "bytes 0-19/" + size},
      {overlapping, 206, file.substr(0, 100), "bytes 0-99/" + size},
      {many, 200, file, ""},
  };
  for (const auto& c : cases) {
    // The overlapping header is 4010 characters long, so the trace shows only its start.
    SCOPED_TRACE(c.range.substr(0, 60));
    auto answer = client.Get("/media/tone-a.mp3", {{"Range", c.range}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
    // Compared inside EXPECT_TRUE so that a mismatch prints a length and not the bytes of an audio
    // file.
    EXPECT_TRUE(answer->body == c.body) << answer->body.size() << " bytes";
    EXPECT_EQ(answer->get_header_value("Content-Range"), c.contentRange);
  }
  expectServing();
}

TEST_F(ServiceRobustnessTest, ResetLoadsTheSampleDataAgainAndLeavesOtherFilesAlone) {
  signIn();
  YQUserApi api;
  // Changes a value that the sample data also sets, so that the reset has something visible to
  // undo.
  ask1<std::shared_ptr<YQUserModel>>(
      [&](auto done) { api.updateSignature(std::string("changed"), done); });
  const auto mine = home.path() / "service" / "notes.txt";
  std::ofstream(mine) << "kept";
  // The running service holds the data folder, and a second one on a folder in use is refused, so
  // it has to end before the replacement is constructed.
  stop();
  sywservice::ServiceOptions options;
  options.dataDir = home.path() / "service";
  options.resourcesDir = sywservice::ServiceOptions::defaultResourcesDir();
  options.reset = true;
  service = std::make_unique<sywservice::SampleService>(options);
  service->start();
  // The application's calls find the service through this setting. The replacement may listen on
  // another port, so the address is set before signing in again.
  platform::Config::shared().set("service.test", service->baseURL());
  signIn();
  auto user = ask1<std::shared_ptr<YQUserModel>>([&](auto done) { api.getUserProfile(done); });
  ASSERT_NE(user, nullptr);
  // The text from the sample data, not "changed": the profile was loaded afresh.
  EXPECT_EQ(user->signature, "和孩子一起读绘本");
  EXPECT_TRUE(std::filesystem::exists(mine));
}

// Works on the parser alone, without a service. A parse gives either options or an exit code with
// a message, so `options` is asserted before it is read.
TEST(ServiceOptionsTest, CommandLine) {
  using sywservice::ServiceOptions;
  auto plain = ServiceOptions::parse({});
  ASSERT_TRUE(plain.options);
  EXPECT_EQ(plain.options->host, "127.0.0.1");  // loopback unless told otherwise
  EXPECT_EQ(plain.options->port, 0);
  auto given = ServiceOptions::parse({"--data", "/tmp/x", "--port", "8080", "--reset"});
  ASSERT_TRUE(given.options);
  EXPECT_EQ(given.options->dataDir, "/tmp/x");
  EXPECT_EQ(given.options->port, 8080);
  EXPECT_TRUE(given.options->reset);
  // Each delay is given on its own and another one is checked to be 0, which catches an option
  // that writes into its neighbour's field.
  EXPECT_EQ(given.options->storagePartDelay, 0);
  auto delayed = ServiceOptions::parse({"--storage-part-delay", "2.5"});
  ASSERT_TRUE(delayed.options);
  EXPECT_EQ(delayed.options->storagePartDelay, 2.5);
  EXPECT_EQ(delayed.options->publishAnswerDelay, 0);
  auto held = ServiceOptions::parse({"--publish-answer-delay", "25"});
  ASSERT_TRUE(held.options);
  EXPECT_EQ(held.options->publishAnswerDelay, 25);
  EXPECT_EQ(held.options->storagePartDelay, 0);
  auto credentials = ServiceOptions::parse({"--credentials-answer-delay", "10"});
  ASSERT_TRUE(credentials.options);
  EXPECT_EQ(credentials.options->credentialsAnswerDelay, 10);
  EXPECT_EQ(credentials.options->publishAnswerDelay, 0);
  // The two status options get different numbers, 1000 and 502, so that swapped fields would be
  // seen. 1000 is accepted, while 99 and 10000 are refused further down.
  auto faults =
      ServiceOptions::parse({"--publish-answer-once", "1000", "--publish-held-once", "100",
                             "--completion-answer-cut-once", "--publish-answer-lost-once",
                             "--publish-answer-once-after-storing", "502", "--publish-closed-once",
                             "--cover-answer-empty-once"});
  ASSERT_TRUE(faults.options);
  EXPECT_EQ(faults.options->publishAnswerOnce, 1000);
  EXPECT_EQ(faults.options->publishAnswerOnceAfterStoring, 502);
  EXPECT_EQ(faults.options->publishHeldOnce, 100);
  EXPECT_TRUE(faults.options->publishAnswerLostOnce);
  EXPECT_TRUE(faults.options->completionAnswerCutOnce);
  EXPECT_TRUE(faults.options->publishClosedOnce);
  EXPECT_TRUE(faults.options->coverAnswerEmptyOnce);
  EXPECT_FALSE(faults.options->reset);
  EXPECT_FALSE(plain.options->publishAnswerOnce);
  EXPECT_FALSE(plain.options->publishAnswerLostOnce);
  EXPECT_TRUE(plain.options->answerLostOnce.empty());
  auto lost =
      ServiceOptions::parse({"--answer-lost-once", "comment", "--answer-lost-once", "child"});
  ASSERT_TRUE(lost.options);
  // A repeated option adds to the set instead of replacing the earlier kind. The set is sorted, so
  // the order on the command line does not matter.
  EXPECT_EQ(lost.options->answerLostOnce, (std::set<std::string>{"child", "comment"}));
  auto help = ServiceOptions::parse({"--help"});
  EXPECT_FALSE(help.options);
  // Help also comes back without options, but with exit code 0, where a bad command line gives 2.
  // ServiceProgramTest expects the same two codes from the program.
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.message.find("--port"), std::string::npos);
  EXPECT_NE(help.message.find("--storage-part-delay SECONDS"), std::string::npos);
  EXPECT_NE(help.message.find("--publish-answer-delay SECONDS"), std::string::npos);
  EXPECT_NE(help.message.find("--credentials-answer-delay SECONDS"), std::string::npos);
  for (const char* option :
       {"--publish-answer-once STATUS", "--publish-answer-once-after-storing STATUS",
        "--publish-answer-lost-once", "--publish-held-once SECONDS", "--completion-answer-cut-once",
        "--publish-closed-once", "--cover-answer-empty-once", "--answer-lost-once KIND"}) {
    EXPECT_NE(help.message.find(option), std::string::npos) << option;
  }
  // The type written out on the first row fixes the element type, and the other rows convert to
  // it. "1x" and "2s" start with a number but do not end with it. "nan" can be read as a floating
  // point number and is not below zero, so a check for negative values alone would let it through.
  for (auto bad : {std::vector<std::string>{"--port", "70000"},
                   {"--port", "1x"},
                   {"--data"},
                   {"--what"},
                   {"--storage-part-delay", "-1"},
                   {"--storage-part-delay", "2s"},
                   {"--storage-part-delay", "nan"},
                   {"--storage-part-delay"},
                   {"--publish-answer-delay", "-1"},
                   {"--publish-answer-delay"},
                   {"--credentials-answer-delay", "x"},
                   {"--publish-answer-once", "99"},
                   {"--publish-answer-once", "10000"},
                   {"--publish-answer-once", "5xx"},
                   {"--publish-answer-once"},
                   {"--publish-answer-once-after-storing", ""},
                   {"--publish-held-once", "-1"},
                   {"--answer-lost-once", "record"},
                   {"--answer-lost-once"}}) {
    auto parsed = ServiceOptions::parse(bad);
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.exitCode, 2);
  }
}

TEST(RouteTableTest, EveryRowHasAPrefixAndVersionAndNoRowIsWrittenTwice) {
  const auto table = sywservice::RouteTable::all();
  for (const auto& route : table.routes()) {
    SCOPED_TRACE(route.path);
    EXPECT_TRUE(route.path.starts_with("/account/v1/") || route.path.starts_with("/sms/v1/") ||
                route.path.starts_with("/syw/v2/") || route.path.starts_with("/syw/v1/"));
  }
  // The same row twice, which the table must refuse when it is constructed and not leave to
  // whichever row a lookup finds first.
  const std::vector<sywservice::Route> twice = {table.routes()[0], table.routes()[0]};
  EXPECT_THROW(sywservice::RouteTable{twice}, std::logic_error);
  // A literal segment wins over a named one.
  auto match = table.find("GET", "/syw/v2/user/messages/unread/number");
  ASSERT_TRUE(match);
  EXPECT_EQ(match->route->path, "/syw/v2/user/messages/unread/number");
  match = table.find("GET", "/syw/v2/babies/2001/coursemap");
  ASSERT_TRUE(match);
  // A named segment is handed on under its name, without the colon, and as text.
  EXPECT_EQ(match->values.at("baby_id"), "2001");
}

}  // namespace
}  // namespace servertest
