// The sample service keeps one port per data folder, so that the addresses the application
// stored (covers, avatars) still load after a restart.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/socket.h>

#include <fstream>
#include <string>

#include "SampleServiceWorld.h"
#include "server/LastPort.h"

namespace servertest {
namespace {

class ServicePortTest : public SampleServiceWorld {
 protected:
  std::filesystem::path portFile() const {
    return home.path() / "service" / sywservice::LastPort::kFileName;
  }
  bool answers(int port) {
    httplib::Client client("127.0.0.1", port);
    auto result = client.Get("/syw/v2/app/versions");
    return result && result->status == 200;
  }
};

TEST_F(ServicePortTest, ARestartListensOnThePortUsedLastAndATakenOneIsReplacedAloud) {
  const int first = service->port();
  ASSERT_TRUE(answers(first));
  EXPECT_EQ(sywservice::LastPort(home.path() / "service").read(), first);

  restart();
  EXPECT_EQ(service->port(), first) << "the same folder, the same port";
  EXPECT_TRUE(answers(first));

  // Someone else listens there meanwhile: another port, and the console says so.
  stop();
  httplib::Server other;
  // As the service binds: the connections just closed on that port wait in TIME_WAIT.
  other.set_socket_options([](int socket) {
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  ASSERT_TRUE(other.bind_to_port("127.0.0.1", first));
  testing::internal::CaptureStdout();
  start();
  const std::string said = testing::internal::GetCapturedStdout();
  const int second = service->port();
  EXPECT_NE(second, first);
  EXPECT_TRUE(answers(second));
  EXPECT_NE(said.find("syw-service: port " + std::to_string(first) +
                      ", used last with this data folder, is taken; listening on " +
                      std::to_string(second) + " instead"),
            std::string::npos)
      << said;
  EXPECT_EQ(sywservice::LastPort(home.path() / "service").read(), second);
}

// A second service on a data folder in use changes nothing there: not the port it keeps, not
// the upload bodies the first one is receiving.
TEST_F(ServicePortTest, ASecondServiceOnAFolderInUseEndsWithoutTouchingIt) {
  const int first = service->port();
  const auto incoming = home.path() / "service" / "storage" / "incoming" / "arriving";
  std::ofstream(incoming) << "part of a body";
  sywservice::ServiceOptions options;
  options.dataDir = home.path() / "service";
  options.resourcesDir = sywservice::ServiceOptions::defaultResourcesDir();
  options.reset = true;
  try {
    sywservice::SampleService second(options);
    ADD_FAILURE() << "a second service started on the folder in use";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("another syw-service is using the data folder"),
              std::string::npos)
        << error.what();
  }
  EXPECT_TRUE(std::filesystem::exists(incoming));
  EXPECT_TRUE(std::filesystem::exists(home.path() / "service" / "service.sqlite"));
  EXPECT_EQ(sywservice::LastPort(home.path() / "service").read(), first);
  EXPECT_TRUE(answers(first));

  // Once the first one has ended, the folder is free again.
  stop();
  start();
  EXPECT_EQ(service->port(), first);
}

TEST_F(ServicePortTest, AnUnreadablePortFileCountsAsNone) {
  stop();
  for (const char* text : {"", "abc", "0", "70000", "-5", "12x"}) {
    std::ofstream(portFile()) << text;
    EXPECT_FALSE(sywservice::LastPort(home.path() / "service").read()) << text;
  }
  start();
  EXPECT_GT(service->port(), 0);
  EXPECT_TRUE(answers(service->port()));
}

}  // namespace
}  // namespace servertest
