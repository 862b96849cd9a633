/*
 * Runs one step of a two-level choice, with progress_ deciding which vector the table methods
 * read. On loading, the stored list fills that vector first, then the request's reply replaces it,
 * reloads the table and is written back to the settings. Tapping a province pushes a second
 * instance of this class that carries the province and the opener; tapping a city there posts both
 * records and returns to the opener. The province must be set before the city level loads its
 * view, since without one nothing is requested.
 */
#include "user/YQAddressViewController.h"

#include <algorithm>

#include "foundation/YQTheme.h"
#include "platform/base/Archiver.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "service/YQAddressApi.h"

namespace {
// The province whose cities the stored city list holds.
constexpr const char* kCitiesProvinceKey = "com.syw.city.province_id";
constexpr double kRowHeight = 44;

platform::UserDefaults& userDefaults() { return platform::UserDefaults::standard(); }
}  // namespace

YQAddressViewController::YQAddressViewController(int progress) : progress_(progress) {}
YQAddressViewController::~YQAddressViewController() = default;

// shared_from_this needs a shared_ptr owner, so the screen must be created through make_shared and
// this must not be called from the constructor.
std::shared_ptr<YQAddressViewController> YQAddressViewController::self() {
  return std::static_pointer_cast<YQAddressViewController>(shared_from_this());
}

void YQAddressViewController::viewDidLoad() {
  setTitle("地区");
  tableView_ =
      std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Plain);
  tableView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                  platform::AutoresizingFlexibleHeight);
  tableView_->setBackgroundColor(yq_backgroundColor());
  tableView_->setTableFooterView(std::make_shared<platform::View>());
  tableView_->registerCellClass<platform::TableViewCell>(kCellIdentifier);
  tableView_->setDataSource(self());
  tableView_->setDelegate(self());
  view()->addSubview(tableView_);
  // Comes last because the reply handlers reload tableView_ without a null check, so the table has
  // to exist before a request starts.
  loadAddress();
}

void YQAddressViewController::showStoredList() {
  if (progress_ == 0) {
    if (auto stored = userDefaults().dataForKey(kProvincesKey)) {
      provinces_ = YQProvinceModel::listFromArchive(*stored);
    }
  } else if (progress_ == 1 && province_) {
    // Another province's cities would be announced with this province: only its own show.
    const auto storedFor = userDefaults().stringForKey(kCitiesProvinceKey);
    auto stored = userDefaults().dataForKey(kCitiesKey);
    // The id stored beside the cities must equal this province's id. With cities stored for "11"
    // and a screen opened for "12", cities_ stays empty until the reply comes.
    if (stored && storedFor && storedFor == province_->province_id) {
      cities_ = YQCityModel::listFromArchive(*stored);
    }
  }
}

void YQAddressViewController::loadAddress() {
  if (!addressApi_) addressApi_ = std::make_shared<YQAddressApi>();
  // A level other than 0 or 1 has no list, so it neither reads the settings nor asks the service.
  if (progress_ != 0 && progress_ != 1) return;
  showStoredList();
  // The handlers hold the screen weakly: a reply that comes after it is gone changes neither the
  // list nor the settings.
  std::weak_ptr<YQAddressViewController> weak = self();
  if (progress_ == 0) {
    addressApi_->getProvincesWithDoneHandler([weak](std::optional<YQAddressApi::Provinces> list) {
      auto screen = weak.lock();
      if (!screen) return;
      screen->provinces_ = list.value_or(YQAddressApi::Provinces{});
      // Reload right after the vector changes, so that the table's row count and the rows read
      // with at() belong to the same list.
      screen->tableView_->reloadData();
      userDefaults().setData(kProvincesKey, YQProvinceModel::archivedData(screen->provinces_));
      userDefaults().synchronize();
    });
  } else if (province_) {
    // The id is copied into the handler, so the cities are stored under the province they were
    // requested for even if setProvince is called meanwhile.
    const auto provinceId = province_->province_id;
    addressApi_->getCitiesWithProvinceId(
        provinceId, [weak, provinceId](std::optional<YQAddressApi::Cities> list) {
          auto screen = weak.lock();
          if (!screen) return;
          screen->cities_ = list.value_or(YQAddressApi::Cities{});
          screen->tableView_->reloadData();
          userDefaults().setData(kCitiesKey, YQCityModel::archivedData(screen->cities_));
          // The cities and their province id must be written together: showStoredList relies on
          // the pair to tell whose cities these are.
          userDefaults().setString(kCitiesProvinceKey, provinceId.value_or(""));
          userDefaults().synchronize();
        });
  }
}

