/*
 * Runs province and city lookups from a table: each row pairs a call with the request it must
 * send, a good answer and a refused one, and what the handler must report for them. The handlers
 * built here flatten a decoded list to one field per record, so a row can state its result as
 * plain JSON. A second table holds calls that lack a required argument and must send nothing.
 */
#include <gtest/gtest.h>

#include "ApiTables.h"
#include "service/YQAddressApi.h"

namespace yq_address_api_test {

using apitables::fieldsOf;
using apitables::Report;
using nlohmann::json;
using platform::testing::FakeAnswer;
using Row = apitables::Row<YQAddressApi>;
using ApiCall = std::function<void(YQAddressApi&, apitables::Report)>;

namespace {

using YQAddressApiTest = apitables::ApiTableTest;

// The handler keeps its own copy of the report, so it may run after the row's call has returned.
// An absent list and an empty one stay apart: the rows expect null for the first and [] for the
// second.
auto provincesDone(const Report& report) {
  return [report](std::optional<YQAddressApi::Provinces> provinces) {
    report(fieldsOf(provinces, &YQProvinceModel::province_name));
  };
}
// Cities are reported by id, which shows the conversion: 3301 arrives as a number and is expected
// back as "3301".
auto citiesDone(const Report& report) {
  return [report](std::optional<YQAddressApi::Cities> cities) {
    report(fieldsOf(cities, &YQCityModel::city_id));
  };
}

// One id is a number and the other a string, and both must map. The same list is also served with
// a 404, where the status alone has to make the result null.
const json kProvinces = json::array({json{{"province_id", 11}, {"province_name", "北京"}},
                                     json{{"province_id", "33"}, {"province_name", "浙江"}}});
const json kCities = json::array({json{{"city_id", 3301}, {"city_name", "杭州"}},
                                  json{{"city_id", "3302"}, {"city_name", "宁波"}}});
const json kNotFound = {{"code", "NotFound"}, {"message", "没有"}};

}  // namespace

TEST_F(YQAddressApiTest, EveryOperationSendsItsRowAndDecodesItsAnswers) {
  // One element that does not map fails the whole list: a province_name of 5 yields null, not a
  // list holding only 北京. In the last row the slashes of "33/../1" are sent as %2F, so the id
  // stays one path segment and cannot lead to another address.
  const std::vector<Row> rows = {
      {"getProvincesWithDoneHandler",
       [](YQAddressApi& api, Report r) { api.getProvincesWithDoneHandler(provincesDone(r)); },
       "GET", "/account/v1/provinces", false, nullptr, FakeAnswer::json(kProvinces),
       json::array({"北京", "浙江"}), FakeAnswer::json(kProvinces, 404), nullptr, nullptr},
      {"getProvincesWithDoneHandler answered with an object",
       [](YQAddressApi& api, Report r) { api.getProvincesWithDoneHandler(provincesDone(r)); },
       "GET", "/account/v1/provinces", false, nullptr, FakeAnswer::json({{"items", kProvinces}}),
       nullptr, FakeAnswer::json(kNotFound, 404), nullptr, nullptr},
      {"getProvincesWithDoneHandler whose second province does not map",
       [](YQAddressApi& api, Report r) { api.getProvincesWithDoneHandler(provincesDone(r)); },
       "GET", "/account/v1/provinces", false, nullptr,
       FakeAnswer::json(
           json::array({kProvinces[0], json{{"province_id", 2}, {"province_name", 5}}})),
       nullptr, FakeAnswer::json(kNotFound, 404), nullptr, nullptr},
      {"getProvincesWithDoneHandler answered with an empty list",
       [](YQAddressApi& api, Report r) { api.getProvincesWithDoneHandler(provincesDone(r)); },
       "GET", "/account/v1/provinces", false, nullptr, FakeAnswer::json(json::array()),
       json::array(), FakeAnswer::json(kNotFound, 404), nullptr, nullptr},
      {"getCitiesWithProvinceId",
       [](YQAddressApi& api, Report r) { api.getCitiesWithProvinceId("33", citiesDone(r)); }, "GET",
       "/account/v1/provinces/33/cities", false, nullptr, FakeAnswer::json(kCities),
       json::array({"3301", "3302"}), FakeAnswer::json(kCities, 400), nullptr, nullptr},
      {"getCitiesWithProvinceId with an id that is no path segment",
       [](YQAddressApi& api, Report r) { api.getCitiesWithProvinceId("33/../1", citiesDone(r)); },
       "GET", "/account/v1/provinces/33%2F..%2F1/cities", false, nullptr,
       FakeAnswer::json({{"city_id", 1}}), nullptr, FakeAnswer::json(kNotFound, 404), nullptr,
       nullptr},
  };
  runTable(rows);
}

TEST_F(YQAddressApiTest, AMissingRequiredArgumentSendsNothing) {
  using Call = std::pair<std::string, std::function<void(YQAddressApi&, Report)>>;
  const std::vector<Call> calls = {
      {"getProvincesWithDoneHandler: no handler",
       [](YQAddressApi& api, Report) { api.getProvincesWithDoneHandler(nullptr); }},
      {"getCitiesWithProvinceId: no id",
       [](YQAddressApi& api, Report r) {
         api.getCitiesWithProvinceId(std::nullopt, citiesDone(r));
       }},
      {"getCitiesWithProvinceId: no handler",
       [](YQAddressApi& api, Report) { api.getCitiesWithProvinceId("33", nullptr); }},
  };
  // A complete call, the same one the first table expects to be sent, to set beside the incomplete
  // ones.
  const ApiCall sentinel = [](YQAddressApi& api, Report r) {
    api.getProvincesWithDoneHandler(provincesDone(r));
  };
  expectNothingSent(calls, sentinel);
}

}  // namespace yq_address_api_test
