#include "platform/key_decoder.h"

#include <algorithm>
#include <array>

#include "platform/cp437.h"

namespace blurby::platform {

namespace {
constexpr unsigned char kEsc = 0x1B;
// On a terminal these mean interrupt and suspend: Ctrl+C backs out as Esc
// does, Ctrl+Z stops the program as a job of the shell.
constexpr unsigned char kCtrlC = 0x03;
constexpr unsigned char kCtrlZ = 0x1A;
// A sequence longer than this is no key; it is dropped rather than buffered
// without end.
constexpr std::size_t kMaxSequence = 256;
constexpr std::size_t kMaxTerminfoSequence = 32;

KeyPress Char(unsigned char ch) { return {ch, 0}; }
KeyPress Extended(std::uint8_t scanCode) { return {0, scanCode}; }

DecodedKey Key(KeyPress key, std::size_t length) { return {DecodedKey::Kind::kKey, key, length}; }
DecodedKey Ignored(std::size_t length) { return {DecodedKey::Kind::kIgnored, {}, length}; }
DecodedKey NeedMore() { return {DecodedKey::Kind::kNeedMore, {}, 0}; }
DecodedKey Suspend() { return {DecodedKey::Kind::kSuspend, {}, 1}; }

unsigned char ByteAt(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

// xterm's modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl, 8 meta).
KeyModifier ModifierOf(int parameter) {
  if (parameter <= 1) return KeyModifier::kNone;
  const int bits = parameter - 1;
  if (bits & 4) return KeyModifier::kCtrl;
  if (bits & (2 | 8)) return KeyModifier::kAlt;
  return (bits & 1) ? KeyModifier::kShift : KeyModifier::kNone;
}

// "ESC [ n ~" keys: VT220 editing keys, the Linux console, PuTTY, rxvt.
std::optional<std::uint8_t> TildeKey(int code) {
  switch (code) {
    case 1: case 7: return scan::Home;
    case 2: return scan::Ins;
    case 3: return scan::Del;
    case 4: case 8: return scan::End;
    case 5: return scan::PgUp;
    case 6: return scan::PgDn;
    case 11: case 12: case 13: case 14: case 15:
      return static_cast<std::uint8_t>(scan::F1 + (code - 11));
    case 17: case 18: case 19: case 20: case 21:
      return static_cast<std::uint8_t>(scan::F1 + 5 + (code - 17));
    case 23: return scan::F11;
    case 24: return scan::F12;
    default: return std::nullopt;
  }
}

// Final letter of "ESC [ ... x" / "ESC O ... x" for cursor and function keys.
std::optional<std::uint8_t> LetterKey(unsigned char final) {
  switch (final) {
    case 'A': return scan::Up;
    case 'B': return scan::Down;
    case 'C': return scan::Right;
    case 'D': return scan::Left;
    case 'H': return scan::Home;
    case 'F': return scan::End;
    case 'P': return scan::F1;
    case 'Q': return static_cast<std::uint8_t>(scan::F1 + 1);
    case 'R': return static_cast<std::uint8_t>(scan::F1 + 2);
    case 'S': return static_cast<std::uint8_t>(scan::F1 + 3);
    default: return std::nullopt;
  }
}

// rxvt's lower-case arrows: "ESC [ a" is Shift+Up, "ESC O a" Ctrl+Up.
std::optional<std::uint8_t> RxvtArrow(unsigned char final) {
  switch (final) {
    case 'a': return scan::Up;
    case 'b': return scan::Down;
    case 'c': return scan::Right;
    case 'd': return scan::Left;
    default: return std::nullopt;
  }
}

// Numbers of a parameter string "1;5" (sub-parameters after ':' dropped).
// Empty fields count as 1, the default.
std::vector<int> Parameters(std::string_view text) {
  std::vector<int> numbers;
  int value = 0;
  bool any = false;
  bool inSub = false;
  for (unsigned char c : text) {
    if (c == ';') {
      numbers.push_back(any ? value : 1);
      value = 0;
      any = false;
      inSub = false;
    } else if (c == ':') {
      inSub = true;
    } else if (c >= '0' && c <= '9' && !inSub) {
      if (value < 10000) value = value * 10 + (c - '0');
      any = true;
    }
  }
  if (any || !numbers.empty()) numbers.push_back(any ? value : 1);
  return numbers;
}

DecodedKey Modified(std::optional<std::uint8_t> plain, KeyModifier modifier, std::size_t length) {
  if (!plain) return Ignored(length);
  return Key(ModifiedKey(*plain, modifier), length);
}

// "ESC [ params final", the whole sequence `length` bytes long.
DecodedKey CsiKey(std::string_view params, unsigned char final, std::size_t length) {
  if (!params.empty() && (params[0] == '<' || params[0] == '=' || params[0] == '>' || params[0] == '?'))
    return Ignored(length);  // reports and private sequences, not keys
  const std::vector<int> numbers = Parameters(params);
  const auto number = [&](std::size_t i) { return i < numbers.size() ? numbers[i] : 1; };
  switch (final) {
    case '~':
      if (numbers.empty()) return Ignored(length);
      return Modified(TildeKey(number(0)), ModifierOf(number(1)), length);
    case '^':  // rxvt: Ctrl
    case '@':  // rxvt: Ctrl+Shift
      return Modified(TildeKey(number(0)), KeyModifier::kCtrl, length);
    case '$':  // rxvt: Shift
      return Modified(TildeKey(number(0)), KeyModifier::kShift, length);
    case 'Z':
      return Key(Extended(scan::ShiftTab), length);
    default:
      break;
  }
  if (auto arrow = RxvtArrow(final)) return Key(Extended(*arrow), length);
  // "ESC [ 1 ; 5 D" in xterm; older terminals sent "ESC [ 5 D".
  const int modifier = numbers.size() >= 2 ? numbers[1] : number(0);
  return Modified(LetterKey(final), ModifierOf(modifier), length);
}

DecodedKey DecodeCsi(std::string_view input, bool moreMayFollow) {
  const std::size_t n = input.size();
  if (n == 2) {
    if (moreMayFollow) return NeedMore();
    return Key(*AltKey('['), 2);
  }
  if (input[2] == '[') {  // Linux console F1-F5: ESC [ [ A .. ESC [ [ E
    if (n == 3) return moreMayFollow ? NeedMore() : Ignored(3);
    const unsigned char f = ByteAt(input, 3);
    if (f >= 'A' && f <= 'E') return Key(Extended(static_cast<std::uint8_t>(scan::F1 + (f - 'A'))), 4);
    return Ignored(f >= 0x20 && f < 0x7F ? 4 : 3);
  }
  for (std::size_t i = 2; i < n; ++i) {
    const unsigned char b = ByteAt(input, i);
    if (i >= kMaxSequence) return Ignored(i);
    if (b == '$' && i > 2) return CsiKey(input.substr(2, i - 2), b, i + 1);
    if (b >= 0x20 && b <= 0x3F) continue;  // parameters and intermediates
    if (b >= 0x40 && b <= 0x7E) return CsiKey(input.substr(2, i - 2), b, i + 1);
    return Ignored(i);  // broken off; the byte is read as a key of its own
  }
  return moreMayFollow ? NeedMore() : Ignored(n);
}

// "ESC O x": application-mode cursor keys, F1-F4, keypad keys, rxvt Ctrl+arrows.
DecodedKey DecodeSs3(std::string_view input, bool moreMayFollow) {
  const std::size_t n = input.size();
  if (n == 2) {
    if (moreMayFollow) return NeedMore();
    return Key(*AltKey('O'), 2);
  }
  std::size_t i = 2;
  while (i < n && i < kMaxSequence && ((input[i] >= '0' && input[i] <= '9') || input[i] == ';')) ++i;
  if (i >= kMaxSequence) return Ignored(i);
  if (i == n) return moreMayFollow ? NeedMore() : Ignored(n);
  const unsigned char f = ByteAt(input, i);
  const std::size_t length = i + 1;
  if (f < 0x40 || f > 0x7E) return i == 2 ? Key(*AltKey('O'), 2) : Ignored(i);
  const std::vector<int> numbers = Parameters(input.substr(2, i - 2));
  const int modifier = numbers.empty() ? 1 : numbers.back();
  if (auto arrow = RxvtArrow(f)) return Key(ModifiedKey(*arrow, KeyModifier::kCtrl), length);
  if (f == 'M') return Key(Char('\r'), length);  // keypad Enter
  if (f == 'X') return Key(Char('='), length);
  if (f >= 'j' && f <= 'y') return Key(Char(static_cast<unsigned char>("*+,-./0123456789"[f - 'j'])), length);
  return Modified(LetterKey(f), ModifierOf(modifier), length);
}

// The PC's Alt+key scan codes for the keys of the main block.
std::optional<std::uint8_t> AltScan(unsigned char c) {
  static constexpr std::array<std::uint8_t, 26> kLetters = {
      30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // a-m
      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // n-z
  };
  if (c >= 'a' && c <= 'z') return kLetters[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetters[c - 'A'];
  if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(120 + (c - '1'));
  switch (c) {
    case '0': return 129;
    case '-': return 130;
    case '=': return 131;
    case '[': return 26;
    case ']': return 27;
    case ';': return 39;
    case '\'': return 40;
    case '`': return 41;
    case '\\': return 43;
    case ',': return 51;
    case '.': return 52;
    case '/': return 53;
    default: return std::nullopt;
  }
}

// The plain key behind an extended key, when it is one that Alt can modify.
bool IsPlainExtended(std::uint8_t scanCode) {
  return (scanCode >= scan::F1 && scanCode <= scan::F10) || scanCode == scan::F11 || scanCode == scan::F12 ||
         (scanCode >= scan::Home && scanCode <= scan::Del && scanCode != 74 && scanCode != 76 && scanCode != 78);
}
}  // namespace

KeyPress ModifiedKey(std::uint8_t plainScan, KeyModifier modifier) {
  if (plainScan >= scan::F1 && plainScan <= scan::F10) {
    const int index = plainScan - scan::F1;
    switch (modifier) {
      case KeyModifier::kNone: return Extended(plainScan);
      case KeyModifier::kShift: return Extended(static_cast<std::uint8_t>(84 + index));
      case KeyModifier::kCtrl: return Extended(static_cast<std::uint8_t>(94 + index));
      case KeyModifier::kAlt: return Extended(static_cast<std::uint8_t>(104 + index));
    }
  }
  if (plainScan == scan::F11 || plainScan == scan::F12) {
    const int index = plainScan - scan::F11;
    switch (modifier) {
      case KeyModifier::kNone: return Extended(plainScan);
      case KeyModifier::kShift: return Extended(static_cast<std::uint8_t>(135 + index));
      case KeyModifier::kCtrl: return Extended(static_cast<std::uint8_t>(137 + index));
      case KeyModifier::kAlt: return Extended(static_cast<std::uint8_t>(139 + index));
    }
  }
  struct Editing {
    std::uint8_t plain, ctrl, alt;
  };
  static constexpr std::array<Editing, 10> kEditing = {{
      {scan::Home, 119, 151},
      {scan::Up, 141, 152},
      {scan::PgUp, 132, 153},
      {scan::Left, scan::CtrlLeft, 155},
      {scan::Right, scan::CtrlRight, 157},
      {scan::End, 117, 159},
      {scan::Down, 145, 160},
      {scan::PgDn, 118, 161},
      {scan::Ins, 146, 162},
      {scan::Del, 147, 163},
  }};
  for (const Editing& key : kEditing) {
    if (key.plain != plainScan) continue;
    if (modifier == KeyModifier::kCtrl) return Extended(key.ctrl);
    if (modifier == KeyModifier::kAlt) return Extended(key.alt);
  }
  return Extended(plainScan);
}

std::optional<KeyPress> AltKey(unsigned char typed) {
  if (auto code = AltScan(typed)) return Extended(*code);
  return std::nullopt;
}

void KeyDecoder::AddSequence(std::string_view bytes, KeyPress key) {
  if (bytes.size() < 2 || ByteAt(bytes, 0) != kEsc || bytes.size() > kMaxTerminfoSequence) return;
  for (Sequence& known : extra_) {
    if (known.bytes == bytes) {
      known.key = key;
      return;
    }
  }
  extra_.push_back({std::string(bytes), key});
}

DecodedKey KeyDecoder::Decode(std::string_view input, bool moreMayFollow) const {
  if (input.empty()) return moreMayFollow ? NeedMore() : Ignored(0);
  const unsigned char b = ByteAt(input, 0);
  if (b == kEsc) return DecodeEscape(input, moreMayFollow);
  if (b == '\r' || b == '\n') return Key(Char('\r'), 1);
  if (b == 127 || b == 8) return Key(Char(8), 1);
  if (b == 0) return Key(Extended(3), 1);  // Ctrl+Space / Ctrl+2
  if (b == kCtrlC) return Key(Char(kEsc), 1);
  if (b == kCtrlZ) return Suspend();
  if (b < 0x80) return Key(Char(b), 1);
  return DecodeNonAscii(input, moreMayFollow);
}

DecodedKey KeyDecoder::DecodeEscape(std::string_view input, bool moreMayFollow) const {
  const std::size_t n = input.size();
  if (n == 1) return moreMayFollow ? NeedMore() : Key(Char(kEsc), 1);

  // This terminal's own sequences first, longest match.
  const Sequence* match = nullptr;
  bool longerPossible = false;
  for (const Sequence& known : extra_) {
    if (input.substr(0, known.bytes.size()) == known.bytes) {
      if (!match || known.bytes.size() > match->bytes.size()) match = &known;
    } else if (known.bytes.size() > n && std::string_view(known.bytes).substr(0, n) == input) {
      longerPossible = true;
    }
  }
  if (longerPossible && moreMayFollow) return NeedMore();
  if (match) return Key(match->key, match->bytes.size());

  const unsigned char second = ByteAt(input, 1);
  if (second == '[') return DecodeCsi(input, moreMayFollow);
  if (second == 'O') return DecodeSs3(input, moreMayFollow);
  if (second == kEsc) {
    // "ESC ESC [ A": Alt with a cursor or function key (rxvt, PuTTY).
    if (n == 2) return moreMayFollow ? NeedMore() : Key(Char(kEsc), 1);
    const unsigned char third = ByteAt(input, 2);
    if (third == '[' || third == 'O') {
      DecodedKey inner = Decode(input.substr(1), moreMayFollow);
      if (inner.kind == DecodedKey::Kind::kNeedMore) return inner;
      if (inner.kind == DecodedKey::Kind::kKey && inner.key.ch == 0 && inner.length >= 3 &&
          IsPlainExtended(inner.key.scan))
        return Key(ModifiedKey(inner.key.scan, KeyModifier::kAlt), inner.length + 1);
    }
    return Key(Char(kEsc), 1);
  }
  // Esc and a digit at once (what Alt+digit sends) is a function key, for
  // terminals that keep F1 and F10 for their own menus: Esc 1 is F1, Esc 0 F10.
  if (second >= '1' && second <= '9') return Key(Extended(static_cast<std::uint8_t>(scan::F1 + (second - '1'))), 2);
  if (second == '0') return Key(Extended(scan::F10), 2);
  if (auto alt = AltKey(second)) return Key(*alt, 2);
  // Esc followed by something Alt does not make a key with: Esc, then that.
  return Key(Char(kEsc), 1);
}

DecodedKey KeyDecoder::DecodeNonAscii(std::string_view input, bool moreMayFollow) const {
  const unsigned char lead = ByteAt(input, 0);
  const auto fromUnicode = [](char32_t cp, std::size_t length) {
    // Only characters of the upper half: the glyphs of the control codes
    // (☺ is 1, ♪ is 13) must not act as Ctrl+A or Enter.
    auto ch = UnicodeToCp437(cp);
    if (ch && *ch >= 0x80) return Key(Char(*ch), length);
    return Ignored(length);
  };
  if (!utf8_) return fromUnicode(lead, 1);

  std::size_t need = 0;
  if ((lead & 0xE0) == 0xC0) need = 2;
  else if ((lead & 0xF0) == 0xE0) need = 3;
  else if ((lead & 0xF8) == 0xF0) need = 4;
  else return Ignored(1);
  const std::size_t have = std::min(need, input.size());
  for (std::size_t i = 1; i < have; ++i)
    if ((ByteAt(input, i) & 0xC0) != 0x80) return Ignored(1);
  if (have < need) return moreMayFollow ? NeedMore() : Ignored(have);
  std::size_t pos = 0;
  const auto cp = DecodeUtf8(input.substr(0, need), pos);
  if (!cp) return Ignored(1);
  return fromUnicode(*cp, need);
}

std::optional<std::size_t> KeyQueue::StrayTail(bool inputQuiet) const {
  const unsigned char first = ByteAt(pending_, 0);
  if (first != '[' && first != 'O') return 0;
  // Read as if the Esc were still in front: a whole sequence is a tail.
  const DecodedKey decoded = decoder_.Decode(std::string(1, static_cast<char>(kEsc)) + pending_, !inputQuiet);
  if (decoded.kind == DecodedKey::Kind::kNeedMore) return std::nullopt;
  if (decoded.kind == DecodedKey::Kind::kSuspend || decoded.length <= 2) return 0;  // a typed '[' or 'O'
  return decoded.length - 1;
}

std::optional<KeyPress> KeyQueue::Next(bool inputQuiet, std::optional<std::int64_t> nowMs) {
  while (!pending_.empty()) {
    if (loneEscAtMs_) {
      if (nowMs && *nowMs - *loneEscAtMs_ <= kStrayTailMs) {
        const std::optional<std::size_t> tail = StrayTail(inputQuiet);
        if (!tail) return std::nullopt;
        pending_.erase(0, *tail);
      }
      loneEscAtMs_.reset();
      continue;
    }
    const DecodedKey decoded = decoder_.Decode(pending_, !inputQuiet);
    if (decoded.kind == DecodedKey::Kind::kNeedMore) return std::nullopt;
    pending_.erase(0, decoded.length);
    if (decoded.kind == DecodedKey::Kind::kKey) {
      if (inputQuiet && nowMs && pending_.empty() && decoded.length == 1 && decoded.key == KeyPress{kEsc, 0})
        loneEscAtMs_ = nowMs;
      return decoded.key;
    }
    if (decoded.kind == DecodedKey::Kind::kSuspend) {
      suspend_ = true;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace blurby::platform