// ---- Choosing

void YQAddressViewController::chooseCity(const std::shared_ptr<YQCityModel>& city) {
  auto province = province_ ? province_ : std::make_shared<YQProvinceModel>();
  // The records travel as encoded copies, which receivers turn back into records with provinceOf
  // and cityOf. With no province set, a new empty record is sent, so both keys are present.
  platform::NotificationCenter::defaultCenter().post(
      kAddressSelectedNotification,
      {{"province", platform::Archiver::encode(province->copyRecord())},
       {"city", platform::Archiver::encode(city->copyRecord())}});
  auto nav = navigationController();
  auto opener = popViewController();
  if (!nav || !opener) return;
  const auto& stack = nav->viewControllers();
  // The opener is held weakly and may have left the stack, so it is looked up before going back to
  // it. From opener, provinces, cities, one call removes the last two screens.
  if (std::find(stack.begin(), stack.end(), opener) != stack.end()) {
    nav->popToViewController(opener, true);
  }
}

std::shared_ptr<YQProvinceModel> YQAddressViewController::provinceOf(
    const nlohmann::json& userInfo) {
  if (!userInfo.is_object() || !userInfo.contains("province")) return nullptr;
  YQProvinceModel::declaration();
  // The dynamic cast gives null when the value decodes to another kind of record, so callers must
  // check the result.
  return std::dynamic_pointer_cast<YQProvinceModel>(
      platform::Archiver::decodeRecord(userInfo["province"]));
}

std::shared_ptr<YQCityModel> YQAddressViewController::cityOf(const nlohmann::json& userInfo) {
  if (!userInfo.is_object() || !userInfo.contains("city")) return nullptr;
  YQCityModel::declaration();
  return std::dynamic_pointer_cast<YQCityModel>(platform::Archiver::decodeRecord(userInfo["city"]));
}

// ---- Table

int YQAddressViewController::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(progress_ == 0 ? provinces_.size() : cities_.size());
}

platform::TableViewCellPtr YQAddressViewController::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& path) {
  auto cell = table.dequeueReusableCell(kCellIdentifier, path);
  const auto row = static_cast<std::size_t>(path.row());
  const auto name = progress_ == 0 ? provinces_.at(row)->province_name : cities_.at(row)->city_name;
  cell->textLabel()->setText(name.value_or(""));
  cell->textLabel()->setFont(platform::Font::system(17));
  cell->setAccessoryType(platform::TableViewCellAccessoryType::DisclosureIndicator);
  return cell;
}

std::optional<double> YQAddressViewController::heightForRowAtIndexPath(platform::TableView&,
                                                                       const platform::IndexPath&) {
  return kRowHeight;
}

void YQAddressViewController::didSelectRowAtIndexPath(platform::TableView& table,
                                                      const platform::IndexPath& path) {
  table.deselectRowAtIndexPath(path, true);
  const auto row = static_cast<std::size_t>(path.row());
  if (progress_ == 0 && row < provinces_.size()) {
    auto cities = std::make_shared<YQAddressViewController>(1);
    // Set before the push, because the new screen's viewDidLoad requests the cities of province_.
    cities->setProvince(provinces_[row]);
    cities->setPopViewController(popViewController());
    if (auto nav = navigationController()) nav->pushViewController(cities, true);
  } else if (progress_ == 1 && row < cities_.size()) {
    chooseCity(cities_[row]);
  }
}
