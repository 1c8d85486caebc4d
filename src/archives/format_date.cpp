/*
 * Overwrites the caller's text in place, two digits at a time, with one position carried through
 * the groups; the text's length stays as it was.
 */
#include "archives/format_date.h"

#include <cstddef>

#include "platform/calendar.h"

namespace blurby {

namespace {

char Digit(int value) { return static_cast<char>('0' + value % 10); }

void PutGroup(std::string& text, std::size_t& at, int value) {
  if (value < 0) value = -value;
  text[at++] = Digit(value / 10);
  text[at++] = Digit(value);
}

}  // namespace

void FormatDate(int month, int day, int year, std::string& text) {
  if (text.size() < 8) return;
  char separator = text[2];
  if (month == 0) {
    platform::CalendarDate today = platform::Today();
    month = today.month;
    day = today.day;
    year = today.year;
  } else if (year < 80) {
    // 5 becomes 2005; below, 100 becomes 2000, and larger years pass unchanged.
    year += 2000;
  } else if (year <= 100) {
    year += 1900;
  }
  std::size_t at = 0;
  PutGroup(text, at, month);
  text[at++] = separator;
  PutGroup(text, at, day);
  text[at++] = separator;
  // Six characters are written by now: for 1995, ten-character text takes 19 here, eight-character
  // text only the 95 below.
  if (text.size() - at >= 4) PutGroup(text, at, year / 100);
  PutGroup(text, at, year % 100);
}

}  // namespace blurby
