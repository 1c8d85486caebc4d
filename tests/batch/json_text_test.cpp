// The JSON Lines strings: valid UTF-8 and escaped whatever the bytes.
#include "batch/json_text.h"

#include <gtest/gtest.h>

namespace blurby {
namespace {

TEST(JsonText, StringsAreEscapedAndValidUtf8) {
  // The expected side is the whole JSON string, quotes included. Each byte that cannot be decoded
  // gives a replacement character of its own, so the two bytes C0 80 give two.
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "\"plain\""},
      {"say \"hi\" \\ there", "\"say \\\"hi\\\" \\\\ there\""},
      {"a\nb\r\tc", "\"a\\nb\\r\\tc\""},
      {"\x1b[2J\x7f", "\"\\u001b[2J\\u007f\""},
      {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
      {"caf\xE9", "\"caf\xEF\xBF\xBD\""},          // not UTF-8: the replacement character
      {"\xC2\x9B" "6n", "\"\\u009b6n\""},           // a C1 control
      {"\xC0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},  // an overlong NUL
      {std::string("a\0b", 3), "\"a\\u0000b\""},
  };
  for (const auto& [text, json] : cases) EXPECT_EQ(JsonString(text), json) << text;
}

// One StoredTime is reused and only its flags change: without hasTime the date stands alone, and
// without valid the result is null though the fields still hold a date.
TEST(JsonText, TimesAndNames) {
  StoredTime time;
  time.year = 1993;
  time.month = 7;
  time.day = 4;
  time.hour = 13;
  time.minute = 5;
  time.second = 58;
  time.hasTime = true;
  time.valid = true;
  EXPECT_EQ(JsonTime(time), "\"1993-07-04T13:05:58\"");
  time.hasTime = false;
  EXPECT_EQ(JsonTime(time), "\"1993-07-04\"");
  time.valid = false;
  EXPECT_EQ(JsonTime(time), "null");
  EXPECT_EQ(HexBytes("\x82t\xFF"), "8274ff");
  // The flag must be written both ways: the first name sets it, and the UTF-8 name after it has to
  // clear it again.
  bool lossy = false;
  EXPECT_EQ(NameAsUtf8("\x82t\x82.txt", &lossy), "\xC3\xA9t\xC3\xA9.txt");
  EXPECT_TRUE(lossy);
  EXPECT_EQ(NameAsUtf8("caf\xC3\xA9", &lossy), "caf\xC3\xA9");
  EXPECT_FALSE(lossy);
}

}  // namespace
}  // namespace blurby
