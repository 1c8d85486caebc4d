#pragma once
// Calendar dates from the system clock and from Unix timestamps, in local time.
#include <cstdint>

namespace blurby::platform {

struct CalendarDate {
  int year = 1970;  // four digits
  int month = 1;    // 1-12
  int day = 1;      // 1-31
};

// Today's local date.
CalendarDate Today();
// The local date of a moment given as seconds since 1 January 1970 UTC.
CalendarDate LocalDateOf(std::int64_t unixSeconds);

}  // namespace blurby::platform
