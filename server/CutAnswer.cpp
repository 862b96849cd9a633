/*
 * Fakes an answer lost on the way, with a content provider that gives up halfway through the
 * length it announced.
 */
#include "server/CutAnswer.h"

#include <httplib.h>

#include <memory>

namespace sywservice {

void cutAnswerMidBody(httplib::Response& response, int status, std::string body,
                      const std::string& contentType) {
  response.status = status;
  // The server asks the provider for bytes after this function has returned, so the lambda shares
  // ownership of the body.
  auto whole = std::make_shared<const std::string>(std::move(body));
  response.set_content_provider(whole->size(), contentType,
                                [whole](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                  // Of 11 bytes, half is 5: 5 are sent and 6 stay missing.
                                  const std::size_t half = whole->size() / 2;
                                  if (offset < half)
                                    sink.write(whole->data() + offset, half - offset);
                                  // Refusing to go on makes the server close the connection short
                                  // of the length.
                                  return false;
                                });
}

}  // namespace sywservice
