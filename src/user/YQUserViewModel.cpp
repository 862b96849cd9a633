/*
 * Passes a profile request to the service and saves the reply before handing it on.
 */
#include "user/YQUserViewModel.h"

#include "foundation/YQGlobalConfig.h"
#include "records/YQUserModel.h"
#include "service/YQUserApi.h"

YQUserViewModel::YQUserViewModel() : api_(std::make_unique<YQUserApi>()) {}

// Defined here because the unique_ptr needs the complete YQUserApi to delete it.
YQUserViewModel::~YQUserViewModel() = default;

void YQUserViewModel::getUserInfo(std::function<void(std::shared_ptr<YQUserModel>)> done) {
  api_->getUserProfile([done = std::move(done)](std::shared_ptr<YQUserModel> user) {
    YQGlobalConfig::saveUser(user);
    if (done) done(user);
  });
}
