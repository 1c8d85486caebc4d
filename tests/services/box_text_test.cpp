/*
 * Checks how a text made of fixed words and file names is fitted to a width in characters: names
 * lose their middle to a '~', the longest first, and words are cut at the end only when shortening
 * names cannot help.
 */
#include "services/box_text.h"

#include <gtest/gtest.h>

#include <string>

namespace blurby {
namespace {

TEST(BoxTextTest, NamesGiveWayAndWordsStayWhole) {
  // Different letters show which end of the name the kept characters came from.
  const std::string longName = std::string(40, 'a') + std::string(26, 'b') + ".zip";  // 70
  const struct {
    const char* what;
    BoxText text;
    std::size_t width;
    std::string fitted;
  } cases[] = {
      {"fits: as it is", WithName("Inserting FILE_ID.DIZ into ", "FILES.ZIP"), 75,
       "Inserting FILE_ID.DIZ into FILES.ZIP"},
      {"the name is cut in its middle, the suffix stays",
       WithName("FILE_ID.DIZ inserted into ", longName, " - Any Key To Continue"), 75,
       "FILE_ID.DIZ inserted into " + std::string(13, 'a') + "~" + std::string(9, 'b') +
           ".zip - Any Key To Continue"},
      {"the longest of two names gives way first",
       BoxText().Name(std::string(10, 'x')).Words(" kept as ").Name(longName), 60,
       std::string(10, 'x') + " kept as " + std::string(20, 'a') + "~" + std::string(16, 'b') + ".zip"},
      {"two long names share the room",
       BoxText().Name(longName).Words(" = ").Name(longName), 23,
       "aaaaa~.zip = aaaaa~.zip"},
      {"a UTF-8 name is drawn in code page 437", WithName("Updated in ", "caf\xC3\xA9.zip", "."), 75,
       "Updated in caf\x82.zip."},
      {"a UTF-8 name is shortened in characters",
       WithName("in ", "\xC3\xA9" + std::string(20, 'e') + "\xC3\xA9", "!"), 10, "in \x82" "ee~e\x82!"},
      {"words alone too long: the end is cut", BoxText(std::string(100, 'y')), 75, std::string(75, 'y')},
      {"an empty text", BoxText(), 75, ""},
  };
  // In the second case the words take 48 of 75 characters, leaving 27 for the name: 13 from its
  // start, the '~' and 13 from its end, ".zip" included.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.text.Fit(c.width), c.fitted);
  }
}

}  // namespace
}  // namespace blurby
