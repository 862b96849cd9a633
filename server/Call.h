#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace sywservice {

class ServiceStore;
class MediaFolder;
class PatchOffer;

// One call to a route, as its handler sees it: the values of the path's named segments, the
// query, the JSON body, the signed-in user (empty when none), and the service's state. The
// readers throw ServiceError::badInput naming the field when a value is missing or of the
// wrong type.
class Call {
 public:
  struct Context {
    ServiceStore& store;
    MediaFolder& media;
    std::string smsSalt;
    // Delivers an SMS code (mobile number, purpose, code): the service prints it.
    std::function<void(const std::string&, const std::string&, const std::string&)> sendText;
    // The patch script on offer, if any.
    const PatchOffer* patch = nullptr;
    // The service's own address as the client reaches it.
    std::string address;
  };

  Call(Context context, std::map<std::string, std::string> pathValues,
       std::multimap<std::string, std::string> query, const std::string& body, std::string userId,
       std::map<std::string, std::string> parts = {});

  ServiceStore& store() { return context_.store; }
  MediaFolder& media() { return context_.media; }
  const std::string& smsSalt() const { return context_.smsSalt; }
  const PatchOffer* patch() const { return context_.patch; }
  const std::string& address() const { return context_.address; }
  void sendText(const std::string& mobile, const std::string& purpose, const std::string& code) {
    if (context_.sendText) context_.sendText(mobile, purpose, code);
  }
  // The signed-in user: empty when the route takes no token and none valid was sent.
  const std::string& userId() const { return userId_; }

  // A named segment of the path ("baby_id" of "/babies/:baby_id").
  const std::string& path(const std::string& name) const;
  std::optional<std::string> query(const std::string& name) const;
  // A paging cursor of the query: a whole number from 0, "0" when absent.
  long long cursor(const std::string& name, long long absent = 0) const;

  const nlohmann::json& body() const { return body_; }
  bool has(const std::string& field) const;
  // A text field (a JSON string).
  std::string text(const std::string& field) const;
  std::optional<std::string> optionalText(const std::string& field) const;
  long long whole(const std::string& field) const;
  const nlohmann::json& list(const std::string& field) const;

  // The parts of a multipart form by name (uploaded files).
  const std::map<std::string, std::string>& parts() const { return parts_; }

 private:
  Context context_;
  std::map<std::string, std::string> pathValues_;
  std::multimap<std::string, std::string> query_;
  nlohmann::json body_;
  std::string userId_;
  std::map<std::string, std::string> parts_;
};

}  // namespace sywservice
