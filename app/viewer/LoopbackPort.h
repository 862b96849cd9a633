#pragma once

#include <string>

// The viewer's port on both loopback addresses: it listens on 127.0.0.1 and holds the same port
// on [::1] (bound, not listening), so that no other program can answer a `localhost` address a
// browser tries on [::1] first. A browser that tries [::1] is refused there and goes on to
// 127.0.0.1. Where the machine has no IPv6 loopback, no one can listen there either.
class LoopbackPort {
 public:
  LoopbackPort() = default;
  ~LoopbackPort();
  LoopbackPort(const LoopbackPort&) = delete;
  LoopbackPort& operator=(const LoopbackPort&) = delete;

  // Takes `port` on both addresses (0: one free on both). False, with the reason in `error`
  // (the address, and whether it is in use or not allowed), when either cannot be had: a live
  // socket of another program stands in the way; connections a server closed there, lingering
  // in TIME_WAIT, do not (where that server let its address be reused, as web servers do).
  bool open(int port, std::string& error);
  // The listening socket on 127.0.0.1; the caller owns it from now on (its server closes it).
  int takeListener();
  int port() const { return port_; }

 private:
  void close();

  int listener_ = -1;
  int held_ = -1;  // [::1]
  int port_ = 0;
};
