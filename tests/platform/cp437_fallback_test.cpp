/*
 * Checks the table that replaces each code page 437 character on terminals unable to show it,
 * first for all 256 codes by rule and then for known shapes by value.
 */
#include "platform/cp437_fallback.h"

#include <gtest/gtest.h>

#include <string_view>

namespace blurby::platform {
namespace {

// The letters curses defines line-drawing characters for.
constexpr std::string_view kAcsLetters = "`~-.+,}haxukjmvwtqnl0{gzyf";

TEST(Cp437Fallback, EveryCodeHasAPrintableStandIn) {
  // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
  for (int ch = 0; ch < 256; ++ch) {
    const FallbackGlyph glyph = Cp437Fallback(static_cast<std::uint8_t>(ch));
    SCOPED_TRACE(ch);
    // With lineDrawing set, ch is a curses letter that selects a shape; otherwise it is printed
    // itself and must lie in 32..126.
    if (glyph.lineDrawing) {
      EXPECT_NE(kAcsLetters.find(glyph.ch), std::string_view::npos);
    } else {
      EXPECT_GE(glyph.ch, 32);
      EXPECT_LT(glyph.ch, 127);
    }
  }
}

TEST(Cp437Fallback, KnownShapes) {
  struct Case {
    int code;
    char ch;
    bool lineDrawing;
  };
  // Double lines share the single ones' letters: 205 and 196 both give q, 201 and 218 both give l.
  const Case cases[] = {
      {'A', 'A', false}, {' ', ' ', false}, {0, ' ', false},   {130, 'e', false}, {225, 'b', false},
      {196, 'q', true},  {205, 'q', true},  {179, 'x', true},  {186, 'x', true},  {218, 'l', true},
      {191, 'k', true},  {192, 'm', true},  {217, 'j', true},  {195, 't', true},  {180, 'u', true},
      {177, 'a', true},  {219, '0', true},  {16, '>', false},  {17, '<', false},  {201, 'l', true},
  };
  for (const Case& c : cases) {
    const FallbackGlyph glyph = Cp437Fallback(static_cast<std::uint8_t>(c.code));
    EXPECT_EQ(glyph.ch, c.ch) << c.code;
    EXPECT_EQ(glyph.lineDrawing, c.lineDrawing) << c.code;
  }
}

}  // namespace
}  // namespace blurby::platform
