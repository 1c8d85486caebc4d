/*
 * Feeds byte strings to a KeyQueue and compares the keys that come out with tables of what
 * terminals send. Next(false) gives only keys that the bytes so far make certain; Next(true) says
 * that the input has gone quiet, so a half-received sequence has to be settled. The helper and the
 * loops in the tests switch between the two. Some tests also pass a time in milliseconds, which
 * decides whether bytes that follow a lone Esc are still taken as the rest of a sequence.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "services/keyboard.h"

namespace blurby::platform {
namespace {

// Folds both kinds of key into one number: {'x', 0} becomes 120 and {0, 80} becomes -80, the code
// of the Down arrow. A character wins over a scan code if both are set.
KeyCode CodeOf(KeyPress key) { return key.ch != 0 ? KeyCode{key.ch} : static_cast<KeyCode>(-key.scan); }

// Every key the bytes make when they arrive in one burst and the input then
// goes quiet.
std::vector<KeyCode> Keys(std::string_view bytes, KeyDecoder decoder = KeyDecoder()) {
  KeyQueue queue(std::move(decoder));
  queue.Feed(bytes);
  std::vector<KeyCode> keys;
  // Certain keys are drained first, and quiet is declared only for what is left. For a single ESC
  // byte, Next(false) gives nothing, the byte is pending, Next(true) gives Esc, and the loop ends
  // on the following round.
  for (;;) {
    if (auto key = queue.Next(false)) {
      keys.push_back(CodeOf(*key));
      continue;
    }
    if (!queue.HasPendingBytes()) break;
    // May give no key and still use up bytes, as for the cut-off "\x1b[1;5"; the pending check
    // then ends the loop. A call that neither gave a key nor used a byte would make it endless.
    if (auto key = queue.Next(true)) keys.push_back(CodeOf(*key));
  }
  return keys;
}

// Bytes as a C string literal would write them, for failure messages.
std::string Escaped(std::string_view bytes) {
  std::string out;
  // Unsigned, so that a byte such as 0xE9 prints as \xe9; a negative char would be widened and
  // print as \xffffffe9.
  for (unsigned char b : bytes) {
    if (b >= 0x20 && b < 0x7F) {
      out += static_cast<char>(b);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      out += hex;
    }
  }
  return out;
}

struct SequenceCase {
  const char* terminal;
  // A std::string and not a C string, because Ctrl+Space is the single byte 0.
  std::string bytes;
  KeyCode expected;
};
// GoogleTest finds this by its name and argument type and uses it to show the parameter, so escape
// bytes appear as readable text.
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.terminal << " \"" << Escaped(c.bytes) << '"'; }

class TerminalSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(TerminalSequence, DecodesToOneKey) {
  const SequenceCase& c = GetParam();
  // Comparing whole vectors also catches an extra key, such as the tail of a sequence coming out
  // as typed letters.
  EXPECT_EQ(Keys(c.bytes), std::vector<KeyCode>{c.expected}) << c.terminal;
}

// A negative number is a scan code with its sign turned: -119 stands for KeyPress{0, 119}. The
// terminal name is only a label for messages; the decoder is not told it, so the rows must not
// contradict each other. Literals such as "\x1b" "c" are split because a hex escape takes in every
// hex digit that follows, and "\x1bc" would be one escape; "\x1br" needs no split, as r is no hex
// digit.
const SequenceCase kSequences[] = {
    // xterm and its kin (VTE, konsole, iTerm, kitty, alacritty), normal and application cursor mode
    {"xterm", "\x1b[A", keys::Up},
    {"xterm", "\x1b[B", keys::Down},
    {"xterm", "\x1b[C", keys::Right},
    {"xterm", "\x1b[D", keys::Left},
    {"xterm", "\x1bOA", keys::Up},
    {"xterm", "\x1bOB", keys::Down},
    {"xterm", "\x1bOC", keys::Right},
    {"xterm", "\x1bOD", keys::Left},
    {"xterm", "\x1b[H", keys::Home},
    {"xterm", "\x1b[F", keys::End},
    {"xterm", "\x1bOH", keys::Home},
    {"xterm", "\x1bOF", keys::End},
    {"xterm", "\x1b[2~", keys::Ins},
    {"xterm", "\x1b[3~", keys::Del},
    {"xterm", "\x1b[5~", keys::PgUp},
    {"xterm", "\x1b[6~", keys::PgDn},
    {"xterm", "\x1bOP", keys::F1},
    {"xterm", "\x1bOQ", keys::F2},
    {"xterm", "\x1bOR", keys::F3},
    {"xterm", "\x1bOS", keys::F4},
    {"xterm", "\x1b[15~", keys::F5},
    {"xterm", "\x1b[17~", keys::F6},
    {"xterm", "\x1b[18~", keys::F7},
    {"xterm", "\x1b[19~", keys::F8},
    {"xterm", "\x1b[20~", keys::F9},
    {"xterm", "\x1b[21~", keys::F10},
    {"xterm", "\x1b[1;5D", keys::CtrlLeft},
    {"xterm", "\x1b[1;5C", keys::CtrlRight},
    {"xterm Shift+Up", "\x1b[1;2A", keys::Up},
    {"xterm Ctrl+Home", "\x1b[1;5H", -119},
    {"xterm Ctrl+End", "\x1b[1;5F", -117},
    {"xterm Ctrl+PgUp", "\x1b[5;5~", -132},
    {"xterm Ctrl+Del", "\x1b[3;5~", -147},
    {"xterm Alt+Left", "\x1b[1;3D", -155},
    {"xterm Ctrl+Alt+Left", "\x1b[1;7D", keys::CtrlLeft},
    {"xterm Shift+F1", "\x1b[1;2P", -84},
    {"xterm Ctrl+F5", "\x1b[15;5~", -98},
    {"xterm Alt+F10", "\x1b[21;3~", -113},
    {"xterm Shift+Tab", "\x1b[Z", -15},
    {"xterm F11", "\x1b[23~", -133},
    {"xterm keypad Enter", "\x1bOM", keys::Enter},
    {"xterm keypad 7", "\x1bOw", '7'},
    {"xterm keypad -", "\x1bOm", '-'},
    // the Linux console
    {"linux", "\x1b[[A", keys::F1},
    {"linux", "\x1b[[B", keys::F2},
    {"linux", "\x1b[[C", keys::F3},
    {"linux", "\x1b[[D", keys::F4},
    {"linux", "\x1b[[E", keys::F5},
    {"linux", "\x1b[1~", keys::Home},
    {"linux", "\x1b[4~", keys::End},
    {"linux", "\x1b[2~", keys::Ins},
    // tmux and screen
    {"tmux", "\x1b[1~", keys::Home},
    {"tmux", "\x1b[4~", keys::End},
    {"tmux", "\x1bOD", keys::Left},
    {"tmux", "\x1b[1;5D", keys::CtrlLeft},
    // PuTTY (default keyboard settings) and older xterms
    {"PuTTY", "\x1b[11~", keys::F1},
    {"PuTTY", "\x1b[12~", keys::F2},
    {"PuTTY", "\x1b[13~", keys::F3},
    {"PuTTY", "\x1b[14~", keys::F4},
    {"PuTTY", "\x1b[1~", keys::Home},
    {"PuTTY", "\x1b[4~", keys::End},
    {"old xterm", "\x1b[5D", keys::CtrlLeft},
    {"old xterm", "\x1b[5C", keys::CtrlRight},
    {"old xterm", "\x1bO5D", keys::CtrlLeft},
    // rxvt / urxvt
    {"rxvt", "\x1b[7~", keys::Home},
    {"rxvt", "\x1b[8~", keys::End},
    {"rxvt", "\x1bOd", keys::CtrlLeft},
    {"rxvt", "\x1bOc", keys::CtrlRight},
    {"rxvt Ctrl+Up", "\x1bOa", -141},
    {"rxvt Shift+Left", "\x1b[d", keys::Left},
    {"rxvt Ctrl+Ins", "\x1b[2^", -146},
    {"rxvt Shift+Del", "\x1b[3$", keys::Del},
    {"rxvt Ctrl+F1", "\x1b[11^", -94},
    {"rxvt Alt+Up", "\x1b\x1b[A", -152},
    {"rxvt Alt+F1", "\x1b\x1b[11~", -104},
    // ordinary keys
    {"Backspace (DEL)", "\x7f", keys::Backspace},
    {"Backspace (BS)", "\x08", keys::Backspace},
    {"Enter (CR)", "\r", keys::Enter},
    {"Enter (LF)", "\n", keys::Enter},
    {"Tab", "\t", keys::Tab},
    {"Ctrl+A", "\x01", 1},
    {"Ctrl+C backs out as Esc", "\x03", keys::Esc},
    {"Ctrl+Space", std::string(1, '\0'), -3},
    {"Esc", "\x1b", keys::Esc},
    {"letter", "a", 'a'},
    {"space", " ", keys::Space},
    {"Alt+C", "\x1b" "c", keys::AltC},
    {"Alt+Shift+C", "\x1b" "C", keys::AltC},
    {"Alt+R", "\x1br", keys::AltR},
    {"Alt+Q", "\x1bq", -16},
    {"Alt+M", "\x1bm", -50},
    // Esc and a digit at once: F1-F10 for terminals that keep F-keys for themselves
    {"Esc 1 (Alt+1)", "\x1b" "1", keys::F1},
    {"Esc 3", "\x1b" "3", keys::F3},
    {"Esc 9", "\x1b" "9", keys::F9},
    {"Esc 0", "\x1b" "0", keys::F10},
    {"Alt+[ (Esc [ then quiet)", "\x1b[", -26},
    {"Alt+O (Esc O then quiet)", "\x1bO", -24},
    // UTF-8 input: the code page 437 byte of the character
    {"e acute", "\xc3\xa9", 130},
    {"sharp s", "\xc3\x9f", 225},
    {"one half", "\xc2\xbd", 171},
    {"box line", "\xe2\x94\x82", 179},
    {"full block", "\xe2\x96\x88", 219},
};
// Over a slow line the bytes of one key come one at a time.
TEST_P(TerminalSequence, SameKeyWhenTheBytesArriveOneByOne) {
  const SequenceCase& c = GetParam();
  KeyQueue queue;
  std::vector<KeyCode> keys;
  // Asking after each byte checks that nothing is settled too early: for "\x1b[A" the queue must
  // stay silent after ESC and after '[' and give Up at the 'A'.
  for (char byte : c.bytes) {
    queue.Feed(byte);
    while (auto key = queue.Next(false)) keys.push_back(CodeOf(*key));
  }
  // Bytes that could still grow into something longer, such as a lone ESC or "\x1b[", give their
  // key only here.
  while (queue.HasPendingBytes())
    if (auto key = queue.Next(true)) keys.push_back(CodeOf(*key));
  EXPECT_EQ(keys, std::vector<KeyCode>{c.expected});
}

// Runs both TEST_P bodies above on each row, so a new row is tested as a burst and byte by byte.
INSTANTIATE_TEST_SUITE_P(KeyDecoder, TerminalSequence, ::testing::ValuesIn(kSequences));

struct BurstCase {
  const char* what;
  std::string bytes;
  // Empty where the bytes must be swallowed without making a key.
  std::vector<KeyCode> expected;
};
void PrintTo(const BurstCase& c, std::ostream* os) { *os << c.what << " \"" << Escaped(c.bytes) << '"'; }

class KeyBurst : public ::testing::TestWithParam<BurstCase> {};

TEST_P(KeyBurst, DecodesToTheseKeys) {
  const BurstCase& c = GetParam();
  EXPECT_EQ(Keys(c.bytes), c.expected) << c.what;
}

// Input that makes no key must not take its neighbours with it. In "\x1b[1\x01" the broken
// sequence is dropped but the control byte still counts, and in "\xff\xc3(" both bad bytes go
// while the '(' stays. "\xc0\xaf" is a two-byte form of '/' that UTF-8 forbids, so it must not
// come out as '/'.
const BurstCase kBursts[] = {
    {"keys typed ahead", "\x1b[A\x1b[Bx\r", {keys::Up, keys::Down, 'x', keys::Enter}},
    {"Esc pressed twice", "\x1b\x1b", {keys::Esc, keys::Esc}},
    {"Esc then a key Alt does not modify", "\x1b\x01", {keys::Esc, 1}},
    {"Esc then Enter", "\x1b\r", {keys::Esc, keys::Enter}},
    {"pasted lines", "ab\ncd\r", {'a', 'b', keys::Enter, 'c', 'd', keys::Enter}},
    {"focus report is no key", "\x1b[I", {}},
    {"bracketed paste marks are no keys", "\x1b[200~hi\x1b[201~", {'h', 'i'}},
    {"unknown function key", "\x1b[99~", {}},
    {"device report", "\x1b[?1;2c", {}},
    {"cut-off sequence", "\x1b[1;5", {}},
    {"sequence broken by a control byte", "\x1b[1\x01", {1}},
    {"sequence broken by Ctrl+C", "\x1b[1\x03", {keys::Esc}},
    {"Ctrl+C among typed keys", "a\x03" "b", {'a', keys::Esc, 'b'}},
    {"Esc 1 then another digit", "\x1b" "12", {keys::F1, '2'}},
    {"Esc Esc 0", "\x1b\x1b" "0", {keys::Esc, keys::F10}},
    {"character without a code page 437 glyph", "\xe2\x82\xac" "a", {'a'}},
    {"glyph of a control code is not Ctrl+A", "\xe2\x98\xba", {}},
    {"invalid UTF-8", "\xff\xc3(", {'('}},
    {"cut-off UTF-8", "\xe2\x94", {}},
    {"overlong encoding", "\xc0\xaf", {}},
    {"overlong parameters", "\x1b[" + std::string(40, '1') + "~", {}},
};
INSTANTIATE_TEST_SUITE_P(KeyDecoder, KeyBurst, ::testing::ValuesIn(kBursts));

TEST(KeyDecoder, WaitsForTheRestOfASequence) {
  KeyQueue queue;
  queue.Feed('\x1b');
  // An ESC alone may be the Esc key or the start of a sequence, so it is held back and reported as
  // pending.
  EXPECT_FALSE(queue.Next(false));
  EXPECT_TRUE(queue.HasPendingBytes());
  queue.Feed('[');
  EXPECT_FALSE(queue.Next(false));
  queue.Feed('B');
  EXPECT_EQ(queue.Next(false), (KeyPress{0, 80}));
  EXPECT_FALSE(queue.HasPendingBytes());
}

TEST(KeyDecoder, LoneEscIsEscOnceTheInputIsQuiet) {
  KeyQueue queue;
  queue.Feed('\x1b');
  EXPECT_FALSE(queue.Next(false));
  EXPECT_EQ(queue.Next(true), (KeyPress{27, 0}));
  EXPECT_FALSE(queue.HasPendingBytes());
}

TEST(KeyDecoder, EscThenADigitAfterTheDelayIsEscAndTheDigit) {
  KeyQueue queue;
  queue.Feed('\x1b');
  EXPECT_FALSE(queue.Next(false));
  // Declaring quiet here settles the ESC on its own, so the '1' that follows is a plain digit. The
  // same two bytes in one burst give F1.
  EXPECT_EQ(queue.Next(true), (KeyPress{27, 0}));
  queue.Feed('1');
  EXPECT_EQ(queue.Next(false), (KeyPress{'1', 0}));
}

// Ctrl+Z makes no key: the queue stops at it and says so once, and the keys
// around it keep their order.
TEST(KeyDecoder, CtrlZAsksForASuspendInItsPlace) {
  struct Case {
    const char* what;
    std::string bytes;
    // The keys expected up to the Ctrl+Z, and those expected once the suspend has been taken.
    std::vector<KeyCode> before, after;
  };
  const Case cases[] = {
      {"alone", "\x1a", {}, {}},
      {"between keys", "a\x1a" "b", {'a'}, {'b'}},
      {"breaking off a sequence", "\x1b[1\x1a\x1b[B", {}, {keys::Down}},
      {"after Esc", "\x1b\x1a", {keys::Esc}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeyQueue queue;
    queue.Feed(c.bytes);
    // This loop ends at the Ctrl+Z although later bytes are already queued: for "a\x1a" "b" it
    // gives 'a' only. In the "after Esc" case the Esc comes out without waiting for quiet, since
    // the Ctrl+Z behind it shows that no sequence follows.
    std::vector<KeyCode> before;
    while (auto key = queue.Next(false)) before.push_back(CodeOf(*key));
    EXPECT_EQ(before, c.before);
    EXPECT_TRUE(queue.TakeSuspend());
    // Taking the suspend also clears it, so a caller acts on it once.
    EXPECT_FALSE(queue.TakeSuspend());
    std::vector<KeyCode> after;
    while (auto key = queue.Next(true)) after.push_back(CodeOf(*key));
    EXPECT_EQ(after, c.after);
    EXPECT_FALSE(queue.TakeSuspend());
  }
}

// A slow link: an Esc taken alone (the input stayed quiet) and the rest of a
// key's sequence arriving after it. A tail within the window is dropped, even
// when it comes in pieces; anything else after the Esc is typed keys.
TEST(KeyDecoder, DropsASequenceTailThatFollowsALoneEsc) {
  struct Piece {
    // Counted from the moment the lone Esc was taken, which the test puts at 0.
    std::int64_t atMs;
    std::string bytes;
  };
  struct Case {
    const char* what;
    std::vector<Piece> pieces;
    std::vector<KeyCode> keys;  // after the Esc
  };
  // The times bracket the window: a tail at 900 ms is still dropped, one at 1200 ms is typed keys.
  // In the case that comes in pieces, "[", "1;" and "5D" arrive at 100, 250 and 400 ms and must be
  // recognised as one tail.
  const Case cases[] = {
      {"CSI arrow tail", {{150, "[B"}}, {}},
      {"SS3 arrow tail", {{400, "OA"}}, {}},
      {"modified key tail", {{20, "[1;5C"}}, {}},
      {"tilde key tail", {{900, "[6~"}}, {}},
      {"tail in pieces", {{100, "["}, {250, "1;"}, {400, "5D"}}, {}},
      {"tail then typed keys", {{100, "[Bab"}}, {'a', 'b'}},
      {"tail after the window", {{1200, "[B"}}, {'[', 'B'}},
      {"typed letters", {{100, "ab"}}, {'a', 'b'}},
      {"a lone bracket", {{100, "["}}, {'['}},
      {"a second Esc", {{100, "\x1b"}}, {keys::Esc}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeyQueue queue;
    queue.Feed('\x1b');
    EXPECT_FALSE(queue.Next(false, 0));
    // Quiet is declared at time 0, which gives the Esc and starts the window for a late tail.
    EXPECT_EQ(queue.Next(true, 0), (KeyPress{27, 0}));
    std::vector<KeyCode> keys;
    for (const Piece& piece : c.pieces) {
      queue.Feed(piece.bytes);
      while (auto key = queue.Next(false, piece.atMs)) keys.push_back(CodeOf(*key));
    }
    // The input goes quiet after the last piece.
    while (queue.HasPendingBytes())
      if (auto key = queue.Next(true, c.pieces.back().atMs + 300)) keys.push_back(CodeOf(*key));
    // The lone bracket is held back at 100 ms, since it could begin a tail, and comes out as '['
    // when quiet is declared at 400 ms.
    EXPECT_EQ(keys, c.keys);
  }
}

// Sequences that arrive whole keep their meaning after a lone Esc too.
TEST(KeyDecoder, WholeSequencesAfterALoneEscAreKeys) {
  KeyQueue queue;
  queue.Feed('\x1b');
  EXPECT_EQ(queue.Next(true, 0), (KeyPress{27, 0}));
  // At 100 ms this is well within the window for tails, but each sequence here brings its own ESC
  // and so is read as a key.
  queue.Feed("x\x1b[B\x1b" "1\x1b" "c");
  std::vector<KeyCode> keys;
  while (auto key = queue.Next(false, 100)) keys.push_back(CodeOf(*key));
  EXPECT_EQ(keys, (std::vector<KeyCode>{'x', keys::Down, keys::F1, keys::AltC}));
}

TEST(KeyDecoder, WaitsForTheRestOfAUtf8Character) {
  KeyQueue queue;
  queue.Feed('\xc3');
  // 0xC3 announces a two-byte character, so it is neither a key nor an error until the next byte
  // is there.
  EXPECT_FALSE(queue.Next(false));
  queue.Feed('\xa9');
  EXPECT_EQ(queue.Next(false), (KeyPress{130, 0}));
}

TEST(KeyDecoder, ClearDropsAHalfReceivedSequence) {
  KeyQueue queue;
  queue.Feed("\x1b[1;");
  // Without this the 'x' would arrive in the middle of a sequence and could be taken as its last
  // byte.
  queue.Clear();
  queue.Feed('x');
  EXPECT_EQ(queue.Next(false), (KeyPress{'x', 0}));
}

TEST(KeyDecoder, Latin1InputOutsideUtf8Locales) {
  // With false, each high byte is a character by itself: 0xE9 is the e acute that UTF-8 sends as
  // C3 A9, and both give 130.
  EXPECT_EQ(Keys("\xe9", KeyDecoder(false)), std::vector<KeyCode>{130});
  EXPECT_EQ(Keys("\x1b[A", KeyDecoder(false)), std::vector<KeyCode>{keys::Up});
}

TEST(KeyDecoder, TerminfoSequencesComeFirst) {
  KeyDecoder decoder;
  // The built-in meaning of these bytes is the keypad 7, as in the table above, so the F10
  // expected below shows that the added sequence wins.
  decoder.AddSequence("\x1bOw", KeyPress{0, 68});     // a terminal whose F10 is ESC O w
  decoder.AddSequence("\x1b[M~", KeyPress{0, 83});    // longer than a built-in "ESC [ M"
  EXPECT_EQ(Keys("\x1bOw", decoder), std::vector<KeyCode>{keys::F10});
  // Had the decoder stopped at the shorter sequence, the '~' would be left over as a typed key.
  EXPECT_EQ(Keys("\x1b[M~", decoder), std::vector<KeyCode>{keys::Del});
}

TEST(KeyDecoder, TerminfoCannotRedefineSingleBytes) {
  KeyDecoder decoder;
  // If this were accepted, the Backspace byte would give scan code 83, which is Del.
  decoder.AddSequence("\x7f", KeyPress{0, 83});  // "kdch1=\177" in some descriptions
  decoder.AddSequence("\x08", KeyPress{0, 75});
  EXPECT_EQ(Keys("\x7f\x08", decoder), (std::vector<KeyCode>{keys::Backspace, keys::Backspace}));
}

TEST(KeyDecoder, AltLettersGiveTheirPcScanCodes) {
  const std::string letters = "qwertyuiopasdfghjklzxcvbnm";
  // Matched to the letters by position, so both lists need the same length and order. The codes
  // run on within a keyboard row and jump between rows: 'p' at index 9 is 25, 'a' at index 10 is
  // 30, 'z' at index 19 is 44.
  const std::vector<int> scans = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                                  33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
  for (std::size_t i = 0; i < letters.size(); ++i) {
    // Joined at run time, so a letter that is also a hex digit cannot become part of the escape.
    const std::string alt = std::string("\x1b") + letters[i];
    EXPECT_EQ(Keys(alt), std::vector<KeyCode>{static_cast<KeyCode>(-scans[i])}) << letters[i];
  }
}

}  // namespace
}  // namespace blurby::platform
