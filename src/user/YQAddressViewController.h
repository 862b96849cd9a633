#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "records/YQCityModel.h"
#include "records/YQProvinceModel.h"

class YQAddressApi;

// Picks a province (level 0) and then one of its cities (level 1, pushed by level 0). The list
// last shown on each level is kept in the settings and shown until the reply replaces it. A
// chosen city is announced with its province, and both levels go back to the opener at once.
class YQAddressViewController : public platform::ViewController,
                                public platform::TableViewDataSource,
                                public platform::TableViewDelegate {
 public:
  static constexpr const char* kProvincesKey = "com.syw.province";
  static constexpr const char* kCitiesKey = "com.syw.city";
  static constexpr const char* kAddressSelectedNotification =
      "com.syw.YQAddressSelectedNotification";
  static constexpr const char* kCellIdentifier = "YQAddressCell";

  explicit YQAddressViewController(int progress = 0);
  ~YQAddressViewController() override;

  int progress() const { return progress_; }
  const std::shared_ptr<YQProvinceModel>& province() const { return province_; }
  void setProvince(std::shared_ptr<YQProvinceModel> province) { province_ = std::move(province); }
  std::shared_ptr<platform::ViewController> popViewController() const {
    return popViewController_.lock();
  }
  void setPopViewController(const std::shared_ptr<platform::ViewController>& screen) {
    popViewController_ = screen;
  }
  // The shown rows: provinces on level 0, cities on level 1.
  const std::vector<std::shared_ptr<YQProvinceModel>>& provinces() const { return provinces_; }
  const std::vector<std::shared_ptr<YQCityModel>>& cities() const { return cities_; }
  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }

  void viewDidLoad() override;
  void loadAddress();

  // Reads the records of a notification's user info back.
  static std::shared_ptr<YQProvinceModel> provinceOf(const nlohmann::json& userInfo);
  static std::shared_ptr<YQCityModel> cityOf(const nlohmann::json& userInfo);

  int numberOfRowsInSection(platform::TableView&, int) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView& table,
                                                   const platform::IndexPath& path) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override;
  void didSelectRowAtIndexPath(platform::TableView& table,
                               const platform::IndexPath& path) override;

 private:
  std::shared_ptr<YQAddressViewController> self();
  void showStoredList();
  void chooseCity(const std::shared_ptr<YQCityModel>& city);

  int progress_;
  std::shared_ptr<YQProvinceModel> province_;
  std::weak_ptr<platform::ViewController> popViewController_;
  std::vector<std::shared_ptr<YQProvinceModel>> provinces_;
  std::vector<std::shared_ptr<YQCityModel>> cities_;
  std::shared_ptr<YQAddressApi> addressApi_;
  std::shared_ptr<platform::TableView> tableView_;
};
