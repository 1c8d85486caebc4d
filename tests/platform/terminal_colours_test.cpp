#include "platform/terminal_colours.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <utility>

namespace blurby::platform {
namespace {

struct Terminal {
  const char* name;
  int colours;
  int pairs;
};

// A colour plan must give every visible attribute its own look: the right
// foreground and background, bright where it is bright, and a pair the
// terminal has.
class ColourPlanTest : public ::testing::TestWithParam<Terminal> {};

TEST_P(ColourPlanTest, EveryVisibleAttributeShowsItsColours) {
  const Terminal& t = GetParam();
  const ColourPlan plan = PlanColours(t.colours, t.pairs);
  ASSERT_TRUE(plan.colour);
  ASSERT_LE(static_cast<int>(plan.pairs.size()), t.pairs - 1);
  const bool sixteen = t.colours >= 16;
  std::set<std::pair<int, int>> distinct;
  for (int attr = 0; attr < 256; ++attr) {
    const CellLook& look = plan.looks[static_cast<std::size_t>(attr)];
    const int fg = attr & 15;
    const int bg = (attr >> 4) & 7;
    SCOPED_TRACE(attr);
    EXPECT_EQ(look.blink, (attr & 128) != 0);
    EXPECT_FALSE(look.reverse);
    ASSERT_GE(look.pair, 1);
    ASSERT_LE(look.pair, static_cast<int>(plan.pairs.size()));
    const ColourPair& pair = plan.pairs[static_cast<std::size_t>(look.pair - 1)];
    EXPECT_EQ(pair.background, CursesColour(bg));
    if (fg == bg) {
      EXPECT_TRUE(look.blank);  // invisible text: only the background shows
      continue;
    }
    EXPECT_FALSE(look.blank);
    if (sixteen) {
      EXPECT_FALSE(look.bold);
      EXPECT_EQ(pair.foreground, CursesColour(fg));
    } else {
      EXPECT_EQ(look.bold, fg >= 8);
      // The one same-colour bold pair that may be missing borrows a contrasting one.
      if (!((fg & 7) == bg && pair.foreground != CursesColour(fg & 7))) {
        EXPECT_EQ(pair.foreground, CursesColour(fg & 7));
      }
    }
    distinct.insert({look.pair, look.bold});
  }
  // 120 visible combinations on 16 colours; on 8 colours 56 plus the bright same-colour ones.
  EXPECT_GE(distinct.size(), sixteen ? 120u : 119u);
}

INSTANTIATE_TEST_SUITE_P(Terminals, ColourPlanTest,
                         ::testing::Values(Terminal{"xterm-256color", 256, 65536},
                                           Terminal{"xterm-16color", 16, 256},
                                           Terminal{"linux", 8, 64},
                                           Terminal{"xterm-color", 8, 64},
                                           Terminal{"8 colours, many pairs", 8, 32767}),
                         [](const ::testing::TestParamInfo<Terminal>& param) {
                           std::string name = param.param.name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST(ColourPlan, ColoursAreThePcOnes) {
  const ColourPlan plan = PlanColours(256, 65536);
  const ColourPair& popup = plan.pairs[static_cast<std::size_t>(plan.looks[31].pair - 1)];
  EXPECT_EQ(popup.foreground, 15);  // bright white
  EXPECT_EQ(popup.background, 4);   // curses blue
  const ColourPair& menu = plan.pairs[static_cast<std::size_t>(plan.looks[48].pair - 1)];
  EXPECT_EQ(menu.foreground, 0);   // black
  EXPECT_EQ(menu.background, 6);   // curses cyan
  const ColourPair& shadow = plan.pairs[static_cast<std::size_t>(plan.looks[7].pair - 1)];
  EXPECT_EQ(shadow.foreground, 7);
  EXPECT_EQ(shadow.background, 0);
  EXPECT_TRUE(plan.looks[0].blank);  // black on black
}

TEST(ColourPlan, LinuxConsoleBrightBlackStaysVisible) {
  const ColourPlan plan = PlanColours(8, 64);
  const CellLook& darkGrey = plan.looks[0x08];
  EXPECT_FALSE(darkGrey.blank);
  EXPECT_TRUE(darkGrey.bold);
}

// Without colours (a monochrome terminal, or NO_COLOR) one table holds:
// the red bars are reverse video, everything else normal video, bold where
// the foreground is bright, so what the colours tell apart stays apart.
TEST(ColourPlan, MonochromeKeepsTextReadable) {
  struct Case {
    int attr;
    bool reverse, bold, blink, blank;
  };
  const Case cases[] = {
      {0x07, false, false, false, false},  // grey on black: normal
      {0x0F, false, true, false, false},   // bright white on black: bold
      {0x70, false, false, false, false},  // black on grey: normal, not a bar
      {0x17, false, false, false, false},  // grey on blue (23), the background
      {0x1F, false, true, false, false},   // bright white on blue (31), popups
      {0x4F, true, true, false, false},    // bright white on red (79), the highlight
      {0x30, false, false, false, false},  // black on cyan (48), the menu: not reversed
      {0x3E, false, true, false, false},   // yellow on cyan (62), the editor's line
      {0x2F, false, true, false, false},   // bright white on green (47)
      {0x70, false, false, false, false},  // black on grey (112), found text
      {0x8F, false, true, true, false},    // blinking
      {0x00, false, false, false, true},   // black on black
      {0x44, true, false, false, true},    // red on red: a bar without text
  };
  for (int colours : {0, 8}) {
    const ColourPlan plan = PlanColours(colours, colours == 0 ? 0 : 16);  // too few pairs: monochrome
    EXPECT_FALSE(plan.colour);
    EXPECT_TRUE(plan.pairs.empty());
    for (const Case& c : cases) {
      const CellLook& look = plan.looks[static_cast<std::size_t>(c.attr)];
      SCOPED_TRACE(c.attr);
      EXPECT_EQ(look.pair, 0);
      EXPECT_EQ(look.reverse, c.reverse);
      EXPECT_EQ(look.bold, c.bold);
      EXPECT_EQ(look.blink, c.blink);
      EXPECT_EQ(look.blank, c.blank);
    }
    // Only the red bars are reversed: the main menu is not one reversed block.
    int reversed = 0;
    for (const CellLook& look : plan.looks) reversed += look.reverse ? 1 : 0;
    EXPECT_EQ(reversed, 32);  // 16 foregrounds on red, blinking or not
  }
}

TEST(ColourPlan, NoColorCountsWhenSetAndNotEmpty) {
  struct Case {
    const char* value;
    bool noColour;
  };
  const Case cases[] = {{nullptr, false}, {"", false}, {"1", true}, {"0", true}, {"no", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    EXPECT_EQ(NoColourRequested(c.value), c.noColour);
  }
}

}  // namespace
}  // namespace blurby::platform
