#pragma once

#include <string>

namespace httplib {
struct Response;
}

namespace sywservice {

// Answers with `body`'s whole length announced, sends its first half and closes the connection:
// the call has acted, and its answer is lost on the way (as a dropped mobile connection loses
// it).
void cutAnswerMidBody(httplib::Response& response, int status, std::string body,
                      const std::string& contentType);

}  // namespace sywservice
