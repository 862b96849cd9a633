#pragma once

#include <functional>
#include <memory>

#include "records/YQVersionModel.h"
#include "service/YQBaseApi.h"

// Asks the service for the latest version of the application in the store.
class YQVersionApi : public YQBaseApi {
 public:
  // `done` gets the version after a 200 with a dictionary, else nothing. Sent without a token.
  void getLatestVersion(std::function<void(std::shared_ptr<YQVersionModel>)> done);
};
