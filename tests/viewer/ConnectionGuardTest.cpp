#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <vector>

#include "app/viewer/ConnectionGuard.h"

namespace {

// A connection's two ends: the server's, which the guard may cut, and the client's, which sees it.
struct Connection {
  Connection() { ::socketpair(AF_UNIX, SOCK_STREAM, 0, ends.data()); }
  ~Connection() {
    ::close(ends[0]);
    ::close(ends[1]);
  }
  int server() const { return ends[0]; }
  // Whether the server's end was shut down (the client reads its end).
  bool cut() const {
    pollfd look{ends[1], POLLIN, 0};
    char byte;
    return ::poll(&look, 1, 0) > 0 && ::recv(ends[1], &byte, 1, MSG_DONTWAIT) == 0;
  }
  std::array<int, 2> ends{-1, -1};
};

}  // namespace

TEST(ConnectionGuardTest, PastTheRoomTheOldestWithoutTheSecretIsCutAndOnesWithItNever) {
  ConnectionGuard guard(3);
  std::vector<Connection> connections(6);
  guard.opened(&connections[0], connections[0].server());
  guard.opened(&connections[1], connections[1].server());
  guard.proven(&connections[0]);
  guard.opened(&connections[2], connections[2].server());
  EXPECT_EQ(guard.cutCount(), 0);
  // A fourth: the oldest without the secret goes (the first showed it).
  guard.opened(&connections[3], connections[3].server());
  EXPECT_FALSE(connections[0].cut());
  EXPECT_TRUE(connections[1].cut());
  EXPECT_FALSE(connections[2].cut());
  // A cut one leaves; it no longer counts.
  guard.closed(&connections[1]);
  guard.proven(&connections[3]);
  guard.opened(&connections[4], connections[4].server());
  EXPECT_TRUE(connections[2].cut());
  EXPECT_FALSE(connections[4].cut());
  // With every other one proven, the newest itself makes room.
  guard.proven(&connections[4]);
  guard.closed(&connections[2]);
  guard.opened(&connections[5], connections[5].server());
  EXPECT_TRUE(connections[5].cut());
  EXPECT_FALSE(connections[0].cut());
  EXPECT_FALSE(connections[3].cut());
  EXPECT_FALSE(connections[4].cut());
  EXPECT_EQ(guard.cutCount(), 3);
}
