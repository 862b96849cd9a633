#pragma once

#include <functional>
#include <string>

#include "server/Answer.h"

namespace sywservice {

class Call;

// One operation of the service as one row: the verb, the path with its prefix and version
// (":name" segments take a value), whether the token is required, and the handler.
struct Route {
  enum class Token {
    None,      // no user is read
    Optional,  // the user is read when a valid token is sent
    Required,  // a missing or wrong token is refused with 401 "InvalidToken"
  };

  std::string verb;
  std::string path;
  Token token;
  std::function<Answer(Call&)> handler;
};

}  // namespace sywservice
