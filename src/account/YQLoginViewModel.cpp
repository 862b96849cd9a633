#include "account/YQLoginViewModel.h"

#include "foundation/YQTool.h"
#include "service/YQUserApi.h"

using nlohmann::json;

YQLoginViewModel::YQLoginViewModel() : api_(std::make_unique<YQUserApi>()) {}

YQLoginViewModel::~YQLoginViewModel() = default;

void YQLoginViewModel::loginWithUserName(const Text& userName, const Text& password,
                                         std::function<void(json)> done) {
  if (YQTool::isEmptyString(userName)) {
    YQTool::showMessage("用户名不能为空");
    if (done) done(nullptr);
    return;
  }
  if (YQTool::isEmptyString(password)) {
    YQTool::showMessage("密码不能为空");
    if (done) done(nullptr);
    return;
  }
  api_->loginWithAccount(userName, password, [done = std::move(done)](json reply) {
    if (done) done(std::move(reply));
  });
}

void YQLoginViewModel::validMobileSource(const Text& mobile, std::function<void(bool)> done) {
  if (!done) return;
  api_->validMobileSource(mobile, [done = std::move(done)](const json& reply) {
    const bool isSns = reply.is_object() && reply.contains("is_sns") &&
                       reply.at("is_sns").is_number_integer() &&
                       reply.at("is_sns").get<long long>() == 1;
    done(isSns);
  });
}
