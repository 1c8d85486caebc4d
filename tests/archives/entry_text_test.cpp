// How a member's date and list line are written.
#include <gtest/gtest.h>

#include <string>

#include "archives/entry_format.h"
#include "archives/format_date.h"
#include "platform/calendar.h"

namespace blurby {
namespace {

// FormatDate writes into the text it is given, whose characters also choose the layout, so the
// template is taken by value and returned filled in.
std::string Formatted(int month, int day, int year, std::string text = kDateTemplate) {
  FormatDate(month, day, year, text);
  return text;
}

// Gives the last two digits only; a century is passed in as year / 100.
std::string TwoDigits(int value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
         static_cast<char>('0' + value % 10);
}

TEST(FormatDate, MonthDayAndTwoDigitYear) {
  // The month is not checked against 12: 15 passes through, as a DOS date word can hold it. Years
  // keep two digits, so 2107 becomes 07 and 100 becomes 00.
  struct Case {
    int month, day, year;
    const char* text;
  } cases[] = {
      {7, 4, 1993, "07/04/93"},  {12, 31, 1999, "12/31/99"}, {1, 1, 2000, "01/01/00"},
      {2, 29, 2024, "02/29/24"}, {12, 31, 2107, "12/31/07"}, {15, 31, 1980, "15/31/80"},
      {6, 1, 79, "06/01/79"},    {6, 1, 80, "06/01/80"},     {6, 1, 100, "06/01/00"},
  };
  for (const Case& c : cases) EXPECT_EQ(Formatted(c.month, c.day, c.year), c.text) << c.text;
}

TEST(FormatDate, TemplateDecidesSeparatorAndYearWidth) {
  // The places left for the year decide: four take the full year, two or three take two digits,
  // and a single one leaves the whole text as it was, month and day included.
  EXPECT_EQ(Formatted(7, 4, 1993, "xx-xx-xx"), "07-04-93");
  EXPECT_EQ(Formatted(7, 4, 1993, "xx/xx/xxxx"), "07/04/1993");
  EXPECT_EQ(Formatted(7, 4, 79, "xx/xx/xxxx"), "07/04/2079") << "below 80 is this century";
  EXPECT_EQ(Formatted(7, 4, 99, "xx/xx/xxxx"), "07/04/1999");
  EXPECT_EQ(Formatted(7, 4, 1993, "xx/xx/xxx"), "07/04/93x") << "three left: two digits";
  EXPECT_EQ(Formatted(7, 4, 1993, "xx/xx/x"), "xx/xx/x") << "too short: untouched";
}

TEST(FormatDate, MonthZeroTakesTodaysDate) {
  platform::CalendarDate today = platform::Today();
  std::string expected = TwoDigits(today.month) + "/" + TwoDigits(today.day) + "/" +
                         TwoDigits(today.year % 100);
  // Month 0 overrides the day and year passed with it; 17 and 1985 are ignored.
  EXPECT_EQ(Formatted(0, 17, 1985), expected);
  EXPECT_EQ(Formatted(0, 0, 0, "xx/xx/xxxx"),
            TwoDigits(today.month) + "/" + TwoDigits(today.day) + "/" +
                TwoDigits(today.year / 100) + TwoDigits(today.year % 100));
}

TEST(FormatEntryLine, ThirtyTwoCharactersWithTheSizeRules) {
  // Seven columns hold sizes up to 9999999. From 10000000 on, a percent sign replaces the leading
  // digits and the last six remain: 12345678 gives %345678.
  struct Case {
    std::uint64_t size;
    const char* field;
  } cases[] = {
      {0, "      0"},          {123, "    123"},         {9999999, "9999999"},
      {10000000, "%000000"},   {12345678, "%345678"},     {2147483647, "%483647"},
      {2147483648u, "%483648"},       // past the signed 32-bit range
      {3221225472u, "%225472"},       // 3 GiB
      {4294967295u, "%967295"},       // the largest 32-bit size
      {5368709120u, "%709120"},       // 5 GiB, from a Zip64 field
      {18446744073709551615u, "%551615"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatEntrySize(c.size), c.field) << c.size;
    ArchiveEntry entry{"README.TXT  ", c.size, "07/04/93  ", "README.TXT"};
    std::string line = FormatEntryLine(entry);
    EXPECT_EQ(line.size(), 32u);
    // Name 12, two spaces, size 7, one space and date 10 make 32.
    EXPECT_EQ(line, std::string("README.TXT    ") + c.field + " 07/04/93  ") << c.size;
  }
}

TEST(FormatEntryLine, FieldsAreFittedToTheirWidths) {
  ArchiveEntry shortFields{"A", 5, "01/02/03", "A"};
  EXPECT_EQ(FormatEntryLine(shortFields), "A                   5 01/02/03  ");
  // Longer fields are cut, the name to 12 and the date to 10. The name shown is FileName; the
  // empty StoredName has no effect.
  ArchiveEntry longFields{"OLD_FILE_ID.DIZ", 5, "01/02/03  xx", ""};
  EXPECT_EQ(FormatEntryLine(longFields), "OLD_FILE_ID.        5 01/02/03  ");
}

}  // namespace
}  // namespace blurby
