/*
 * Checks multipart uploads from both ends: what the form writes, and what the fake service takes
 * apart again after a session has sent it. The two upload tests build a form, start a task with a
 * recorded outcome and wait on the main queue for it to finish. The other two look at the form's
 * body alone, without any traffic.
 */
#include <gtest/gtest.h>

#include "NetTestSupport.h"
#include "platform/net/MultipartForm.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/TestHome.h"

using platform::HttpRequest;
using platform::HttpSession;
using platform::HttpTask;
using platform::MultipartForm;
using platform::testing::FakeAnswer;
using platform::testing::FakeService;

class UploadTest : public ::testing::Test {
 protected:
  platform::testing::TestHome home;
  FakeService service;
};

TEST_F(UploadTest, FieldsAndFilePartsArriveInOrderWithProgress) {
  service.on("POST", "/contents/images", FakeAnswer::json({{"image_ids", {1, 2, 3}}}, 201));
  MultipartForm form;
  form.appendField("title", "我的绘本");
  std::vector<std::string> images;
  for (int i = 0; i < 3; ++i) {
    // Each image has a different size (100000, 100001, 100002 bytes), so swapped parts would be
    // noticed.
    images.push_back(nettest::binaryContent(100000 + i));
    form.appendFile("contentImage_" + std::to_string(i), "content" + std::to_string(i) + ".png",
                    "image/png", images.back());
  }
  HttpRequest request(service.url("/contents/images"), "POST");
  request.setValue("syw-ios", "X-YW-Client-Type");

  auto outcome = std::make_shared<nettest::Outcome>();
  auto task = HttpSession::shared()->uploadTask(request, form, nettest::recordInto(outcome));
  auto reports = std::make_shared<std::vector<HttpTask::Progress>>();
  // The handler only passes each report on to the main queue, so the vector is touched there
  // alone, whichever thread reports progress. The shared pointer keeps the vector alive for a
  // report that comes late.
  task->setUploadProgressHandler([reports](const HttpTask::Progress& progress) {
    platform::MainQueue::shared().async([reports, progress] { reports->push_back(progress); });
  });
  task->resume();
  ASSERT_TRUE(nettest::waitFor([&] { return outcome->done; }));
  // Reports can still be queued when the outcome is done. The result of this wait is ignored
  // because the check for an empty list below decides.
  nettest::waitFor([&] { return !reports->empty(); }, 1);

  EXPECT_EQ(outcome->response.statusCode, 201);
  EXPECT_EQ(nlohmann::json::parse(outcome->body)["image_ids"].size(), 3u);
  auto sent = service.lastRequest();
  ASSERT_TRUE(sent);
  // The header has to name the very boundary that the form wrote into its body, or the receiver
  // could not split it.
  EXPECT_EQ(sent->header("Content-Type"), "multipart/form-data; boundary=" + form.boundary());
  EXPECT_EQ(sent->header("X-YW-Client-Type"), "syw-ios");
  ASSERT_EQ(sent->parts.size(), 4u);
  EXPECT_EQ(sent->parts[0].name, "title");
  EXPECT_EQ(sent->parts[0].content, "我的绘本");
  // A plain field carries no file name, which is how the receiver tells it from a file.
  EXPECT_FALSE(sent->parts[0].fileName);
  for (int i = 0; i < 3; ++i) {
    // Part 0 is the title, so image i is part i + 1.
    const auto& part = sent->parts[i + 1];
    EXPECT_EQ(part.name, "contentImage_" + std::to_string(i));
    EXPECT_EQ(part.fileName, "content" + std::to_string(i) + ".png");
    EXPECT_EQ(part.contentType, "image/png");
    EXPECT_EQ(part.content, images[i]);
  }

  // Progress counts the whole encoded body, including boundaries and part headers, not just the
  // images.
  const auto bodySize = static_cast<std::int64_t>(form.body().size());
  ASSERT_FALSE(reports->empty());
  std::int64_t previous = 0;
  std::int64_t sum = 0;
  for (const auto& report : *reports) {
    // totalBytes is a running total that must grow with each report, while bytes is the step since
    // the last one; the steps therefore add up to the body size.
    EXPECT_GT(report.totalBytes, previous);
    EXPECT_EQ(report.totalBytesExpected, bodySize);
    sum += report.bytes;
    previous = report.totalBytes;
  }
  EXPECT_EQ(previous, bodySize);
  EXPECT_EQ(sum, bodySize);
  EXPECT_EQ(task->countOfBytesSent(), bodySize);
}

TEST_F(UploadTest, RejectedUploadStillCompletesWithItsStatus) {
  service.on("POST", "/avatars", FakeAnswer::json({{"code", "InvalidToken"}}, 401));
  MultipartForm form;
  form.appendFile("avatar", "avatar.png", "image/png", nettest::binaryContent(2000));
  auto outcome = std::make_shared<nettest::Outcome>();
  HttpSession::shared()
      ->uploadTask(HttpRequest(service.url("/avatars"), "POST"), form, nettest::recordInto(outcome))
      ->resume();
  ASSERT_TRUE(nettest::waitFor([&] { return outcome->done; }));
  // A 401 is a complete answer, so it arrives as a status and not as an error. The streamed text
  // is evaluated only if the check fails, when an error does exist.
  EXPECT_FALSE(outcome->error) << outcome->error->text();
  EXPECT_EQ(outcome->response.statusCode, 401);
}

TEST_F(UploadTest, NamesCannotBreakThePartHeaders) {
  // A fixed boundary lets the closing line be written out in the check below.
  MultipartForm form("XyZ");
  // A quote would end the quoted name and a line break would start a new header. They become %22
  // and %0D%0A, while the colon and the space stay as they are.
  form.appendField("a\"\r\nX-Evil: 1", "v");
  form.appendFile("f", "x\".png", "image/png\r\nX-Evil: 2", "data");
  const std::string body = form.body();
  // Covers the content type as well, whose value also carries a line break.
  EXPECT_EQ(body.find("\r\nX-Evil"), std::string::npos);
  EXPECT_NE(body.find("name=\"a%22%0D%0AX-Evil: 1\""), std::string::npos);
  EXPECT_NE(body.find("filename=\"x%22.png\""), std::string::npos);
  EXPECT_TRUE(body.ends_with("--XyZ--\r\n"));
}

TEST_F(UploadTest, UnreadableFileIsNotAppended) {
  MultipartForm form;
  EXPECT_FALSE(form.appendFileAt("avatar", home.path() / "missing.png", "avatar.png", "image/png"));
  // A form without parts is just its closing delimiter, so the failed append left no half-written
  // part behind.
  EXPECT_EQ(form.body(), "--" + form.boundary() + "--\r\n");
}
