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

// When TZ is unset, sets it to the system's zone file (":/etc/localtime"),
// which the C library reads then anyway: the local time stays the same, but
// with TZ unset the library looks at that file again (a stat under a lock
// every thread shares) for every time it converts with mktime, as libarchive
// does for each ZIP member. A run over thousands of archives on many threads
// then spends most of its time there.
void NameLocalTimeZone();

}  // namespace blurby::platform
