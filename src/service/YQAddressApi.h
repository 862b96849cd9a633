#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/YQCityModel.h"
#include "records/YQProvinceModel.h"
#include "service/YQBaseApi.h"

// The provinces and the cities of a province, for the profile's place pickers. Sent without
// the token. A list comes only from a 200 answer that is a JSON array whose every element
// maps; anything else gives nothing. The callback comes on the main queue.
class YQAddressApi : public YQBaseApi {
 public:
  using Provinces = std::vector<std::shared_ptr<YQProvinceModel>>;
  using Cities = std::vector<std::shared_ptr<YQCityModel>>;

  void getProvincesWithDoneHandler(std::function<void(std::optional<Provinces>)> doneHandler);
  void getCitiesWithProvinceId(const std::optional<std::string>& provinceId,
                               std::function<void(std::optional<Cities>)> doneHandler);
};
