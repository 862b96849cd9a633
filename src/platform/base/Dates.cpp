/*
 * Converts between seconds since 1970 and calendar text, and does year and month arithmetic, by
 * handing the work to ICU. Formatters and calendars are built afresh for each call in the zone
 * held in gZone, so a changed zone takes effect at the next call. One mutex guards the overridden
 * time and the zone; the two helpers that depend on the zone take no lock and count on their
 * caller holding it. ICU counts in milliseconds, hence the factor of 1000 on the way in and out.
 */
#include "platform/base/Dates.h"

#include <unicode/calendar.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <chrono>
#include <memory>
#include <mutex>

namespace platform {

namespace {
std::mutex gDatesMutex;
std::optional<double> gNow;
std::string gZone;

// An ID that ICU does not know gives its unknown zone, which behaves as GMT, not a null pointer.
std::unique_ptr<icu::TimeZone> zone() {
  if (gZone.empty()) return std::unique_ptr<icu::TimeZone>(icu::TimeZone::detectHostTimeZone());
  return std::unique_ptr<icu::TimeZone>(
      icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(gZone)));
}

std::unique_ptr<icu::SimpleDateFormat> formatter(const std::string& pattern) {
  UErrorCode status = U_ZERO_ERROR;
  // The POSIX locale keeps digits and month names the same whatever the device's language.
  auto f = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern),
                                                   icu::Locale("en_US_POSIX"), status);
  if (U_FAILURE(status)) return nullptr;
  f->adoptTimeZone(zone().release());
  // Strict, so that parsing "2023-02-30" fails instead of rolling over into March.
  f->setLenient(false);
  return f;
}
}  // namespace

double Dates::now() {
  {
    std::lock_guard lock(gDatesMutex);
    if (gNow) return *gNow;
  }
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

void Dates::setNow(std::optional<double> secondsSince1970) {
  std::lock_guard lock(gDatesMutex);
  gNow = secondsSince1970;
}

void Dates::setTimeZone(const std::string& zoneId) {
  std::lock_guard lock(gDatesMutex);
  gZone = zoneId;
}

std::string Dates::format(double secondsSince1970, const std::string& pattern) {
  std::lock_guard lock(gDatesMutex);
  auto f = formatter(pattern);
  if (!f) return "";
  icu::UnicodeString out;
  f->format(secondsSince1970 * 1000.0, out);
  std::string text;
  out.toUTF8String(text);
  return text;
}

std::optional<double> Dates::parse(const std::string& text, const std::string& pattern) {
  std::lock_guard lock(gDatesMutex);
  auto f = formatter(pattern);
  if (!f) return std::nullopt;
  icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
  icu::ParsePosition position(0);
  UDate date = f->parse(input, position);
  // The whole text must match: "2024-01-05x" under "yyyy-MM-dd" stops at index 10 of 11 and is
  // refused.
  if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
  return date / 1000.0;
}

bool Dates::isToday(double secondsSince1970) {
  // now() and format() each take the mutex in turn, so this must not hold it.
  return format(secondsSince1970, "yyyy-MM-dd") == format(now(), "yyyy-MM-dd");
}

double Dates::addingYears(double secondsSince1970, int years) {
  std::lock_guard lock(gDatesMutex);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(zone().release(), status));
  if (U_FAILURE(status)) return secondsSince1970;
  calendar->setTime(secondsSince1970 * 1000.0, status);
  // A day the target year lacks is pulled back: 29 February 2024 plus one year is 28 February
  // 2025. ICU calls do nothing once status holds a failure, so one check at the end covers all
  // three.
  calendar->add(UCAL_YEAR, years, status);
  UDate result = calendar->getTime(status);
  return U_FAILURE(status) ? secondsSince1970 : result / 1000.0;
}

int Dates::wholeMonthsBetween(double from, double to) {
  std::lock_guard lock(gDatesMutex);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(zone().release(), status));
  if (U_FAILURE(status)) return 0;
  calendar->setTime(from * 1000.0, status);
  // Counts only completed months: from 15 January to 14 March is 1, to 15 March at the same time
  // of day is 2.
  int32_t months = calendar->fieldDifference(to * 1000.0, UCAL_MONTH, status);
  return U_FAILURE(status) ? 0 : months;
}

}  // namespace platform
