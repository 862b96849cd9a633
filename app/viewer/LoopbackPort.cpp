#include "app/viewer/LoopbackPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// How many free ports on 127.0.0.1 are tried when another program holds the same on [::1].
constexpr int kFreePortTries = 20;

std::string bindFailure(const std::string& address, int port, int error) {
  const std::string where = address + ":" + std::to_string(port);
  if (error == EADDRINUSE) return where + " is in use by another program";
  if (error == EACCES)
    return where + " is not allowed to this user (ports below 1024 need privileges)";
  return where + " cannot be listened on (" + std::strerror(error) + ")";
}

}  // namespace

LoopbackPort::~LoopbackPort() { close(); }

bool LoopbackPort::open(int port, std::string& error) {
  for (int attempt = 0; attempt < kFreePortTries; ++attempt) {
    close();
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
      error = std::string("no socket (") + std::strerror(errno) + ")";
      return false;
    }
    // Restarting on the same port at once (connections of the last run in TIME_WAIT) is fine;
    // a port another program listens on is still refused.
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_port = htons(static_cast<uint16_t>(port));
    v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&v4), sizeof v4) != 0 ||
        ::listen(listener_, SOMAXCONN) != 0) {
      error = bindFailure("127.0.0.1", port, errno);
      close();
      return false;
    }
    socklen_t length = sizeof v4;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&v4), &length);
    port_ = ntohs(v4.sin_port);

    held_ = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (held_ < 0) {
      // No IPv6 here: no one can listen on [::1] either.
      if (errno == EAFNOSUPPORT) return true;
      error = std::string("no IPv6 socket (") + std::strerror(errno) + ")";
      close();
      return false;
    }
    ::setsockopt(held_, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
    // Connections another program served there before may linger in TIME_WAIT: SO_REUSEADDR
    // lets the bind past them (a live listener still refuses it). It is taken off once bound,
    // as left on it would let another program's SO_REUSEADDR socket bind and listen beside
    // the hold.
    ::setsockopt(held_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(static_cast<uint16_t>(port_));
    v6.sin6_addr = in6addr_loopback;
    if (::bind(held_, reinterpret_cast<sockaddr*>(&v6), sizeof v6) == 0) {
      int no = 0;
      ::setsockopt(held_, SOL_SOCKET, SO_REUSEADDR, &no, sizeof no);
      return true;
    }
    const int failure = errno;
    if (failure == EADDRNOTAVAIL) {
      // The IPv6 loopback is switched off: no one can listen there.
      ::close(held_);
      held_ = -1;
      return true;
    }
    if (port == 0 && failure == EADDRINUSE) continue;
    error = bindFailure("[::1]", port_, failure) +
            " (a browser given `localhost` would reach it instead of this program)";
    close();
    return false;
  }
  error = "no port is free on both 127.0.0.1 and [::1]";
  return false;
}

int LoopbackPort::takeListener() {
  const int fd = listener_;
  listener_ = -1;
  return fd;
}

void LoopbackPort::close() {
  if (listener_ >= 0) ::close(listener_);
  if (held_ >= 0) ::close(held_);
  listener_ = held_ = -1;
}
