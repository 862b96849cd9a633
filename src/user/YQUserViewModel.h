#pragma once

#include <functional>
#include <memory>

class YQUserApi;
class YQUserModel;

// Loads the signed-in user's profile and keeps it in the settings.
class YQUserViewModel {
 public:
  YQUserViewModel();
  ~YQUserViewModel();
  // Stores the profile the service gives (nothing stored without one) and hands it, or none,
  // to `done` when given.
  void getUserInfo(std::function<void(std::shared_ptr<YQUserModel>)> done);

 private:
  std::unique_ptr<YQUserApi> api_;
};
