#pragma once
// Terminal input bytes to PC keys. Pure logic, no terminal: the terminal
// console feeds it the bytes it reads, tests feed it byte strings.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/console.h"

namespace blurby::platform {

// PC scan codes of the extended keys a terminal can send.
namespace scan {
inline constexpr std::uint8_t ShiftTab = 15;
inline constexpr std::uint8_t F1 = 59;  // F1-F10: 59-68
inline constexpr std::uint8_t F10 = 68;
inline constexpr std::uint8_t Home = 71;
inline constexpr std::uint8_t Up = 72;
inline constexpr std::uint8_t PgUp = 73;
inline constexpr std::uint8_t Left = 75;
inline constexpr std::uint8_t Right = 77;
inline constexpr std::uint8_t End = 79;
inline constexpr std::uint8_t Down = 80;
inline constexpr std::uint8_t PgDn = 81;
inline constexpr std::uint8_t Ins = 82;
inline constexpr std::uint8_t Del = 83;
inline constexpr std::uint8_t CtrlLeft = 115;
inline constexpr std::uint8_t CtrlRight = 116;
inline constexpr std::uint8_t F11 = 133;
inline constexpr std::uint8_t F12 = 134;
}  // namespace scan

// Which modifier a terminal reported with an extended key. Shift leaves the
// key as it is, as on a PC with Num Lock off.
enum class KeyModifier { kNone, kShift, kAlt, kCtrl };

// The PC key for an extended key (scan code of the plain key) held with a
// modifier: Ctrl+Left is 115, Alt+F1 104, Ctrl+Home 119, ...
KeyPress ModifiedKey(std::uint8_t plainScan, KeyModifier modifier);
// Alt held with an ordinary key typed after Esc: the scan code of that key's
// place on a PC keyboard (Alt+C 46, Alt+R 19, Alt+1 120, ...), if it has one.
// The decoder reads Esc and a digit as a function key instead (Esc 1 is F1).
std::optional<KeyPress> AltKey(unsigned char typed);

// What the bytes at the front of the input make.
struct DecodedKey {
  enum class Kind {
    kKey,       // a key, `length` bytes long
    kIgnored,   // `length` bytes that make no key (a sequence we do not use)
    kNeedMore,  // the start of a sequence; wait for more input
    kSuspend,   // Ctrl+Z, `length` bytes: stop the program as a shell job
  };
  Kind kind = Kind::kNeedMore;
  KeyPress key;
  std::size_t length = 0;
};

class KeyDecoder {
 public:
  // `utf8`: input is UTF-8 (else each byte above 127 is an ISO 8859-1 character).
  explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

  // A sequence this terminal's description says a key sends. These are tried
  // before the built-in sequences. Only sequences that start with Esc and are
  // at least two bytes long are taken (a single byte keeps its own meaning:
  // 127 stays Backspace even where the description calls it Delete).
  void AddSequence(std::string_view bytes, KeyPress key);

  // Decodes the key at the front of `input` (not empty). `moreMayFollow`: the
  // input has not been quiet for the escape delay yet, so a sequence that has
  // only begun may still complete. With it false the result is never kNeedMore.
  DecodedKey Decode(std::string_view input, bool moreMayFollow) const;

 private:
  DecodedKey DecodeEscape(std::string_view input, bool moreMayFollow) const;
  DecodedKey DecodeNonAscii(std::string_view input, bool moreMayFollow) const;

  struct Sequence {
    std::string bytes;
    KeyPress key;
  };
  bool utf8_;
  std::vector<Sequence> extra_;
};

// After a lone Esc was taken (the input stayed quiet for the escape delay),
// the rest of a key's sequence that a slow link delivered late may still
// come: a CSI or SS3 tail ("[B", "OA", "[1;5C") that starts within this many
// milliseconds of the Esc is dropped, never read as keys of its own.
inline constexpr std::int64_t kStrayTailMs = 1000;

// Bytes as they arrive, keys as they complete.
class KeyQueue {
 public:
  explicit KeyQueue(KeyDecoder decoder = KeyDecoder()) : decoder_(std::move(decoder)) {}

  void Feed(std::string_view bytes) { pending_.append(bytes); }
  void Feed(char byte) { pending_.push_back(byte); }
  // The next complete key. `inputQuiet`: nothing more arrived within the
  // escape delay, so a lone Esc is Esc and a cut-off sequence is dropped.
  // `nowMs`: a monotonic time in milliseconds; with it a lone Esc opens the
  // window in which a late sequence tail is dropped (kStrayTailMs).
  std::optional<KeyPress> Next(bool inputQuiet, std::optional<std::int64_t> nowMs = std::nullopt);
  // Bytes are waiting; after Next(false) found no key, they are the start of
  // one that has not arrived in full.
  bool HasPendingBytes() const { return !pending_.empty(); }
  void Clear() {
    pending_.clear();
    loneEscAtMs_.reset();
  }
  // Next stops at a Ctrl+Z and gives no key for it; this says so, once.
  bool TakeSuspend() { return std::exchange(suspend_, false); }

 private:
  KeyDecoder decoder_;
  // The late tail of a sequence at the front of the input, when a lone Esc
  // was taken moments ago: how many bytes to drop (0: none to drop).
  // nullopt: the tail may still be arriving.
  std::optional<std::size_t> StrayTail(bool inputQuiet) const;

  std::string pending_;
  bool suspend_ = false;
  std::optional<std::int64_t> loneEscAtMs_;
};

}  // namespace blurby::platform
