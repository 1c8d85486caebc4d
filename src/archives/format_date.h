#pragma once
// Writes a date as two-digit month, day and year over a template such as
// "xx/xx/xx", keeping the template's third character as the separator.
#include <string>

namespace blurby {

inline constexpr const char* kDateTemplate = "xx/xx/xx";

// Month 0 stands for "no date": today's date is written instead. Years below
// 80 are taken as 20xx, 80 to 100 as 19xx. With four characters left for the
// year it is written in full, otherwise its last two digits. A text shorter
// than 8 characters is left alone.
void FormatDate(int month, int day, int year, std::string& text);

}  // namespace blurby
