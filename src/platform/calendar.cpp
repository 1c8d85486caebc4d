/*
 * Converts Unix seconds to local dates; a failed conversion gives the default date, 1 January
 * 1970.
 */
#include "platform/calendar.h"

#include <stdlib.h>

#include <cstdlib>

#include <ctime>

namespace blurby::platform {

CalendarDate LocalDateOf(std::int64_t unixSeconds) {
  std::time_t moment = static_cast<std::time_t>(unixSeconds);
  std::tm parts{};
  if (localtime_r(&moment, &parts) == nullptr) return CalendarDate{};
  // tm_year counts from 1900 and tm_mon from 0, so 100 and 1 become February 2000.
  return CalendarDate{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

CalendarDate Today() { return LocalDateOf(static_cast<std::int64_t>(std::time(nullptr))); }

void NameLocalTimeZone() {
  if (std::getenv("TZ") == nullptr) setenv("TZ", ":/etc/localtime", 0);
}

}  // namespace blurby::platform
