#pragma once
// The seam between the program and whatever shows its screen and delivers its
// keys: the ncurses terminal in real use, a headless stand-in in tests.
#include <cstdint>
#include <optional>

#include "platform/video.h"

namespace blurby::platform {

// One key as a PC keyboard delivers it: a character code, or 0 and a scan code.
struct KeyPress {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;
  bool operator==(const KeyPress&) const = default;
};

class Console {
 public:
  virtual ~Console() = default;
  // Show the screen. Called only when the program is about to wait; sends
  // only what changed since the last call (everything after a repaint request).
  virtual void Present(const VideoMemory& video) = 0;
  // The next key: blocks when `block`, else returns nothing if none is waiting.
  virtual std::optional<KeyPress> ReadKey(bool block) = 0;
  // Throws away keys typed ahead (already waiting).
  virtual void DiscardTypeAhead() = 0;
  virtual void Bell() = 0;
  // A child program is about to run / has ended; the terminal is handed over
  // and taken back, and the next Present repaints everything.
  virtual void BeginChildProgram() = 0;
  virtual void EndChildProgram() = 0;
  // While a child program runs: takes the keys typed so far into the queue
  // (type-ahead) and tells whether Ctrl+C (byte 3) was among them, which is
  // then taken out. The child is then to be stopped.
  virtual bool InterruptTyped() { return false; }
  // The same for a wait on a child whose output is to be shown (a member
  // being written out for viewing): Esc alone stops it as well.
  virtual bool StopKeyTyped() { return InterruptTyped(); }
};

// The console in use. Until one is installed a headless console is used.
Console& ActiveConsole();
void SetActiveConsole(Console* console);  // nullptr: back to the default headless one

}  // namespace blurby::platform
